#include "database_writer.h"

#include <algorithm>

#include "mst_layout.h"

namespace vesko {
namespace {

constexpr std::size_t kFlushSize = 1 << 20;
constexpr int kMaxTag = 32767;

std::string encodeRecord(const Record& record, std::int32_t mfn) {
    int count = static_cast<int>(record.fields.size());
    int base = kLeaderSize + kEntrySize * count;
    std::size_t dataLength = 0;
    for (const Field& f : record.fields) dataLength += f.text.size();
    std::string bytes(static_cast<std::size_t>(base) + dataLength, '\0');
    auto* p = reinterpret_cast<unsigned char*>(bytes.data());
    putI32(p + kLeaderMfn, mfn);
    putI16(p + kLeaderRecordLength, static_cast<int>(bytes.size()));
    putI16(p + kLeaderBase, base);
    putI16(p + kLeaderFieldCount, count);
    putI16(p + kLeaderStatus, 0);
    int pos = 0;
    for (int i = 0; i < count; ++i) {
        const Field& f = record.fields[static_cast<std::size_t>(i)];
        unsigned char* entry = p + kLeaderSize + i * kEntrySize;
        putI16(entry + kEntryTag, f.tag);
        putI16(entry + kEntryPos, pos);
        putI16(entry + kEntryLen, static_cast<int>(f.text.size()));
        bytes.replace(static_cast<std::size_t>(base + pos), f.text.size(), f.text);
        pos += static_cast<int>(f.text.size());
    }
    return bytes;
}

}  // namespace

std::string checkRecordFits(const Record& record) {
    if (record.fields.size() > VESKO_MAX_FIELDS)
        return "too many fields (" + std::to_string(record.fields.size()) + "; limit is " +
               std::to_string(VESKO_MAX_FIELDS) + ")";
    std::size_t dataLength = 0;
    for (const Field& f : record.fields) {
        if (f.tag < 1 || f.tag > kMaxTag) return "tag " + std::to_string(f.tag) + " outside 1 to 32767";
        dataLength += f.text.size();
    }
    if (dataLength > VESKO_FIELD_DATA_ROOM)
        return "field data of " + std::to_string(dataLength) + " bytes (limit is " +
               std::to_string(VESKO_FIELD_DATA_ROOM) + ")";
    return {};
}

bool DatabaseWriter::create(const std::string& path, std::string* error) {
    SharedFile mst, xrf;
    if (!mst.create(path + ".mst") || !xrf.create(path + ".xrf")) {
        *error = "cannot create " + path + ".mst and .xrf";
        return false;
    }
    unsigned char control[kControlSize] = {};
    putI32(control + kControlNextMfn, 1);
    if (!mst.writeExact(control, sizeof control, 0)) {
        *error = "cannot write " + path + ".mst";
        return false;
    }
    return true;
}

DatabaseWriter::~DatabaseWriter() {
    if (inBatch_) rollback();
}

bool DatabaseWriter::open(const std::string& path, std::string* error) {
    if (!mst_.open(path + ".mst", FileAccess::ReadWrite) || !xrf_.open(path + ".xrf", FileAccess::ReadWrite)) {
        *error = "cannot open " + path + ".mst and .xrf for writing";
        return false;
    }
    unsigned char control[kControlSize];
    if (!mst_.readExact(control, sizeof control, 0)) {
        *error = path + ".mst has no control record";
        return false;
    }
    committedNextMfn_ = nextMfn_ = getI32(control + kControlNextMfn);
    if (nextMfn_ < 1) {
        *error = path + ".mst: next MFN " + std::to_string(nextMfn_) + " is below 1";
        return false;
    }
    return true;
}

bool DatabaseWriter::begin(std::string* error) {
    nextMfnLock_ = std::make_unique<ByteRangeLock>(mst_.descriptor(), kControlNextMfn, 4);
    unsigned char next[4];
    if (!nextMfnLock_->held() || !mst_.readExact(next, sizeof next, kControlNextMfn)) {
        nextMfnLock_.reset();
        *error = "cannot lock and read the control record";
        return false;
    }
    // Another writer may have appended since open().
    committedNextMfn_ = nextMfn_ = getI32(next);
    mstStart_ = mst_.size();
    xrfStart_ = xrf_.size();
    if (mstStart_ < kControlSize || xrfStart_ < 0) {
        nextMfnLock_.reset();
        *error = "cannot read the database's file sizes";
        return false;
    }
    mstEnd_ = mstWriteAt_ = mstStart_;
    mstPending_.clear();
    // The block that holds the next MFN's pointer, as it is now (zeros past the file).
    xrfBlockBase_ = (xrfPointerOffset(nextMfn_) / kBlockSize) * kBlockSize;
    xrfPending_.assign(kBlockSize, '\0');
    const std::int64_t got = xrf_.readAt(xrfPending_.data(), kBlockSize, xrfBlockBase_);
    if (got < 0) {
        nextMfnLock_.reset();
        *error = "cannot read the cross-reference file";
        return false;
    }
    if (got == 0)
        putI32(reinterpret_cast<unsigned char*>(xrfPending_.data()), static_cast<std::int32_t>(xrfBlockBase_ / kBlockSize + 1));
    xrfOriginalBlock_ = xrfPending_;
    xrfOriginalBase_ = xrfBlockBase_;
    // Pointers of MFNs below next_mfn are never written by the batch: other processes
    // may delete and undelete them meanwhile. A block new to the file is written whole,
    // with its leading number.
    xrfFirstWrite_ = xrfBlockBase_ < xrfStart_ ? xrfPointerOffset(nextMfn_) : xrfBlockBase_;
    inBatch_ = true;
    return true;
}

bool DatabaseWriter::append(const Record& record, std::string* error) {
    std::string why = checkRecordFits(record);
    if (!why.empty()) {
        *error = "MFN " + std::to_string(nextMfn_) + ": " + why;
        return false;
    }
    if (nextMfn_ == INT32_MAX) {
        *error = "the database has no MFN left";
        return false;
    }
    if (mstEnd_ / kBlockSize + 1 > kMaxAddressableBlock) {
        *error = "MFN " + std::to_string(nextMfn_) +
                 ": the master file has reached what a cross-reference pointer addresses (about 512 MiB)";
        return false;
    }
    std::string bytes = encodeRecord(record, nextMfn_);
    std::int32_t pointer = pointerOf(mstEnd_);
    mstPending_ += bytes;
    mstEnd_ += static_cast<std::int64_t>(bytes.size());

    std::int64_t offset = xrfPointerOffset(nextMfn_) - xrfBlockBase_;
    while (static_cast<std::int64_t>(xrfPending_.size()) <= offset) {
        // A new block: its 4 leading bytes hold its number, counted from 1.
        std::string block(kBlockSize, '\0');
        putI32(reinterpret_cast<unsigned char*>(block.data()),
               static_cast<std::int32_t>((xrfBlockBase_ + static_cast<std::int64_t>(xrfPending_.size())) / kBlockSize + 1));
        xrfPending_ += block;
    }
    putI32(reinterpret_cast<unsigned char*>(xrfPending_.data()) + offset, pointer);
    ++nextMfn_;
    if (mstPending_.size() >= kFlushSize || xrfPending_.size() >= kFlushSize) return flush(error);
    return true;
}

bool DatabaseWriter::flush(std::string* error) {
    const std::int64_t xrfFrom = std::max(xrfBlockBase_, xrfFirstWrite_);
    if (!mst_.writeExact(mstPending_.data(), mstPending_.size(), mstWriteAt_) ||
        !xrf_.writeExact(xrfPending_.data() + (xrfFrom - xrfBlockBase_),
                         xrfPending_.size() - static_cast<std::size_t>(xrfFrom - xrfBlockBase_), xrfFrom)) {
        *error = "cannot write the database files";
        return false;
    }
    mstWriteAt_ += static_cast<std::int64_t>(mstPending_.size());
    mstPending_.clear();
    // Keep the last block in memory: the next pointers may still fall into it.
    std::size_t keep = xrfPending_.size() - kBlockSize;
    xrfBlockBase_ += static_cast<std::int64_t>(keep);
    xrfPending_.erase(0, keep);
    return true;
}

bool DatabaseWriter::commit(std::string* error) {
    if (!inBatch_) return true;
    if (!flush(error)) {
        rollback();
        return false;
    }
    unsigned char next[4];
    putI32(next, nextMfn_);
    // next_mfn is the commit point: until it moves, the new records lie beyond the range.
    // The records and pointers are on disk before it moves, and it is on disk before
    // commit() says so.
    if (!mst_.sync() || !xrf_.sync() || !mst_.writeExact(next, sizeof next, kControlNextMfn) || !mst_.sync()) {
        *error = "cannot write the control record";
        rollback();
        return false;
    }
    committedNextMfn_ = nextMfn_;
    inBatch_ = false;
    nextMfnLock_.reset();
    return true;
}

void DatabaseWriter::rollback() {
    if (!inBatch_) return;
    // A commit that failed after writing next_mfn may have moved it: it goes back first,
    // and the records stay where they are when it cannot (then they are all there, though
    // the batch was reported failed).
    unsigned char next[4];
    putI32(next, committedNextMfn_);
    if (!mst_.writeExact(next, sizeof next, kControlNextMfn)) {
        inBatch_ = false;
        nextMfnLock_.reset();
        return;
    }
    mst_.truncate(mstStart_);
    xrf_.truncate(xrfStart_);
    // The pointers the batch wrote into the file's last block lie beyond next_mfn, where
    // no reader looks; they go back to what they were all the same.
    if (xrfFirstWrite_ < xrfStart_)
        xrf_.writeExact(xrfOriginalBlock_.data() + (xrfFirstWrite_ - xrfOriginalBase_),
                        static_cast<std::size_t>(std::min(xrfOriginalBase_ + kBlockSize, xrfStart_) - xrfFirstWrite_),
                        xrfFirstWrite_);
    mstPending_.clear();
    xrfPending_.clear();
    nextMfn_ = committedNextMfn_;
    inBatch_ = false;
    nextMfnLock_.reset();
}

}  // namespace vesko
