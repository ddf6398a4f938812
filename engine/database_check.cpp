// The checker: one pass over the cross-reference file, one over the master file in the
// order of the records' places, then the inverted file's control record, its two trees
// read whole, and one pass over the postings in the order of the terms' places.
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
#include <cstring>
#include <memory>
#include <unordered_set>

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

std::string postingText(std::uint64_t packed) {
    return "MFN " + std::to_string(packed >> 40) + " tag " + std::to_string((packed >> 24) & 0xFFFF) + " occurrence " +
           std::to_string((packed >> 16) & 0xFF) + " word " + std::to_string(packed & 0xFFFF);
}

// A term as a leaf holds it, and where its postings begin.
struct TermEntry {
    std::string term;  // without the padding blanks
    int tree;
    std::int64_t leafOffset;  // the entry's byte in the leaf file
    std::int64_t block, position;
    std::vector<std::uint64_t> postings;  // deep checking only
};

struct TreeImage {
    int number = 0, width = 0, order = 0, nodeSize = 0, leafSize = 0;
    std::int32_t root = 0;
    std::string nodes, leaves;  // the files whole
    const char* nodeExtension = "";
    const char* leafExtension = "";

    std::int64_t nodeCount() const { return static_cast<std::int64_t>(nodes.size()) / nodeSize; }
    std::int64_t leafCount() const { return static_cast<std::int64_t>(leaves.size()) / leafSize; }
    const unsigned char* node(std::int64_t n) const {
        return reinterpret_cast<const unsigned char*>(nodes.data()) + (n - 1) * nodeSize;
    }
    const unsigned char* leaf(std::int64_t n) const {
        return reinterpret_cast<const unsigned char*>(leaves.data()) + (n - 1) * leafSize;
    }
};

class Checker {
public:
    Checker(const std::string& path, const CheckOptions& options, CheckReport* report)
        : path_(path), options_(options), report_(report) {}

    bool run(std::string* error);

private:
    void fault(const char* kind, const char* file, std::int64_t offset, std::int32_t mfn, const std::string& term,
               const std::string& message) {
        ++report_->counts.faults;
        if (report_->faults.size() < options_.faultLimit)
            report_->faults.push_back(CheckFault{kind, file, offset, mfn, term, message});
    }
    void progress() {
        if (!options_.progress) return;
        std::int64_t done = doneBefore_ + (reading_ ? reading_->bytesRead() : 0);
        if (done >= nextProgress_ || done == totalBytes_) {
            options_.progress(std::min(done, totalBytes_), totalBytes_);
            nextProgress_ = done + std::max<std::int64_t>(1, totalBytes_ / 200);
        }
    }
    void finishReading() {
        if (reading_) doneBefore_ += reading_->fileSize();
        reading_ = nullptr;
        progress();
    }

    bool readCrossReference(std::string* error);
    bool readMasterFile(std::string* error);
    void checkRecord(std::int64_t position, std::int32_t mfn, bool deleted, std::int64_t* coveredTo);
    void walkUnreachable(std::int64_t from, std::int64_t to);
    bool checkInvertedFile(std::string* error);
    bool loadTree(int number, const unsigned char* control, TreeImage* tree, std::string* error);
    void checkTree(const TreeImage& tree);
    bool walkNode(const TreeImage& tree, std::int32_t pointer, int depth, std::vector<bool>* seen,
                  std::vector<std::int64_t>* leaves, std::string* lowest, std::string* highest);
    void checkLeaves(const TreeImage& tree, const std::vector<std::int64_t>& order, bool whole);
    bool checkPostings(std::string* error);
    void checkTerm(TermEntry& entry, ForwardReader& ifp);
    bool loadDefinition(std::string* error);
    void compareTerms();

    const std::string& path_;
    const CheckOptions& options_;
    CheckReport* report_;

