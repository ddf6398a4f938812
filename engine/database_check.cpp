// The checker, in two parts that run at once, each on a thread of its own: the master
// file's part makes one pass over the cross-reference file, then one over the master file
// in the order of the records' places (with a second pass over the cross-reference file
// beside it); the inverted file's part reads the control record, the two trees whole,
// and makes one pass over the postings in the order of the terms' places. Each part keeps
// what it finds apart, and the report lists the master file's findings first, then the
// inverted file's, then those of the deep comparison, as if the parts had run in turn.
//
// Both walks in place order keep little state: the pointers (or terms) are visited in
// the order their files hold them, which is the order of places as far as the writers
// laid them out; only those that break this order are set aside, sorted, and merged in.
//
// The kinds of fault, by file:
//   .mst  control-record   the file is shorter than its control record
//         next-mfn         next_mfn below 1
//         database-lock    the data-entry count or the write lock left set
//         record-mfn       the record that a pointer reaches holds another MFN
//         record-leader    field count, base and length do not agree, or too long
//         record-beyond-file  the record runs past the file's end
//         record-directory a field's place or length lies outside the field data
//         record-tag       a tag outside 1 to 32767
//         record-overlap   two records that pointers reach share bytes
//         record-lock      a record's lock left set
//   .xrf  xrf-size         not whole 512-byte blocks
//         xrf-pointer      a pointer that addresses no place of a record
//         xrf-pointer-lost no pointer, though a record of that MFN lies in the master file
//   .cnt  cnt-size, cnt-order, cnt-root, cnt-counts   the control file and its records
//   .n0x  node             entries in use, pointers, key order, keys above their subtree
//   .l0x  leaf             entries in use, key order, a term in the wrong tree
//         leaf-chain       the next-leaf chain differs from the tree's order of leaves
//   .ifp  segment          places and headers of segments, loops, postings past the end
//         posting-count    a term's total differs from its segments' counts
//         posting-order    postings not ascending
//         posting-mfn      a posting's MFN is 0 or not below next_mfn
//   (any) inverted-file-incomplete   some of the six files are missing
//   deep: term-missing, term-extra, postings-differ
#include "database_check.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <climits>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <utility>

#include "codepage.h"
#include "index_definition.h"
#include "inverted_file_builder.h"
#include "inverted_layout.h"
#include "mst_layout.h"
#include "sequential_scan.h"
#include "shared_file.h"

namespace vesko {
namespace {

using namespace inverted;

const char* const kInvertedExtensions[6] = {".cnt", ".n01", ".l01", ".n02", ".l02", ".ifp"};
constexpr std::int64_t kMaxSegmentPosition = (kPostingsBlockSize - kBlockLeadSize - kSegmentHeaderSize) / 4;
constexpr int kMaxDepth = 40;

std::string trimmedKey(const unsigned char* key, int width) {
    std::string term(reinterpret_cast<const char*>(key), static_cast<std::size_t>(width));
    while (!term.empty() && term.back() == ' ') term.pop_back();
    return term;
}

std::string quoted(const std::string& term866) { return "\"" + dosToUtf8(term866) + "\""; }

// The byte after the last of count postings that begin at byte first of the postings
// file: 63 to a block, none straddling two blocks.
std::int64_t segmentEnd(std::int64_t first, std::int64_t count) {
    constexpr std::int64_t kPerBlock = (kPostingsBlockSize - kBlockLeadSize) / kPostingSize;
    const std::int64_t blockEnd = (first / kPostingsBlockSize + 1) * kPostingsBlockSize;
    const std::int64_t inFirst = (blockEnd - first) / kPostingSize;
    if (count <= inFirst) return first + count * kPostingSize;
    const std::int64_t rest = count - inFirst;
    const std::int64_t blocks = (rest + kPerBlock - 1) / kPerBlock;  // after the first
    return blockEnd + (blocks - 1) * kPostingsBlockSize + kBlockLeadSize + (rest - (blocks - 1) * kPerBlock) * kPostingSize;
}

// A posting's 8 bytes as one number, most significant first: postings ascend as these do.
std::uint64_t postingValue(const unsigned char* p) { return getBE64(p); }

std::string postingText(std::uint64_t packed) {
    return "MFN " + std::to_string(packed >> 40) + " tag " + std::to_string((packed >> 24) & 0xFFFF) + " occurrence " +
           std::to_string((packed >> 16) & 0xFF) + " word " + std::to_string(packed & 0xFFFF);
}

// How far the check has come over both parts: each part publishes the bytes it has read,
// and the one that passes the next step calls the caller's function, one at a time.
class Progress {
public:
    explicit Progress(const std::function<void(std::int64_t, std::int64_t)>& report) : report_(report) {}
    void setTotal(std::int64_t total) { total_ = total; }
    void publish(int part, std::int64_t done) {
        if (!report_) return;
        done_[part].store(done, std::memory_order_relaxed);
        if (sum() < next_.load(std::memory_order_relaxed) && sum() != total_) return;
        std::lock_guard<std::mutex> lock(mutex_);
        const std::int64_t now = sum();
        if (now < next_.load(std::memory_order_relaxed) && now != total_) return;  // the other part has told it
        report_(std::min(now, total_), total_);
        next_.store(now + std::max<std::int64_t>(1, total_ / 200), std::memory_order_relaxed);
    }

private:
    std::int64_t sum() const { return done_[0].load(std::memory_order_relaxed) + done_[1].load(std::memory_order_relaxed); }

    const std::function<void(std::int64_t, std::int64_t)>& report_;
    std::int64_t total_ = 0;
    std::atomic<std::int64_t> done_[2] = {0, 0};
    std::atomic<std::int64_t> next_{0};
    std::mutex mutex_;
};

// What a part of the check finds: its faults (the first ones listed, all counted), its
// notes and its counts.
struct Findings {
    std::vector<CheckFault> faults;
    std::vector<std::string> notes;
    CheckCounts counts;

    void fault(std::size_t limit, const char* kind, const char* file, std::int64_t offset, std::int32_t mfn,
               const std::string& term, const std::string& message) {
        ++counts.faults;
        if (faults.size() < limit) faults.push_back(CheckFault{kind, file, offset, mfn, term, message});
    }
    // Adds these findings to the report after those already there.
    void addTo(CheckReport* report, std::size_t limit) const {
        for (const CheckFault& f : faults)
            if (report->faults.size() < limit) report->faults.push_back(f);
        report->notes.insert(report->notes.end(), notes.begin(), notes.end());
        CheckCounts& c = report->counts;
        c.records += counts.records;
        c.active += counts.active;
        c.logicallyDeleted += counts.logicallyDeleted;
        c.physicallyDeleted += counts.physicallyDeleted;
        c.neverWritten += counts.neverWritten;
        c.unreachableRecords += counts.unreachableRecords;
        c.unreachableBytes += counts.unreachableBytes;
        c.terms += counts.terms;
        c.postings += counts.postings;
        c.faults += counts.faults;
    }
};

// What the two parts share: where the database is, the options, the progress; and what
// each finds.
class CheckPart {
public:
    Findings found;

protected:
    CheckPart(const std::string& path, const CheckOptions& options, Progress* progress, int part)
        : path_(path), options_(options), progress_(progress), part_(part) {}