    SharedFile mst_, xrf_;
    std::int64_t mstSize_ = 0, xrfSize_ = 0;
    std::int32_t nextMfn_ = 1;
    // Per MFN from 1: where its record lies, for the master file's pass in that order.
    struct Reached {
        std::int64_t position;
        std::int32_t mfn;
        bool deleted;
    };
    std::vector<Reached> reached_;
    std::vector<bool> neverWritten_;  // per MFN from 1, of the pointers the file holds
    std::int64_t pointersWalked_ = 0;

    std::vector<TermEntry> terms_;
    std::int64_t ifpSize_ = 0;

    IndexDefinition definition_;
    std::unique_ptr<InvertedFileBuilder> builder_;  // deep checking: the terms of the records
    bool deepFailed_ = false;

    ForwardReader* reading_ = nullptr;  // the file being read, for the progress
    ForwardReader* mstReader_ = nullptr;
    std::int64_t doneBefore_ = 0, totalBytes_ = 0, nextProgress_ = 0;
};

bool Checker::run(std::string* error) {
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
    if (options_.deep && !loadDefinition(error)) return false;
    totalBytes_ = mstSize_ + xrfSize_;
    for (const char* extension : kInvertedExtensions) {
        SharedFile file;
        if (file.open(path_ + extension, FileAccess::Read) && file.size() > 0) totalBytes_ += file.size();
    }

    unsigned char control[kControlSize];
    if (mstSize_ < kControlSize) {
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
    report_->counts.records = nextMfn_ - 1;
    if (std::int32_t entry = getI32(control + kControlEntryLocks); entry != 0)
        fault("database-lock", ".mst", kControlEntryLocks, 0, "",
              "the data-entry lock count is " + std::to_string(entry) + " (veskodb unlock clears it)");
    if (std::int32_t write = getI32(control + kControlWriteLock); write != 0)
        fault("database-lock", ".mst", kControlWriteLock, 0, "",
              "the write lock is " + std::to_string(write) + " (veskodb unlock clears it)");

    if (!readCrossReference(error) || !readMasterFile(error) || !checkInvertedFile(error)) return false;
    if (options_.deep) compareTerms();
    return true;
}

bool Checker::readCrossReference(std::string* error) {
    if (xrfSize_ % kBlockSize != 0)
        fault("xrf-size", ".xrf", xrfSize_, 0, "",
              "the cross-reference file holds " + std::to_string(xrfSize_) + " bytes, not whole blocks of 512");
    // MFNs past the file's last pointer never got one: they are counted, not walked (a
    // damaged next_mfn may claim two thousand million of them).
    const std::int64_t records = std::min<std::int64_t>(nextMfn_ - 1, (xrfSize_ / kBlockSize + 1) * kPointersPerBlock);
    report_->counts.neverWritten += nextMfn_ - 1 - records;
    pointersWalked_ = records;
    neverWritten_.assign(static_cast<std::size_t>(records), false);
    reached_.reserve(static_cast<std::size_t>(records));
    ForwardReader xrf(xrf_.descriptor(), xrfSize_);
    reading_ = &xrf;
    CheckCounts& counts = report_->counts;
    for (std::int64_t first = 1; first <= records; first += kPointersPerBlock) {
        const std::int64_t blockOffset = xrfPointerOffset(static_cast<std::int32_t>(first)) - 4;
        const std::int64_t inBlock = std::min<std::int64_t>(kPointersPerBlock, records - first + 1);
        const std::int64_t have = std::clamp<std::int64_t>((xrfSize_ - blockOffset - 4) / 4, 0, inBlock);
        const unsigned char* block = have > 0 ? xrf.view(blockOffset + 4, static_cast<std::size_t>(have * 4)) : nullptr;
        if (have > 0 && !block) {
            *error = "cannot read " + path_ + ".xrf";
            return false;
        }
        for (std::int64_t i = 0; i < inBlock; ++i) {
            const auto mfn = static_cast<std::int32_t>(first + i);
            const std::int64_t at = blockOffset + 4 + 4 * i;
            const std::int32_t pointer = i < have ? getI32(block + 4 * i) : 0;  // none past the end
            if (pointer == 0) {
                ++counts.neverWritten;
                neverWritten_[static_cast<std::size_t>(mfn - 1)] = true;
                continue;
            }
            if (pointer == kPhysicallyDeleted) {
                ++counts.physicallyDeleted;
                continue;
            }
            const std::int64_t position = pointer == INT32_MIN ? -1 : recordPosition(pointer < 0 ? -pointer : pointer);
            if (position < kControlSize || position > mstSize_ - kLeaderSize) {
                fault("xrf-pointer", ".xrf", at, mfn, "",
                      "the pointer " + std::to_string(pointer) +
                          (position < 0 ? " addresses no block" : " addresses byte " + std::to_string(position)) +
                          ", outside the records of the master file (" + std::to_string(mstSize_) + " bytes)");
                continue;
            }
            reached_.push_back(Reached{position, mfn, pointer < 0});
        }
        progress();
    }
    finishReading();
    return true;
}

bool Checker::readMasterFile(std::string* error) {
    const auto byPlace = [](const Reached& a, const Reached& b) {
        return a.position < b.position || (a.position == b.position && a.mfn < b.mfn);
    };
    // Records appended in MFN order lie in that order already.
    if (!std::is_sorted(reached_.begin(), reached_.end(), byPlace)) std::sort(reached_.begin(), reached_.end(), byPlace);
    ForwardReader mst(mst_.descriptor(), mstSize_);
    reading_ = &mst;
    mstReader_ = &mst;
    std::int64_t coveredTo = kControlSize;
    for (const Reached& r : reached_) {
        if (r.position > coveredTo) walkUnreachable(coveredTo, r.position);
        checkRecord(r.position, r.mfn, r.deleted, &coveredTo);
        if (mst.failed()) break;
        progress();
    }
    if (!mst.failed() && coveredTo < mstSize_) walkUnreachable(coveredTo, mstSize_);
    mstReader_ = nullptr;
    if (mst.failed()) {
        *error = "cannot read " + path_ + ".mst";
        return false;
    }
    finishReading();
    reached_ = {};
    return true;
}

void Checker::checkRecord(std::int64_t position, std::int32_t mfn, bool deleted, std::int64_t* coveredTo) {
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
    CheckCounts& counts = report_->counts;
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
        report_->notes.push_back("deep checking stopped: record " + std::to_string(mfn) + ": " + why);
        deepFailed_ = true;
    }
}