    void fault(const char* kind, const char* file, std::int64_t offset, std::int32_t mfn, const std::string& term,
               const std::string& message) {
        found.fault(options_.faultLimit, kind, file, offset, mfn, term, message);
    }
    // Publishes the bytes read so far when they have grown (a window at a time).
    void progress() {
        const std::int64_t done = doneBefore_ + (reading_ ? reading_->bytesRead() : 0);
        if (done == published_) return;
        published_ = done;
        progress_->publish(part_, done);
    }
    void finishReading() {
        if (reading_) doneBefore_ += reading_->fileSize();
        reading_ = nullptr;
        progress();
    }

    const std::string& path_;
    const CheckOptions& options_;
    Progress* progress_;
    int part_;
    ForwardReader* reading_ = nullptr;  // the file being read, for the progress
    std::int64_t doneBefore_ = 0, published_ = 0;
};

// Sorts out, in one pass over items that mostly come in ascending order, those that
// break it: an item stays in order when it is above the last one that stayed and not
// above any of the kAhead items after it (so that items placed far off, alone or a few
// together, break the order by themselves, and the rest stays in order around them). The
// items that stay ascend. The smallest of the items ahead is kept in a queue of those
// that can still be it, ascending, so each item costs a few comparisons at most.
template <class Item, bool (*less)(const Item&, const Item&)>
class OrderBreaks {
public:
    // Takes the next item; true, with *broken, when the oldest undecided one breaks the
    // order.
    bool add(const Item& item, Item* broken) {
        ahead_[static_cast<std::size_t>(added_ % kWindow)] = item;
        while (!smallest_.empty() && !less(at(smallest_.back()), item)) smallest_.pop_back();
        smallest_.push_back(added_++);
        return added_ - decided_ > kAhead && decide(broken);
    }
    // After the last item: true, with *broken, when one of those left undecided breaks the
    // order; called until it gives false.
    bool finish(Item* broken) {
        while (decided_ < added_)
            if (decide(broken)) return true;
        return false;
    }

private:
    static constexpr std::int64_t kAhead = 32, kWindow = kAhead + 1;

    const Item& at(std::int64_t index) const { return ahead_[static_cast<std::size_t>(index % kWindow)]; }
    // Decides the oldest undecided item against the last that stayed and those ahead.
    bool decide(Item* broken) {
        const std::int64_t index = decided_++;
        const Item item = at(index);
        if (!smallest_.empty() && smallest_.front() == index) smallest_.pop_front();
        if ((!haveLast_ || less(last_, item)) && (smallest_.empty() || !less(at(smallest_.front()), item))) {
            last_ = item;
            haveLast_ = true;
            return false;
        }
        *broken = item;
        return true;
    }

    std::array<Item, kWindow> ahead_{};
    std::deque<std::int64_t> smallest_;  // indexes of the items ahead, their items ascending
    std::int64_t added_ = 0, decided_ = 0;
    Item last_{};
    bool haveLast_ = false;
};

// The master file and its cross-reference file.
class MasterFileCheck : public CheckPart {
public:
    MasterFileCheck(const std::string& path, const CheckOptions& options, Progress* progress)
        : CheckPart(path, options, progress, 0) {}

    // Opens both files and, for deep checking, reads the index definition; false (with
    // *error) when the check cannot run.
    bool open(std::string* error);
    std::int64_t bytes() const { return mstSize_ + xrfSize_; }
    // Reads the control record. False (with *error) when it cannot be read; *usable
    // false when the file is too short to hold one (the fault is named).
    bool readControl(bool* usable, std::string* error);
    std::int32_t nextMfn() const { return nextMfn_; }
    bool run(std::string* error) { return readCrossReference(error) && readMasterFile(error); }

    // Deep checking: the terms the records yield, unless the indexing stopped.
    InvertedFileBuilder* terms() const { return deepFailed_ ? nullptr : builder_.get(); }

private:
    // A pointer that reaches a place in the master file.
    struct Reached {
        std::int64_t position;
        std::int32_t mfn;
        bool deleted;
    };
    static bool byPlace(const Reached& a, const Reached& b) {
        return a.position < b.position || (a.position == b.position && a.mfn < b.mfn);
    }
    // Where the record that pointer (neither 0 nor the mark of a physical deletion)
    // addresses would begin, -1 for no block.
    static std::int64_t addressed(std::int32_t pointer) {
        return pointer == INT32_MIN ? -1 : recordPosition(pointer < 0 ? -pointer : pointer);
    }
    bool holdsRecordAt(std::int64_t position) const {
        return position >= kControlSize && position <= mstSize_ - kLeaderSize;
    }

    template <class Visit>
    bool forEachPointer(ForwardReader& xrf, Visit visit);
    bool readCrossReference(std::string* error);
    bool readMasterFile(std::string* error);
    void checkRecord(std::int64_t position, std::int32_t mfn, bool deleted, std::int64_t* coveredTo);
    void walkUnreachable(std::int64_t from, std::int64_t to);
    bool loadDefinition(std::string* error);

    SharedFile mst_, xrf_;
    std::int64_t mstSize_ = 0, xrfSize_ = 0;
    std::int32_t nextMfn_ = 1;
    std::int64_t pointersWalked_ = 0;  // the MFNs walked are 1 to this (the rest never got a pointer)
    // Per MFN from 1, of the pointers walked: it is 0; it breaks the order of places.
    std::vector<bool> neverWritten_, outOfPlace_;
    std::vector<Reached> setAside_;  // those out of place, to be merged in by place
    ForwardReader* mstReader_ = nullptr;

    IndexDefinition definition_;
    std::unique_ptr<InvertedFileBuilder> builder_;  // deep checking: the terms of the records
    bool deepFailed_ = false;
};

bool MasterFileCheck::open(std::string* error) {
    if (!mst_.open(path_ + ".mst", FileAccess::Read) || !xrf_.open(path_ + ".xrf", FileAccess::Read)) {
        *error = "cannot open " + path_ + ".mst and " + path_ + ".xrf";
        return false;
    }
    mstSize_ = mst_.size();
    xrfSize_ = xrf_.size();
    if (mstSize_ < 0 || xrfSize_ < 0) {
        *error = "cannot read the sizes of " + path_ + ".mst and .xrf";
        return false;
    }
    return !options_.deep || loadDefinition(error);
}

bool MasterFileCheck::readControl(bool* usable, std::string* error) {
    unsigned char control[kControlSize];
    *usable = mstSize_ >= kControlSize;
    if (!*usable) {
        fault("control-record", ".mst", 0, 0, "",
              "the master file holds " + std::to_string(mstSize_) + " bytes, less than its control record");
        return true;
    }
    if (!mst_.readExact(control, sizeof control, 0)) {
        *error = "cannot read " + path_ + ".mst";
        return false;
    }
    nextMfn_ = getI32(control + kControlNextMfn);
    if (nextMfn_ < 1) {
        fault("next-mfn", ".mst", kControlNextMfn, 0, "", "next_mfn is " + std::to_string(nextMfn_) + ", below 1");
        nextMfn_ = 1;
    }
    found.counts.records = nextMfn_ - 1;
    if (std::int32_t entry = getI32(control + kControlEntryLocks); entry != 0)
        fault("database-lock", ".mst", kControlEntryLocks, 0, "",
              "the data-entry lock count is " + std::to_string(entry) + " (veskodb unlock clears it)");
    if (std::int32_t write = getI32(control + kControlWriteLock); write != 0)
        fault("database-lock", ".mst", kControlWriteLock, 0, "",
              "the write lock is " + std::to_string(write) + " (veskodb unlock clears it)");
    return true;
}

// Calls visit(mfn, byte of its pointer, pointer) for the MFNs 1 to pointersWalked_ in
// turn, reading the file a block at a time (a pointer past its end is 0), while visit
// returns true. False when the file cannot be read.
template <class Visit>
bool MasterFileCheck::forEachPointer(ForwardReader& xrf, Visit visit) {
    for (std::int64_t first = 1; first <= pointersWalked_; first += kPointersPerBlock) {
        const std::int64_t blockOffset = xrfPointerOffset(static_cast<std::int32_t>(first)) - 4;
        const std::int64_t inBlock = std::min<std::int64_t>(kPointersPerBlock, pointersWalked_ - first + 1);
        const std::int64_t have = std::clamp<std::int64_t>((xrfSize_ - blockOffset - 4) / 4, 0, inBlock);
        const unsigned char* block = have > 0 ? xrf.view(blockOffset + 4, static_cast<std::size_t>(have * 4)) : nullptr;
        if (have > 0 && !block) return false;
        for (std::int64_t i = 0; i < inBlock; ++i)
            if (!visit(static_cast<std::int32_t>(first + i), blockOffset + 4 + 4 * i, i < have ? getI32(block + 4 * i) : 0))
                return true;
        progress();
    }
    return true;
}

bool MasterFileCheck::readCrossReference(std::string* error) {
    if (xrfSize_ % kBlockSize != 0)
        fault("xrf-size", ".xrf", xrfSize_, 0, "",
              "the cross-reference file holds " + std::to_string(xrfSize_) + " bytes, not whole blocks of 512");
    // MFNs past the file's last pointer never got one: they are counted, not walked (a
    // damaged next_mfn may claim two thousand million of them).
    pointersWalked_ = std::min<std::int64_t>(nextMfn_ - 1, (xrfSize_ / kBlockSize + 1) * kPointersPerBlock);
    CheckCounts& counts = found.counts;
    counts.neverWritten += nextMfn_ - 1 - pointersWalked_;
    neverWritten_.assign(static_cast<std::size_t>(pointersWalked_), false);
    outOfPlace_.assign(static_cast<std::size_t>(pointersWalked_), false);
    // Records lie in the master file in the order of their MFNs as an import appends
    // them; a record written anew lies at the end, and breaks that order alone.
    OrderBreaks<Reached, byPlace> breaks;
    Reached broken{};
    auto setAside = [&] {
        outOfPlace_[static_cast<std::size_t>(broken.mfn - 1)] = true;
        setAside_.push_back(broken);
    };
    ForwardReader xrf(xrf_.descriptor(), xrfSize_);
    reading_ = &xrf;
    const bool read = forEachPointer(xrf, [&](std::int32_t mfn, std::int64_t at, std::int32_t pointer) {
        if (pointer == 0) {
            ++counts.neverWritten;
            neverWritten_[static_cast<std::size_t>(mfn - 1)] = true;
            return true;
        }
        if (pointer == kPhysicallyDeleted) {
            ++counts.physicallyDeleted;
            return true;
        }
        const std::int64_t position = addressed(pointer);
        if (!holdsRecordAt(position)) {
            fault("xrf-pointer", ".xrf", at, mfn, "",
                  "the pointer " + std::to_string(pointer) +
                      (position < 0 ? " addresses no block" : " addresses byte " + std::to_string(position)) +
                      ", outside the records of the master file (" + std::to_string(mstSize_) + " bytes)");
            return true;
        }
        if (breaks.add(Reached{position, mfn, pointer < 0}, &broken)) setAside();
        return true;
    });
    if (!read) {
        *error = "cannot read " + path_ + ".xrf";
        return false;
    }
    while (breaks.finish(&broken)) setAside();
    finishReading();
    return true;
}

bool MasterFileCheck::readMasterFile(std::string* error) {
    std::sort(setAside_.begin(), setAside_.end(), byPlace);
    ForwardReader mst(mst_.descriptor(), mstSize_);
    reading_ = &mst;
    mstReader_ = &mst;
    std::int64_t coveredTo = kControlSize;
    auto visit = [&](const Reached& r) {
        if (r.position > coveredTo) walkUnreachable(coveredTo, r.position);
        checkRecord(r.position, r.mfn, r.deleted, &coveredTo);
        if (mst.failed()) return false;
        progress();
        return true;
    };
    // The pointers again, those taken in order merged with those set aside.
    ForwardReader xrf(xrf_.descriptor(), xrfSize_);
    std::size_t aside = 0;
    bool going = true;
    const bool read = forEachPointer(xrf, [&](std::int32_t mfn, std::int64_t, std::int32_t pointer) {
        if (pointer == 0 || pointer == kPhysicallyDeleted || outOfPlace_[static_cast<std::size_t>(mfn - 1)]) return true;
        const std::int64_t position = addressed(pointer);
        if (!holdsRecordAt(position)) return true;
        const Reached r{position, mfn, pointer < 0};
        while (aside < setAside_.size() && byPlace(setAside_[aside], r))
            if (!(going = visit(setAside_[aside++]))) return false;
        return going = visit(r);
    });
    if (!read) {
        *error = "cannot read " + path_ + ".xrf";
        return false;
    }
    while (going && aside < setAside_.size()) going = visit(setAside_[aside++]);
    if (!mst.failed() && coveredTo < mstSize_) walkUnreachable(coveredTo, mstSize_);
    mstReader_ = nullptr;
    if (mst.failed()) {
        *error = "cannot read " + path_ + ".mst";
        return false;
    }
    finishReading();
    setAside_ = {};
    return true;
}

void MasterFileCheck::checkRecord(std::int64_t position, std::int32_t mfn, bool deleted, std::int64_t* coveredTo) {
    const std::int64_t room = mstSize_ - position;
    const unsigned char* p = mstReader_->view(position, static_cast<std::size_t>(std::min<std::int64_t>(room, kMaxRecordSize)));
    if (!p) return;
    StoredRecord record;
    const RecordShape shape = examineRecord(p, room, &record);
    const std::int64_t before = *coveredTo;
    *coveredTo = std::max(*coveredTo, position + (shape == RecordShape::Sound ? record.length : kLeaderSize));
    if (record.mfn != mfn) {
        fault("record-mfn", ".mst", position + kLeaderMfn, mfn, "",
              "the pointer of MFN " + std::to_string(mfn) + " reaches a record of MFN " + std::to_string(record.mfn));
        return;
    }
    if (position < before)
        fault("record-overlap", ".mst", position, mfn, "",
              "the record overlaps the one before it, which runs to byte " + std::to_string(before));
    const std::int64_t entry = position + kLeaderSize + (record.badEntry - 1) * kEntrySize;
    switch (shape) {
    case RecordShape::Sound: break;
    case RecordShape::BadLeader:
        fault("record-leader", ".mst", position, mfn, "",
              "the leader's length " + std::to_string(record.length) + ", base " +
                  std::to_string(getI16(p + kLeaderBase)) + " and field count " + std::to_string(record.fieldCount) +
                  " do not agree");
        return;
    case RecordShape::TooLong:
        fault("record-leader", ".mst", position, mfn, "",
              "the record's length " + std::to_string(record.length) + " passes the limit of " +
                  std::to_string(kMaxRecordSize) + " bytes");
        return;
    case RecordShape::BeyondFile:
        fault("record-beyond-file", ".mst", position, mfn, "",
              "the record of " + std::to_string(record.length) + " bytes runs past the file's end");
        return;
    case RecordShape::BadEntry:
        fault("record-directory", ".mst", entry, mfn, "",
              "field " + std::to_string(record.badEntry) + " lies outside the record's field data");
        return;
    case RecordShape::BadTag:
        fault("record-tag", ".mst", entry, mfn, "",
              "field " + std::to_string(record.badEntry) + " has the tag " + std::to_string(getI16(p + entry - position)) +
                  ", outside 1 to 32767");
        return;
    }
    if (record.locked)
        fault("record-lock", ".mst", position + kLeaderRecordLength, mfn, "",
              "the record's lock is left set (veskodb unlock --records clears it)");
    CheckCounts& counts = found.counts;
    ++(deleted ? counts.logicallyDeleted : counts.active);
    if (deleted || !builder_ || deepFailed_) return;
    // The fields as the index builder takes them: code page 866, in directory order.
    std::vector<Field> fields(static_cast<std::size_t>(record.fieldCount));
    const int base = kLeaderSize + kEntrySize * record.fieldCount;
    for (int i = 0; i < record.fieldCount; ++i) {
        const unsigned char* e = p + kLeaderSize + i * kEntrySize;
        fields[static_cast<std::size_t>(i)].tag = getI16(e + kEntryTag);
        fields[static_cast<std::size_t>(i)].text.assign(reinterpret_cast<const char*>(p + base + getI16(e + kEntryPos)),
                                                        static_cast<std::size_t>(getI16(e + kEntryLen)));
    }
    std::string why;
    if (!definition_.indexRecord(mfn, fields, builder_.get(), &why)) {
        found.notes.push_back("deep checking stopped: record " + std::to_string(mfn) + ": " + why);
        deepFailed_ = true;
    }
}

// Counts the records that lie between from and to, where no pointer reaches: the walk
// goes from record to record while they hold together, and counts the rest as bytes.
void MasterFileCheck::walkUnreachable(std::int64_t from, std::int64_t to) {
    CheckCounts& counts = found.counts;
    for (std::int64_t at = from; at < to;) {
        const unsigned char* p = to - at >= kLeaderSize
                                     ? mstReader_->view(at, static_cast<std::size_t>(std::min<std::int64_t>(to - at, kMaxRecordSize)))
                                     : nullptr;
        StoredRecord record;
        if (!p || examineRecord(p, to - at, &record) != RecordShape::Sound || record.mfn < 1 || record.length < kLeaderSize) {
            counts.unreachableBytes += to - at;
            return;
        }
        ++counts.unreachableRecords;
        counts.unreachableBytes += record.length;
        if (record.mfn < nextMfn_ &&
            (record.mfn > pointersWalked_ || neverWritten_[static_cast<std::size_t>(record.mfn - 1)])) {
            fault("xrf-pointer-lost", ".xrf", xrfPointerOffset(record.mfn), record.mfn, "",
                  "MFN " + std::to_string(record.mfn) + " has no pointer, but a record of it lies at byte " +
                      std::to_string(at) + " of the master file (veskodb recover places it)");
            if (record.mfn <= pointersWalked_) neverWritten_[static_cast<std::size_t>(record.mfn - 1)] = false;  // named once
        }
        at += record.length;
    }
}

bool MasterFileCheck::loadDefinition(std::string* error) {
    std::string file = options_.indexDefinition.empty() ? path_ + ".idx" : options_.indexDefinition;
    std::string text;
    if (!readWholeFile(file, &text)) {
        *error = "deep checking needs the index definition: cannot read " + file;
        return false;
    }
    if (!IndexDefinition::parse(text, &definition_, error)) {
        *error = file + ": " + *error;
        return false;
    }
    builder_ = std::make_unique<InvertedFileBuilder>();
    return true;
}

// A tree's node and leaf files whole, what its control record says, and the leaves that
// hold its terms.
struct TreeImage {
    int number = 0, width = 0, order = 0, nodeSize = 0, leafSize = 0;
    std::int32_t root = 0;
    std::string nodes, leaves;  // the files whole
    const char* nodeExtension = "";
    const char* leafExtension = "";
    std::vector<std::int64_t> termLeaves;  // the leaves checked and found usable, in key order
    std::int64_t firstTerm = 0;            // the number of its first term (tree 1's terms first)
    bool placesAscend = true;              // its terms' postings begin in their order