// Counts the records that lie between from and to, where no pointer reaches: the walk
// goes from record to record while they hold together, and counts the rest as bytes.
void Checker::walkUnreachable(std::int64_t from, std::int64_t to) {
    CheckCounts& counts = report_->counts;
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

bool Checker::loadDefinition(std::string* error) {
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

bool Checker::checkInvertedFile(std::string* error) {
    int present = 0;
    std::string missing;
    for (const char* extension : kInvertedExtensions) {
        if (!findFileIgnoringCase(path_ + extension).empty())
            ++present;
        else
            missing += std::string(missing.empty() ? "" : ", ") + extension;
        if (!findFileIgnoringCase(path_ + extension + ".new").empty())
            report_->notes.push_back(path_ + extension +
                                     ".new is left from an index rebuild that did not end (veskodb index builds anew)");
    }
    if (present == 0) {
        if (options_.deep && !deepFailed_ && builder_->termCount() > 0)
            fault("term-missing", ".cnt", -1, 0, "",
                  "the database has no inverted file, but its records yield " + std::to_string(builder_->termCount()) +
                      " terms");
        report_->deep = options_.deep && !deepFailed_;
        return true;
    }
    report_->invertedFile = true;
    if (present < 6) {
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
    // Room for every entry the leaves can hold, so that the list never moves as it grows.
    std::int64_t room = 0;
    for (const TreeImage& tree : trees) room += tree.leafCount() * 2 * tree.order;
    terms_.reserve(static_cast<std::size_t>(room));
    for (const TreeImage& tree : trees) checkTree(tree);
    return checkPostings(error);
}

// Reads a tree's node and leaf files whole and checks its control record; the order
// stays 0 when the tree cannot be walked.
bool Checker::loadTree(int number, const unsigned char* control, TreeImage* tree, std::string* error) {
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

void Checker::checkTree(const TreeImage& tree) {
    if (tree.root == 0) return;
    std::vector<bool> seen(static_cast<std::size_t>(tree.nodeCount()) + 1, false);
    std::vector<std::int64_t> leaves;
    std::string lowest, highest;
    const bool whole = walkNode(tree, tree.root, 0, &seen, &leaves, &lowest, &highest);
    checkLeaves(tree, leaves, whole);
}

// Walks the subtree under pointer: its leaves go to *leaves left to right; *lowest and
// *highest get its smallest and largest keys (padded). False when it cannot be walked.
bool Checker::walkNode(const TreeImage& tree, std::int32_t pointer, int depth, std::vector<bool>* seen,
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
void Checker::checkLeaves(const TreeImage& tree, const std::vector<std::int64_t>& order, bool whole) {
    const std::size_t width = static_cast<std::size_t>(tree.width);
    const unsigned char* previous = nullptr;  // the key before, padded as the leaves hold it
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
        for (int i = 0; i < used; ++i) {
            const unsigned char* e = leaf + kLeafHeaderSize + static_cast<std::ptrdiff_t>(i) * leafEntrySize(tree.number);
            const std::int64_t entryAt = at + (e - leaf);
            std::string term = trimmedKey(e, tree.width);
            if (previous && std::memcmp(e, previous, width) <= 0)
                fault("leaf", tree.leafExtension, entryAt, 0, term,
                      "the key " + quoted(term) + " is not above the key before it in leaf order");
            if (term.empty() || term.find('\0') != std::string::npos)
                fault("leaf", tree.leafExtension, entryAt, 0, term, "an empty key, or one that holds a zero byte");
            else if (tree.number == 2 && term.size() <= static_cast<std::size_t>(kShortKeyWidth))
                fault("leaf", tree.leafExtension, entryAt, 0, term,
                      "the term " + quoted(term) + " of " + std::to_string(term.size()) +
                          " bytes stands in the tree of terms longer than 10 bytes");
            previous = e;
            terms_.push_back(TermEntry{std::move(term), tree.number, entryAt, getI32(e + tree.width + kLeafBlockOffset),
                                       getI32(e + tree.width + kLeafPositionOffset), {}});
        }
    }
}

bool Checker::checkPostings(std::string* error) {
    SharedFile ifp;
    if (!ifp.open(path_ + ".ifp", FileAccess::Read) || (ifpSize_ = ifp.size()) < 0) {
        *error = "cannot read " + path_ + ".ifp";
        return false;
    }
    // The builder lays the terms' postings out in term order; read in the order of their
    // places, the file is read front to back whatever its layout. The terms of each tree
    // come in key order, so their places are usually two ascending runs to merge.
    std::vector<TermEntry*> byPlace;
    byPlace.reserve(terms_.size());
    for (TermEntry& t : terms_) byPlace.push_back(&t);
    const auto placeLess = [](const TermEntry* a, const TermEntry* b) {
        return a->block < b->block || (a->block == b->block && a->position < b->position);
    };
    const auto secondTree = std::find_if(byPlace.begin(), byPlace.end(), [](const TermEntry* t) { return t->tree == 2; });
    if (std::is_sorted(byPlace.begin(), secondTree, placeLess) && std::is_sorted(secondTree, byPlace.end(), placeLess) &&
        std::all_of(secondTree, byPlace.end(), [](const TermEntry* t) { return t->tree == 2; }))
        std::inplace_merge(byPlace.begin(), secondTree, byPlace.end(), placeLess);
    else
        std::sort(byPlace.begin(), byPlace.end(), placeLess);
    ForwardReader reader(ifp.descriptor(), ifpSize_);
    reading_ = &reader;
    for (TermEntry* t : byPlace) {
        checkTerm(*t, reader);
        if (reader.failed()) {
            *error = "cannot read " + path_ + ".ifp";
            return false;
        }
        progress();
    }
    finishReading();
    report_->counts.terms = static_cast<std::int64_t>(terms_.size());
    return true;
}

void Checker::checkTerm(TermEntry& entry, ForwardReader& ifp) {
    const std::string& term = entry.term;
    auto leafFault = [&](const std::string& message) {
        fault("segment", entry.tree == 1 ? ".l01" : ".l02", entry.leafOffset + keyWidth(entry.tree), 0, term,
              "the term " + quoted(term) + ": " + message);
    };
    std::int64_t block = entry.block, position = entry.position;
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
    for (int segment = 0; block != 0; ++segment) {
        if (block < 1 || position < 0 || position > kMaxSegmentPosition ||
            placeOffset(block, position) + kSegmentHeaderSize > ifpSize_) {
            const bool placeable = block >= 1 && position >= 0 && position <= kMaxSegmentPosition;
            const std::string place = "block " + std::to_string(block) + " position " + std::to_string(position) +
                                      (placeable ? ", past the end of the postings file (" + std::to_string(ifpSize_) + " bytes)"
                                                 : ", not a place where a segment can begin");
            if (segment == 0)
                leafFault("its postings begin at " + place);
            else
                fault("segment", ".ifp", -1, 0, term,
                      "the term " + quoted(term) + ": segment " + std::to_string(segment + 1) + " is said to begin at " + place);
            return;
        }
        const std::int64_t at = placeOffset(block, position);
        if (seenBefore(at)) {
            fault("segment", ".ifp", at, 0, term, "the term " + quoted(term) + ": its chain of segments loops");
            return;
        }
        const unsigned char* header = ifp.view(at, kSegmentHeaderSize);
        if (!header) return;
        const std::int64_t nextBlock = getI32(header + kSegmentNextBlock);
        const std::int64_t nextPosition = getI32(header + kSegmentNextPosition);
        const std::int64_t count = getI32(header + kSegmentCount);
        if (segment == 0) total = getI32(header + kSegmentTotal);
        if (total < 0 || count < 0) {
            fault("segment", ".ifp", at, 0, term,
                  "the term " + quoted(term) + ": a segment counts " + std::to_string(segment == 0 ? total : count) +
                      " postings");
            return;
        }
        // Where the segment's postings end, before any of them is read.
        std::int64_t postingAt = at + kSegmentHeaderSize;
        if (count > 0 && postingAt + kPostingSize > block * kPostingsBlockSize) {
            fault("segment", ".ifp", at, 0, term,
                  "the term " + quoted(term) + ": a segment header without room for its first posting in its block");
            return;
        }
        if (count > 0 && segmentEnd(postingAt, count) > ifpSize_) {
            fault("segment", ".ifp", at + kSegmentCount, 0, term,
                  "the term " + quoted(term) + ": a segment of " + std::to_string(count) +
                      " postings runs past the end of the postings file");
            return;
        }
        if (builder_ && segment == 0) entry.postings.reserve(static_cast<std::size_t>(std::min(total, ifpSize_ / kPostingSize)));
        for (std::int64_t left = count; left > 0;) {
            // A posting never straddles two blocks, nor takes a block's leading bytes; those
            // of one block lie one after another and are read at once.
            const std::int64_t inBlock = postingAt % kPostingsBlockSize;
            if (inBlock < kBlockLeadSize) postingAt += kBlockLeadSize - inBlock;
            if (inBlock + kPostingSize > kPostingsBlockSize) postingAt += kPostingsBlockSize - inBlock + kBlockLeadSize;
            const std::int64_t n = std::min(left, (kPostingsBlockSize - postingAt % kPostingsBlockSize) / kPostingSize);
            const unsigned char* p = ifp.view(postingAt, static_cast<std::size_t>(n * kPostingSize));
            if (!p) return;
            for (std::int64_t k = 0; k < n; ++k, p += kPostingSize, postingAt += kPostingSize) {
                const std::uint64_t packed = std::uint64_t{getBE(p, 4)} << 32 | getBE(p + 4, 4);
                const std::int64_t mfn = static_cast<std::int64_t>(packed >> 40);
                if (any && packed <= previous)
                    fault("posting-order", ".ifp", postingAt, static_cast<std::int32_t>(mfn), term,
                          "the term " + quoted(term) + ": the posting " + postingText(packed) +
                              " is not above the one before it, " + postingText(previous));
                if (mfn < 1 || mfn >= nextMfn_)
                    fault("posting-mfn", ".ifp", postingAt, static_cast<std::int32_t>(mfn), term,
                          "the term " + quoted(term) + ": the posting's MFN " + std::to_string(mfn) + " is outside 1 to " +
                              std::to_string(nextMfn_ - 1));
                if (builder_) entry.postings.push_back(packed);
                previous = packed;
                any = true;
            }
            left -= n;
        }
        counted += count;
        report_->counts.postings += count;
        block = nextBlock;
        position = nextPosition;
    }
    if (counted != total)
        fault("posting-count", ".ifp", placeOffset(entry.block, entry.position) + kSegmentTotal, 0, term,
              "the term " + quoted(term) + " counts " + std::to_string(total) + " postings, its segments hold " +
                  std::to_string(counted));
}

// Deep checking: the terms of the inverted file against those that the records yield,
// both in dictionary order, naming the first differences.
void Checker::compareTerms() {
    if (deepFailed_ || !report_->invertedFile) return;
    std::vector<std::string_view> expected;
    std::string why;
    if (!builder_->sortTerms(&expected, &why)) {
        report_->notes.push_back("deep checking stopped: " + why);
        return;
    }
    std::vector<const TermEntry*> stored;
    stored.reserve(terms_.size());
    for (const TermEntry& t : terms_) stored.push_back(&t);
    std::stable_sort(stored.begin(), stored.end(),
                     [](const TermEntry* a, const TermEntry* b) { return paddedLess(a->term, b->term); });
    std::size_t listed = 0;
    auto difference = [&](const char* kind, std::string_view term, std::int32_t mfn, const std::string& message) {
        if (listed++ < options_.differenceLimit)
            fault(kind, ".ifp", -1, mfn, std::string(term), message);
        else
            ++report_->counts.faults;
    };
    std::size_t i = 0, j = 0;
    while (i < expected.size() || j < stored.size()) {
        if (j == stored.size() || (i < expected.size() && paddedLess(expected[i], stored[j]->term))) {
            difference("term-missing", expected[i], 0,
                       "the records yield the term " + quoted(std::string(expected[i])) + ", which the inverted file lacks");
            ++i;
        } else if (i == expected.size() || paddedLess(stored[j]->term, expected[i])) {
            difference("term-extra", stored[j]->term, 0,
                       "the inverted file holds the term " + quoted(stored[j]->term) + ", which no record yields");
            ++j;
        } else {
            const std::span<const std::uint64_t> want = builder_->postingsOf(expected[i]);
            const std::vector<std::uint64_t>& have = stored[j]->postings;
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
    report_->deep = true;
}

}  // namespace

bool checkDatabase(const std::string& path, const CheckOptions& options, CheckReport* report, std::string* error) {
    *report = CheckReport{};
    Checker checker(path, options, report);
    return checker.run(error);
}

}  // namespace vesko