    std::int64_t nodeCount() const { return static_cast<std::int64_t>(nodes.size()) / nodeSize; }
    std::int64_t leafCount() const { return static_cast<std::int64_t>(leaves.size()) / leafSize; }
    const unsigned char* node(std::int64_t n) const {
        return reinterpret_cast<const unsigned char*>(nodes.data()) + (n - 1) * nodeSize;
    }
    const unsigned char* leaf(std::int64_t n) const {
        return reinterpret_cast<const unsigned char*>(leaves.data()) + (n - 1) * leafSize;
    }
};

// A term as a leaf holds it, looked at where it stands.
struct TermRef {
    const TreeImage* tree = nullptr;
    const unsigned char* entry = nullptr;  // the key, then the place of its postings
    std::int64_t number = 0;               // in key order, tree 1's terms before tree 2's

    std::int64_t block() const { return getI32(entry + tree->width + kLeafBlockOffset); }
    std::int64_t position() const { return getI32(entry + tree->width + kLeafPositionOffset); }
    std::int64_t leafOffset() const { return entry - reinterpret_cast<const unsigned char*>(tree->leaves.data()); }
    std::string term() const { return trimmedKey(entry, tree->width); }
};

// Terms by the places where their postings begin, then as the trees hold them.
bool placeLess(const TermRef& a, const TermRef& b) {
    if (a.block() != b.block()) return a.block() < b.block();
    if (a.position() != b.position()) return a.position() < b.position();
    return a.number < b.number;
}

// The terms of both trees, each tree's in key order, the two merged by place: in place
// order throughout when the postings lie as the builder lays them out (in dictionary
// order).
class TermWalk {
public:
    explicit TermWalk(const TreeImage (&trees)[2]) : cursors_{Cursor(trees[0]), Cursor(trees[1])} {}

    bool next(TermRef* term) {
        Cursor& a = cursors_[0];
        Cursor& b = cursors_[1];
        if (a.done() && b.done()) return false;
        Cursor& c = b.done() || (!a.done() && placeLess(a.current(), b.current())) ? a : b;
        *term = c.current();
        c.advance();
        return true;
    }

private:
    class Cursor {
    public:
        explicit Cursor(const TreeImage& tree) : tree_(&tree), number_(tree.firstTerm) { skipEmpty(); }
        bool done() const { return leaf_ == tree_->termLeaves.size(); }
        TermRef current() const {
            return TermRef{tree_,
                           tree_->leaf(tree_->termLeaves[leaf_]) + kLeafHeaderSize +
                               static_cast<std::ptrdiff_t>(entry_) * leafEntrySize(tree_->number),
                           number_};
        }
        void advance() {
            ++entry_;
            ++number_;
            skipEmpty();
        }

    private:
        void skipEmpty() {
            while (!done() && entry_ >= getI16(tree_->leaf(tree_->termLeaves[leaf_]) + kLeafUsed)) {
                ++leaf_;
                entry_ = 0;
            }
        }

        const TreeImage* tree_;
        std::size_t leaf_ = 0;
        int entry_ = 0;
        std::int64_t number_;
    };

    Cursor cursors_[2];
};

// The inverted file: the control file, the two trees and the postings.
class InvertedFileCheck : public CheckPart {
public:
    // Deep checking: a term with its postings as the inverted file holds them.
    struct StoredTerm {
        std::string term;
        std::int64_t number;  // as TermRef's
        std::vector<std::uint64_t> postings;
    };

    InvertedFileCheck(const std::string& path, const CheckOptions& options, Progress* progress, std::int32_t nextMfn)
        : CheckPart(path, options, progress, 1), nextMfn_(nextMfn) {}

    bool run(std::string* error);
    bool exists() const { return present_ > 0; }  // some of its six files are there
    // Deep checking: the terms, each with its postings.
    std::vector<StoredTerm> stored;

private:
    bool loadTree(int number, const unsigned char* control, TreeImage* tree, std::string* error);
    void checkTree(TreeImage& tree);
    bool walkNode(const TreeImage& tree, std::int32_t pointer, int depth, std::vector<bool>* seen,
                  std::vector<std::int64_t>* leaves, std::string* lowest, std::string* highest);
    void checkLeaves(TreeImage& tree, const std::vector<std::int64_t>& order, bool whole);
    bool checkPostings(const TreeImage (&trees)[2], std::string* error);
    void checkTerm(const TermRef& t, ForwardReader& ifp);

    std::int32_t nextMfn_;
    int present_ = 0;
    std::int64_t ifpSize_ = 0, termCount_ = 0;
};

bool InvertedFileCheck::run(std::string* error) {
    std::string missing;
    for (const char* extension : kInvertedExtensions) {
        if (!findFileIgnoringCase(path_ + extension).empty())
            ++present_;
        else
            missing += std::string(missing.empty() ? "" : ", ") + extension;
        if (!findFileIgnoringCase(path_ + extension + ".new").empty())
            found.notes.push_back(path_ + extension +
                                  ".new is left from an index rebuild that did not end (veskodb index builds anew)");
    }
    if (present_ == 0) return true;
    if (present_ < 6) {
        fault("inverted-file-incomplete", ".cnt", -1, 0, "", "the inverted file lacks " + missing);
        return true;
    }
    std::string controlBytes;
    if (!readWholeFile(path_ + ".cnt", &controlBytes)) {
        *error = "cannot read " + path_ + ".cnt";
        return false;
    }
    doneBefore_ += static_cast<std::int64_t>(controlBytes.size());
    if (controlBytes.size() != static_cast<std::size_t>(kControlFileSize)) {
        fault("cnt-size", ".cnt", 0, 0, "",
              "the control file holds " + std::to_string(controlBytes.size()) + " bytes, not " +
                  std::to_string(kControlFileSize));
        if (controlBytes.size() < static_cast<std::size_t>(kControlFileSize)) return true;
    }
    const auto* control = reinterpret_cast<const unsigned char*>(controlBytes.data());
    TreeImage trees[2];
    bool usable = true;
    for (int number : {1, 2}) {
        if (!loadTree(number, control + (number - 1) * kControlRecordSize, &trees[number - 1], error)) return false;
        usable &= trees[number - 1].order > 0;
    }
    progress();
    if (!usable) return true;
    checkTree(trees[0]);
    trees[1].firstTerm = termCount_;
    checkTree(trees[1]);
    return checkPostings(trees, error);
}

// Reads a tree's node and leaf files whole and checks its control record; the order
// stays 0 when the tree cannot be walked.
bool InvertedFileCheck::loadTree(int number, const unsigned char* control, TreeImage* tree, std::string* error) {
    tree->number = number;
    tree->width = keyWidth(number);
    tree->nodeExtension = kInvertedExtensions[2 * number - 1];
    tree->leafExtension = kInvertedExtensions[2 * number];
    const std::int64_t at = (number - 1) * kControlRecordSize;
    const int order = getI16(control + kControlOrder);
    if (order < 1 || order > maxOrder(number)) {
        fault("cnt-order", ".cnt", at + kControlOrder, 0, "",
              "tree " + std::to_string(number) + " has the order " + std::to_string(order) + ", outside 1 to " +
                  std::to_string(maxOrder(number)));
        return true;
    }
    if (!readWholeFile(path_ + tree->nodeExtension, &tree->nodes) ||
        !readWholeFile(path_ + tree->leafExtension, &tree->leaves)) {
        *error = "cannot read " + path_ + tree->nodeExtension + " and " + tree->leafExtension;
        return false;
    }
    doneBefore_ += static_cast<std::int64_t>(tree->nodes.size() + tree->leaves.size());
    tree->nodeSize = nodeSize(number, order);
    tree->leafSize = leafSize(number, order);
    const std::int32_t nodes = getI32(control + kControlNodeCount), leaves = getI32(control + kControlLeafCount);
    if (static_cast<std::int64_t>(tree->nodes.size()) != std::int64_t{nodes} * tree->nodeSize ||
        static_cast<std::int64_t>(tree->leaves.size()) != std::int64_t{leaves} * tree->leafSize)
        fault("cnt-counts", ".cnt", at + kControlNodeCount, 0, "",
              "tree " + std::to_string(number) + " counts " + std::to_string(nodes) + " nodes and " +
                  std::to_string(leaves) + " leaves, but its files hold " + std::to_string(tree->nodes.size()) +
                  " and " + std::to_string(tree->leaves.size()) + " bytes");
    tree->root = getI32(control + kControlRoot);
    if ((tree->root > 0 && tree->root > tree->nodeCount()) || (tree->root < 0 && -std::int64_t{tree->root} > tree->leafCount())) {
        fault("cnt-root", ".cnt", at + kControlRoot, 0, "",
              "tree " + std::to_string(number) + " has its root at " + std::to_string(tree->root) +
                  ", which its files do not hold");
        return true;
    }
    tree->order = order;
    return true;
}

void InvertedFileCheck::checkTree(TreeImage& tree) {
    if (tree.root == 0) return;
    std::vector<bool> seen(static_cast<std::size_t>(tree.nodeCount()) + 1, false);
    std::vector<std::int64_t> leaves;
    std::string lowest, highest;
    const bool whole = walkNode(tree, tree.root, 0, &seen, &leaves, &lowest, &highest);
    checkLeaves(tree, leaves, whole);
}

// Walks the subtree under pointer: its leaves go to *leaves left to right; *lowest and
// *highest get its smallest and largest keys (padded). False when it cannot be walked.
bool InvertedFileCheck::walkNode(const TreeImage& tree, std::int32_t pointer, int depth, std::vector<bool>* seen,
                       std::vector<std::int64_t>* leaves, std::string* lowest, std::string* highest) {
    const std::size_t width = static_cast<std::size_t>(tree.width);
    if (pointer < 0) {
        const std::int64_t n = -std::int64_t{pointer};
        if (n > tree.leafCount()) return false;
        leaves->push_back(n);
        const unsigned char* leaf = tree.leaf(n);
        const int used = getI16(leaf + kLeafUsed);
        if (used < 1 || used > 2 * tree.order) return false;  // named when the leaves are checked
        const auto entry = [&](int i) {
            return reinterpret_cast<const char*>(leaf + kLeafHeaderSize + static_cast<std::ptrdiff_t>(i) * leafEntrySize(tree.number));
        };
        lowest->assign(entry(0), width);
        highest->assign(entry(used - 1), width);
        return true;
    }
    const std::int64_t at = (std::int64_t{pointer} - 1) * tree.nodeSize;
    if (pointer == 0 || pointer > tree.nodeCount()) return false;
    if (depth > kMaxDepth || (*seen)[static_cast<std::size_t>(pointer)]) {
        fault("node", tree.nodeExtension, at, 0, "",
              "node " + std::to_string(pointer) + " is reached twice: the tree's pointers loop or meet");
        return false;
    }
    (*seen)[static_cast<std::size_t>(pointer)] = true;
    const unsigned char* node = tree.node(pointer);
    const int used = getI16(node + kNodeUsed);
    if (used < 1 || used > 2 * tree.order) {
        fault("node", tree.nodeExtension, at + kNodeUsed, 0, "",
              "node " + std::to_string(pointer) + " has " + std::to_string(used) + " entries in use, outside 1 to " +
                  std::to_string(2 * tree.order));
        return false;
    }
    std::string previousHighest;
    for (int i = 0; i < used; ++i) {
        const unsigned char* e = node + kNodeHeaderSize + static_cast<std::ptrdiff_t>(i) * nodeEntrySize(tree.number);
        const std::int64_t entryAt = at + (e - node);
        const std::string key(reinterpret_cast<const char*>(e), width);
        const std::int32_t child = getI32(e + tree.width);
        if (child == 0 || (child > 0 && child > tree.nodeCount()) || (child < 0 && -std::int64_t{child} > tree.leafCount())) {
            fault("node", tree.nodeExtension, entryAt + tree.width, 0, trimmedKey(e, tree.width),
                  "node " + std::to_string(pointer) + " points to " + std::to_string(child) +
                      ", which the tree's files do not hold");
            return false;
        }
        std::string low, high;
        if (!walkNode(tree, child, depth + 1, seen, leaves, &low, &high)) return false;
        if (low < key)
            fault("node", tree.nodeExtension, entryAt, 0, trimmedKey(e, tree.width),
                  "node " + std::to_string(pointer) + ": the key is above the smallest key below it, " +
                      quoted(trimmedKey(reinterpret_cast<const unsigned char*>(low.data()), tree.width)));
        if (i > 0 && key <= previousHighest)
            fault("node", tree.nodeExtension, entryAt, 0, trimmedKey(e, tree.width),
                  "node " + std::to_string(pointer) + ": the key is not above the keys under the entry before it");
        if (i == 0) *lowest = low;
        previousHighest = high;
    }
    *highest = previousHighest;
    return true;
}

// Checks the leaves in the order the tree reaches them: their entries, the keys
// ascending across them, and that each one's next leaf is the one after it (of the
// last one only when the tree was walked whole).
void InvertedFileCheck::checkLeaves(TreeImage& tree, const std::vector<std::int64_t>& order, bool whole) {
    const std::size_t width = static_cast<std::size_t>(tree.width);
    const unsigned char* previous = nullptr;  // the key before, padded as the leaves hold it
    std::pair<std::int32_t, std::int32_t> previousPlace{INT32_MIN, INT32_MIN};
    for (std::size_t k = 0; k < order.size(); ++k) {
        const std::int64_t n = order[k];
        const std::int64_t at = (n - 1) * tree.leafSize;
        const unsigned char* leaf = tree.leaf(n);
        const int used = getI16(leaf + kLeafUsed);
        if (used < 0 || used > 2 * tree.order || (used == 0 && k + 1 < order.size())) {
            fault("leaf", tree.leafExtension, at + kLeafUsed, 0, "",
                  "leaf " + std::to_string(n) + " has " + std::to_string(used) + " entries in use, outside 1 to " +
                      std::to_string(2 * tree.order));
            return;
        }
        const std::int32_t next = getI32(leaf + kLeafNext);
        const std::int64_t expected = k + 1 < order.size() ? order[k + 1] : 0;
        if (next != expected && (whole || k + 1 < order.size()))
            fault("leaf-chain", tree.leafExtension, at + kLeafNext, 0, "",
                  "leaf " + std::to_string(n) + " chains to " + std::to_string(next) + ", but the tree's next leaf is " +
                      std::to_string(expected));
        tree.termLeaves.push_back(n);
        termCount_ += used;
        for (int i = 0; i < used; ++i) {
            const unsigned char* e = leaf + kLeafHeaderSize + static_cast<std::ptrdiff_t>(i) * leafEntrySize(tree.number);
            const std::int64_t entryAt = at + (e - leaf);
            std::size_t length = width;  // the term's, without the padding blanks
            while (length > 0 && e[length - 1] == ' ') --length;
            if (previous && std::memcmp(e, previous, width) <= 0)
                fault("leaf", tree.leafExtension, entryAt, 0, trimmedKey(e, tree.width),
                      "the key " + quoted(trimmedKey(e, tree.width)) + " is not above the key before it in leaf order");
            if (length == 0 || std::memchr(e, 0, length))
                fault("leaf", tree.leafExtension, entryAt, 0, trimmedKey(e, tree.width),
                      "an empty key, or one that holds a zero byte");
            else if (tree.number == 2 && length <= static_cast<std::size_t>(kShortKeyWidth))
                fault("leaf", tree.leafExtension, entryAt, 0, trimmedKey(e, tree.width),
                      "the term " + quoted(trimmedKey(e, tree.width)) + " of " + std::to_string(length) +
                          " bytes stands in the tree of terms longer than 10 bytes");
            const std::pair<std::int32_t, std::int32_t> place{getI32(e + tree.width + kLeafBlockOffset),
                                                              getI32(e + tree.width + kLeafPositionOffset)};
            tree.placesAscend &= previousPlace <= place;
            previousPlace = place;
            previous = e;
        }
    }
}

bool InvertedFileCheck::checkPostings(const TreeImage (&trees)[2], std::string* error) {
    SharedFile ifp;
    if (!ifp.open(path_ + ".ifp", FileAccess::Read) || (ifpSize_ = ifp.size()) < 0) {
        *error = "cannot read " + path_ + ".ifp";
        return false;
    }
    // The terms are visited in the order of their places, so that the file is read front
    // to back whatever its layout: in the order of the walk, with those that break it set
    // aside first and merged in. When each tree's terms come in place order, as the
    // builder lays them out, the walk keeps that order and none is set aside.
    std::vector<bool> outOfPlace;
    std::vector<TermRef> aside;
    if (!trees[0].placesAscend || !trees[1].placesAscend) {
        outOfPlace.assign(static_cast<std::size_t>(termCount_), false);
        OrderBreaks<TermRef, placeLess> breaks;
        TermWalk walk(trees);
        TermRef t, broken;
        auto setAside = [&] {
            outOfPlace[static_cast<std::size_t>(broken.number)] = true;
            aside.push_back(broken);
        };
        while (walk.next(&t))
            if (breaks.add(t, &broken)) setAside();
        while (breaks.finish(&broken)) setAside();
    }
    std::sort(aside.begin(), aside.end(), placeLess);
    ForwardReader reader(ifp.descriptor(), ifpSize_);
    reading_ = &reader;
    auto visit = [&](const TermRef& t) {
        checkTerm(t, reader);
        if (reader.failed()) return false;
        progress();
        return true;
    };
    bool going = true;
    std::size_t next = 0;
    TermWalk walk(trees);
    for (TermRef t; going && walk.next(&t);) {
        if (!aside.empty() && outOfPlace[static_cast<std::size_t>(t.number)]) continue;
        while (going && next < aside.size() && placeLess(aside[next], t)) going = visit(aside[next++]);
        if (going) going = visit(t);
    }
    while (going && next < aside.size()) going = visit(aside[next++]);
    if (!going) {
        *error = "cannot read " + path_ + ".ifp";
        return false;
    }
    finishReading();
    found.counts.terms = termCount_;
    return true;
}

void InvertedFileCheck::checkTerm(const TermRef& t, ForwardReader& ifp) {
    // Every fault names the term; its text is made only then.
    auto termFault = [&](const char* kind, const char* file, std::int64_t offset, std::int32_t mfn,
                         const std::string& rest) {
        const std::string term = t.term();
        fault(kind, file, offset, mfn, term, "the term " + quoted(term) + rest);
    };
    std::vector<std::uint64_t>* kept = nullptr;  // deep checking: the term's postings
    if (options_.deep) kept = &stored.emplace_back(StoredTerm{t.term(), t.number, {}}).postings;
    std::int64_t block = t.block(), position = t.position();
    std::int64_t total = -1, counted = 0;
    std::uint64_t previous = 0;
    bool any = false;
    // The segments met so far: a short list searched in turn, a set once it grows.
    std::int64_t firstSeen[16];
    std::size_t seenCount = 0;
    std::unordered_set<std::int64_t> manySeen;
    auto seenBefore = [&](std::int64_t at) {
        if (seenCount < std::size(firstSeen)) {
            if (std::find(firstSeen, firstSeen + seenCount, at) != firstSeen + seenCount) return true;
            firstSeen[seenCount++] = at;
            return false;
        }
        if (manySeen.empty()) manySeen.insert(firstSeen, firstSeen + seenCount);
        return !manySeen.insert(at).second;
    };
    const auto mfnLimit = static_cast<std::uint64_t>(nextMfn_ - 1);  // MFNs 1 to this
    for (int segment = 0; block != 0; ++segment) {
        if (block < 1 || position < 0 || position > kMaxSegmentPosition ||
            placeOffset(block, position) + kSegmentHeaderSize > ifpSize_) {
            const bool placeable = block >= 1 && position >= 0 && position <= kMaxSegmentPosition;
            const std::string place = "block " + std::to_string(block) + " position " + std::to_string(position) +
                                      (placeable ? ", past the end of the postings file (" + std::to_string(ifpSize_) + " bytes)"
                                                 : ", not a place where a segment can begin");
            if (segment == 0)
                termFault("segment", t.tree->number == 1 ? ".l01" : ".l02", t.leafOffset() + t.tree->width, 0,
                          ": its postings begin at " + place);
            else
                termFault("segment", ".ifp", -1, 0, ": segment " + std::to_string(segment + 1) + " is said to begin at " + place);
            return;
        }
        const std::int64_t at = placeOffset(block, position);
        if (seenBefore(at)) {
            termFault("segment", ".ifp", at, 0, ": its chain of segments loops");
            return;
        }
        const unsigned char* header = ifp.view(at, kSegmentHeaderSize);
        if (!header) return;
        const std::int64_t nextBlock = getI32(header + kSegmentNextBlock);
        const std::int64_t nextPosition = getI32(header + kSegmentNextPosition);
        const std::int64_t count = getI32(header + kSegmentCount);
        if (segment == 0) total = getI32(header + kSegmentTotal);
        if (total < 0 || count < 0) {
            termFault("segment", ".ifp", at, 0,
                      ": a segment counts " + std::to_string(segment == 0 ? total : count) + " postings");
            return;
        }
        // Where the segment's postings end, before any of them is read.
        std::int64_t postingAt = at + kSegmentHeaderSize;
        if (count > 0 && postingAt + kPostingSize > block * kPostingsBlockSize) {
            termFault("segment", ".ifp", at, 0, ": a segment header without room for its first posting in its block");
            return;
        }
        if (count > 0 && segmentEnd(postingAt, count) > ifpSize_) {
            termFault("segment", ".ifp", at + kSegmentCount, 0,
                      ": a segment of " + std::to_string(count) + " postings runs past the end of the postings file");
            return;
        }
        if (kept && segment == 0) kept->reserve(static_cast<std::size_t>(std::min(total, ifpSize_ / kPostingSize)));
        for (std::int64_t left = count; left > 0;) {
            // A posting never straddles two blocks, nor takes a block's leading bytes; those
            // of one block lie one after another and are read at once.
            const std::int64_t inBlock = postingAt % kPostingsBlockSize;
            if (inBlock < kBlockLeadSize) postingAt += kBlockLeadSize - inBlock;
            if (inBlock + kPostingSize > kPostingsBlockSize) postingAt += kPostingsBlockSize - inBlock + kBlockLeadSize;
            const std::int64_t n = std::min(left, (kPostingsBlockSize - postingAt % kPostingsBlockSize) / kPostingSize);
            const unsigned char* p = ifp.view(postingAt, static_cast<std::size_t>(n * kPostingSize));
            if (!p) return;
            // Most blocks are sound, which a look without a branch a posting tells: each
            // posting above the one before, and (as they ascend) the first and the last
            // MFN in range. Only when they are not are they looked at once more, to name
            // the faults.
            bool ascending = true;
            std::uint64_t last = previous;
            for (std::int64_t k = 0; k < n; ++k) {
                const std::uint64_t packed = postingValue(p + k * kPostingSize);
                ascending &= packed > last;
                last = packed;
            }
            if (ascending && (postingValue(p) >> 40) - 1 < mfnLimit && (last >> 40) - 1 < mfnLimit) {
                if (kept)
                    for (std::int64_t k = 0; k < n; ++k) kept->push_back(postingValue(p + k * kPostingSize));
                previous = last;
                any = true;
                postingAt += n * kPostingSize;
                left -= n;
                continue;
            }
            for (std::int64_t k = 0; k < n; ++k, p += kPostingSize, postingAt += kPostingSize) {
                const std::uint64_t packed = postingValue(p);
                const std::int64_t mfn = static_cast<std::int64_t>(packed >> 40);
                if (any && packed <= previous)
                    termFault("posting-order", ".ifp", postingAt, static_cast<std::int32_t>(mfn),
                              ": the posting " + postingText(packed) + " is not above the one before it, " +
                                  postingText(previous));
                if (mfn < 1 || mfn >= nextMfn_)
                    termFault("posting-mfn", ".ifp", postingAt, static_cast<std::int32_t>(mfn),
                              ": the posting's MFN " + std::to_string(mfn) + " is outside 1 to " +
                                  std::to_string(nextMfn_ - 1));
                if (kept) kept->push_back(packed);
                previous = packed;
                any = true;
            }
            left -= n;
        }
        counted += count;
        found.counts.postings += count;
        block = nextBlock;
        position = nextPosition;
    }
    if (counted != total)
        termFault("posting-count", ".ifp", placeOffset(t.block(), t.position()) + kSegmentTotal, 0,
                  " counts " + std::to_string(total) + " postings, its segments hold " + std::to_string(counted));
}

// Deep checking: the terms of the inverted file against those that the records yield,
// both in dictionary order, naming the first differences. records is null when the
// records could not all be indexed; false when no comparison was made.
bool compareTerms(InvertedFileBuilder* records, std::vector<InvertedFileCheck::StoredTerm>& stored, bool invertedFile,
                  const CheckOptions& options, Findings* found) {
    if (!records) return false;
    auto fault = [&](const char* kind, const char* file, std::int32_t mfn, const std::string& term,
                     const std::string& message) { found->fault(options.faultLimit, kind, file, -1, mfn, term, message); };
    if (!invertedFile) {
        if (records->termCount() > 0)
            fault("term-missing", ".cnt", 0, "",
                  "the database has no inverted file, but its records yield " + std::to_string(records->termCount()) +
                      " terms");
        return true;
    }
    std::vector<std::string_view> expected;
    std::string why;
    if (!records->sortTerms(&expected, &why)) {
        found->notes.push_back("deep checking stopped: " + why);
        return false;
    }
    using StoredTerm = InvertedFileCheck::StoredTerm;
    std::sort(stored.begin(), stored.end(), [](const StoredTerm& a, const StoredTerm& b) {
        return paddedLess(a.term, b.term) || (!paddedLess(b.term, a.term) && a.number < b.number);
    });
    std::size_t listed = 0;
    auto difference = [&](const char* kind, std::string_view term, std::int32_t mfn, const std::string& message) {
        if (listed++ < options.differenceLimit)
            fault(kind, ".ifp", mfn, std::string(term), message);
        else
            ++found->counts.faults;
    };
    std::size_t i = 0, j = 0;
    while (i < expected.size() || j < stored.size()) {
        if (j == stored.size() || (i < expected.size() && paddedLess(expected[i], stored[j].term))) {
            difference("term-missing", expected[i], 0,
                       "the records yield the term " + quoted(std::string(expected[i])) + ", which the inverted file lacks");
            ++i;
        } else if (i == expected.size() || paddedLess(stored[j].term, expected[i])) {
            difference("term-extra", stored[j].term, 0,
                       "the inverted file holds the term " + quoted(stored[j].term) + ", which no record yields");
            ++j;
        } else {
            const std::span<const std::uint64_t> want = records->postingsOf(expected[i]);
            const std::vector<std::uint64_t>& have = stored[j].postings;
            auto [w, h] = std::mismatch(want.begin(), want.end(), have.begin(), have.end());
            if (w != want.end() || h != have.end()) {
                std::string message = "the term " + quoted(std::string(expected[i])) + ": posting " +
                                      std::to_string(w - want.begin() + 1) + " is ";
                message += h == have.end() ? "missing" : postingText(*h);
                message += " in the inverted file, the records give ";
                message += w == want.end() ? "none" : postingText(*w);
                difference("postings-differ", expected[i],
                           static_cast<std::int32_t>((w != want.end() ? *w : *h) >> 40), message);
            }
            ++i;
            ++j;
        }
    }
    return true;
}

}  // namespace

bool checkDatabase(const std::string& path, const CheckOptions& options, CheckReport* report, std::string* error) {
    *report = CheckReport{};
    Progress progress(options.progress);
    MasterFileCheck master(path, options, &progress);
    if (!master.open(error)) return false;
    std::int64_t total = master.bytes();
    for (const char* extension : kInvertedExtensions) {
        SharedFile file;
        if (file.open(path + extension, FileAccess::Read) && file.size() > 0) total += file.size();
    }
    progress.setTotal(total);
    bool usable = false;
    if (!master.readControl(&usable, error)) return false;
    if (!usable) {
        master.found.addTo(report, options.faultLimit);
        return true;
    }
    // The two parts at once, on two threads; the inverted file's part needs only next_mfn.
    InvertedFileCheck inverted(path, options, &progress, master.nextMfn());
    bool invertedRan = false;
    std::string invertedError;
    {
        std::jthread invertedPart([&] { invertedRan = inverted.run(&invertedError); });
        if (!master.run(error)) return false;
    }
    if (!invertedRan) {
        *error = invertedError;
        return false;
    }
    master.found.addTo(report, options.faultLimit);
    inverted.found.addTo(report, options.faultLimit);
    report->invertedFile = inverted.exists();
    if (options.deep) {
        Findings deep;
        report->deep = compareTerms(master.terms(), inverted.stored, inverted.exists(), options, &deep);
        deep.addTo(report, options.faultLimit);
    }
    return true;
}

}  // namespace vesko
