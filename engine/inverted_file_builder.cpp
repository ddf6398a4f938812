// Writes the six files of an inverted file: the postings file first, term by term in
// dictionary byte order, then the two trees, each built bottom-up from its sorted keys:
// full leaves chained in key order, then levels of nodes whose entries carry the smallest
// key below them, until one node (or a single leaf) is the root.
#include "inverted_file_builder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

#include "codepage.h"
#include "inverted_file_lock.h"
#include "shared_file.h"

namespace vesko {

using namespace inverted;

namespace {

const char* const kExtensions[6] = {".cnt", ".n01", ".l01", ".n02", ".l02", ".ifp"};
constexpr const char* kTemporarySuffix = ".new";

// A file written front to back through a buffer, in pieces of 2 MiB at offsets that are
// multiples of it: the kernel's page cache can then hold each piece as one large page,
// which the readers' mappings cover with one entry of the processor's TLB (see
// MappedFile).
class SequentialFile {
public:
    bool create(const std::string& path) { return file_.create(path); }
    bool append(const void* bytes, std::size_t n) {
        buffer_.append(static_cast<const char*>(bytes), n);
        if (buffer_.size() >= kPieceSize) flush(buffer_.size() / kPieceSize * kPieceSize);
        return ok_;
    }
    bool finish() {
        flush(buffer_.size());
        return ok_ && file_.sync();
    }

private:
    void flush(std::size_t n) {
        ok_ = ok_ && file_.writeExact(buffer_.data(), n, written_);
        written_ += static_cast<std::int64_t>(n);
        buffer_.erase(0, n);
    }
    static constexpr std::size_t kPieceSize = std::size_t{2} << 20;
    SharedFile file_;
    std::string buffer_;
    std::int64_t written_ = 0;
    bool ok_ = true;
};

// A place in the postings file: block from 1 and the byte within the block.
struct Place {
    std::int64_t block = 1;
    int at = kBlockLeadSize;
    std::int32_t position() const { return (at - kBlockLeadSize) / 4; }
};

// Where a segment of count postings begins when the previous one ended at end: its
// header and first posting must share a block.
Place segmentPlace(Place end, std::int64_t count) {
    int need = kSegmentHeaderSize + (count > 0 ? kPostingSize : 0);
    if (end.at + need > kPostingsBlockSize) return Place{end.block + 1, kBlockLeadSize};
    return end;
}

constexpr int kPostingsPerBlock = (kPostingsBlockSize - kBlockLeadSize) / kPostingSize;  // 63

// Where a segment of count postings that begins at place ends.
Place segmentEnd(Place place, std::int64_t count) {
    Place p{place.block, place.at + kSegmentHeaderSize};
    std::int64_t inFirst = (kPostingsBlockSize - p.at) / kPostingSize;
    if (count <= inFirst) return Place{p.block, p.at + static_cast<int>(count * kPostingSize)};
    count -= inFirst;
    std::int64_t blocks = (count + kPostingsPerBlock - 1) / kPostingsPerBlock;
    std::int64_t inLast = count - (blocks - 1) * kPostingsPerBlock;
    return Place{p.block + blocks, kBlockLeadSize + static_cast<int>(inLast * kPostingSize)};
}

// Writes the postings file block by block, each block led by its number.
class PostingsWriter {
public:
    bool create(const std::string& path) { return file_.create(path); }

    // Writes bytes at place, which never lies before what was written already.
    bool put(Place place, const unsigned char* bytes, int n) {
        while (block_ < place.block)
            if (!flushBlock()) return false;
        std::memcpy(image_ + place.at, bytes, static_cast<std::size_t>(n));
        used_ = true;
        return true;
    }
    bool finish() { return (!used_ || flushBlock()) && file_.finish(); }

private:
    bool flushBlock() {
        putI32(image_, static_cast<std::int32_t>(block_));
        bool ok = file_.append(image_, sizeof image_);
        std::memset(image_, 0, sizeof image_);
        ++block_;
        used_ = false;
        return ok;
    }
    SequentialFile file_;
    unsigned char image_[kPostingsBlockSize] = {};
    std::int64_t block_ = 1;
    bool used_ = false;
};

struct LeafEntry {
    std::string_view term;
    Place first;  // the term's first segment
};

// Writes one tree's node and leaf files and fills its control record.
bool writeTree(int tree, int order, const std::vector<LeafEntry>& entries, const std::string& nodePath,
               const std::string& leafPath, unsigned char* control, std::string* error) {
    const int width = keyWidth(tree), capacity = 2 * order;
    SequentialFile nodes, leaves;
    if (!nodes.create(nodePath) || !leaves.create(leafPath)) {
        *error = "cannot create " + nodePath + " and " + leafPath;
        return false;
    }
    // Splits n items into groups of at most capacity, as even as can be (so each holds at
    // least order items when there are two or more): the sizes of the groups.
    auto groups = [capacity](std::size_t n) {
        std::size_t count = (n + capacity - 1) / capacity;
        std::vector<std::size_t> sizes(count, n / count);
        for (std::size_t i = 0; i < n % count; ++i) ++sizes[i];
        return sizes;
    };
    struct Child {
        std::string key;  // padded to width
        std::int32_t pointer;
    };
    auto padded = [width](std::string_view term) {
        std::string key(term);
        key.resize(static_cast<std::size_t>(width), ' ');
        return key;
    };

    std::vector<Child> children;
    std::int32_t leafCount = 0, nodeCount = 0, levels = 0, root = 0;
    if (!entries.empty()) {
        std::vector<std::size_t> sizes = groups(entries.size());
        std::vector<unsigned char> leaf(static_cast<std::size_t>(leafSize(tree, order)));
        std::size_t next = 0;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            std::fill(leaf.begin(), leaf.end(), 0);
            ++leafCount;
            putI32(leaf.data() + kLeafNumber, leafCount);
            putI16(leaf.data() + kLeafUsed, static_cast<std::int32_t>(sizes[i]));
            putI32(leaf.data() + kLeafNext, i + 1 < sizes.size() ? leafCount + 1 : 0);
            children.push_back({padded(entries[next].term), -leafCount});
            for (std::size_t j = 0; j < sizes[i]; ++j, ++next) {
                unsigned char* e = leaf.data() + kLeafHeaderSize + j * static_cast<std::size_t>(leafEntrySize(tree));
                std::string_view term = entries[next].term;
                std::memcpy(e, term.data(), term.size());
                std::memset(e + term.size(), ' ', static_cast<std::size_t>(width) - term.size());
                putI32(e + width + kLeafBlockOffset, static_cast<std::int32_t>(entries[next].first.block));
                putI32(e + width + kLeafPositionOffset, entries[next].first.position());
            }
            if (!leaves.append(leaf.data(), leaf.size())) break;
        }
        std::vector<unsigned char> node(static_cast<std::size_t>(nodeSize(tree, order)));
        while (children.size() > 1) {
            ++levels;
            std::vector<Child> parents;
            std::size_t from = 0;
            for (std::size_t size : groups(children.size())) {
                std::fill(node.begin(), node.end(), 0);
                ++nodeCount;
                putI32(node.data() + kNodeNumber, nodeCount);
                putI16(node.data() + kNodeUsed, static_cast<std::int32_t>(size));
                for (std::size_t j = 0; j < size; ++j) {
                    unsigned char* e = node.data() + kNodeHeaderSize + j * static_cast<std::size_t>(nodeEntrySize(tree));
                    std::memcpy(e, children[from + j].key.data(), static_cast<std::size_t>(width));
                    putI32(e + width, children[from + j].pointer);
                }
                parents.push_back({children[from].key, nodeCount});
                from += size;
                if (!nodes.append(node.data(), node.size())) break;
            }
            children = std::move(parents);
        }
        root = children.front().pointer;
    }
    if (!nodes.finish() || !leaves.finish()) {
        *error = "cannot write " + nodePath + " and " + leafPath;
        return false;
    }
    std::memset(control, 0, kControlRecordSize);
    putI16(control + kControlTreeNumber, tree);
    putI16(control + kControlOrder, order);
    putI32(control + kControlNodeCount, nodeCount);
    putI32(control + kControlLeafCount, leafCount);
    putI32(control + kControlRoot, root);
    putI16(control + kControlLevels, levels);
    return true;
}

}  // namespace

InvertedFileBuilder::InvertedFileBuilder(const InvertedFileOptions& options) : options_(options) {}

bool InvertedFileBuilder::add(std::string_view term, const Posting& posting, std::string* error) {
    // The key is made in a string kept from call to call, so that a term already added
    // costs no allocation.
    std::string& key = key_;
    key.assign(term);
    upperDos(key.data(), key.size());
    while (!key.empty() && key.back() == ' ') key.pop_back();
    auto refuse = [&](const std::string& why) {
        *error = why;
        return false;
    };
    if (key.empty()) return refuse("an empty term cannot be stored");
    if (key.size() > static_cast<std::size_t>(kMaxTermLength))
        return refuse("the term \"" + dosToUtf8(key) + "\" is longer than 30 bytes");
    if (key.find('\0') != std::string::npos) return refuse("a term cannot hold a zero byte");
    auto range = [](std::int64_t value, std::int64_t low, std::int64_t high) { return value >= low && value <= high; };
    if (!range(posting.mfn, 1, kMaxPostingMfn) || !range(posting.tag, 0, kMaxPostingTag) ||
        !range(posting.occurrence, 0, kMaxPostingOccurrence) || !range(posting.word, 0, kMaxPostingWord))
        return refuse("the posting MFN " + std::to_string(posting.mfn) + ", tag " + std::to_string(posting.tag) +
                      ", occurrence " + std::to_string(posting.occurrence) + ", word " + std::to_string(posting.word) +
                      " cannot be stored: the limits are MFN 1 to 16777215, tag 0 to 65535, occurrence 0 to 255, "
                      "word number 0 to 65535");
    std::uint64_t packed = static_cast<std::uint64_t>(posting.mfn) << 40 | static_cast<std::uint64_t>(posting.tag) << 24 |
                           static_cast<std::uint64_t>(posting.occurrence) << 16 | static_cast<std::uint64_t>(posting.word);
    added_.push_back({terms_.number(key), packed});
    ++postingCount_;
    return true;
}

void InvertedFileBuilder::sortTermNumbers() {
    const std::size_t terms = termCount();
    // The terms sorted by their first 16 bytes (padded with blanks) held beside their
    // numbers, so that most comparisons read no term; those equal so far by the whole term.
    struct Sorting {
        std::uint64_t high, low;
        std::uint32_t term;
    };
    std::vector<Sorting> sorting(terms);
    for (std::uint32_t t = 0; t < terms; ++t) {
        unsigned char bytes[16];
        std::memset(bytes, ' ', sizeof bytes);
        const std::string_view text = terms_.text(t);
        std::memcpy(bytes, text.data(), std::min(text.size(), sizeof bytes));
        auto number = [&](int from) {
            std::uint64_t n = 0;
            for (int i = from; i < from + 8; ++i) n = n << 8 | bytes[i];
            return n;
        };
        sorting[t] = {number(0), number(8), t};
    }
    std::sort(sorting.begin(), sorting.end(), [&](const Sorting& a, const Sorting& b) {
        if (a.high != b.high) return a.high < b.high;
        if (a.low != b.low) return a.low < b.low;
        return paddedLess(terms_.text(a.term), terms_.text(b.term));
    });
    sorted_.resize(terms);
    for (std::size_t i = 0; i < terms; ++i) sorted_[i] = sorting[i].term;
}

bool InvertedFileBuilder::group(std::string* error) {
    const std::size_t terms = termCount();
    if (added_.empty() && groupStart_.size() == terms + 1) return true;
    // The terms are sorted on a thread of their own meanwhile.
    std::jthread sorting([this] { sortTermNumbers(); });
    // Postings grouped before and added since are grouped anew.
    for (std::uint32_t t = 0; t + 1 < groupStart_.size(); ++t)
        for (std::size_t i = groupStart_[t]; i < groupStart_[t + 1]; ++i) added_.push_back({t, grouped_[i]});
    // By term number, in the order added (a counting sort); then each term's postings in
    // order, those added twice once.
    groupStart_.assign(terms + 1, 0);
    for (const Added& a : added_) ++groupStart_[a.term + 1];
    for (std::size_t t = 0; t < terms; ++t) groupStart_[t + 1] += groupStart_[t];
    grouped_.resize(added_.size());
    {
        std::vector<std::size_t> next(groupStart_.begin(), groupStart_.end() - 1);
        for (const Added& a : added_) grouped_[next[a.term]++] = a.posting;
    }
    std::vector<Added>().swap(added_);
    std::size_t kept = 0;
    for (std::size_t t = 0; t < terms; ++t) {
        auto first = grouped_.begin() + static_cast<std::ptrdiff_t>(groupStart_[t]);
        auto last = grouped_.begin() + static_cast<std::ptrdiff_t>(groupStart_[t + 1]);
        // Records are mostly indexed in MFN order: their postings come sorted.
        if (!std::is_sorted(first, last)) std::sort(first, last);
        last = std::unique(first, last);
        const std::size_t count = static_cast<std::size_t>(last - first);
        if (count > static_cast<std::size_t>(INT32_MAX)) {
            *error = "the term \"" + dosToUtf8(std::string(terms_.text(static_cast<std::uint32_t>(t)))) +
                     "\" has more postings than a segment header counts";
            // The postings are half regrouped: the builder holds no term from now on.
            grouped_.clear();
            groupStart_.clear();
            terms_ = StringNumbers();
            sorted_.clear();
            return false;
        }
        std::copy(first, last, grouped_.begin() + static_cast<std::ptrdiff_t>(kept));
        groupStart_[t] = kept;
        kept += count;
    }
    groupStart_[terms] = kept;
    grouped_.resize(kept);
    postingCount_ = kept;
    return true;
}

bool InvertedFileBuilder::sortTerms(std::vector<std::string_view>* terms, std::string* error) {
    if (!group(error)) return false;
    terms->clear();
    terms->reserve(sorted_.size());
    for (std::uint32_t t : sorted_) terms->push_back(terms_.text(t));
    return true;
}

std::span<const std::uint64_t> InvertedFileBuilder::postingsOf(std::string_view term) const {
    const std::uint32_t found = terms_.find(term);
    if (found == StringNumbers::kNone || found + 1 >= groupStart_.size()) return {};
    const std::size_t t = found;
    return std::span<const std::uint64_t>(grouped_).subspan(groupStart_[t], groupStart_[t + 1] - groupStart_[t]);
}

bool InvertedFileBuilder::write(const std::string& path, std::string* error) {
    if (options_.shortOrder < 1 || options_.shortOrder > kMaxShortOrder || options_.longOrder < 1 ||
        options_.longOrder > kMaxLongOrder || options_.segmentSize < 1) {
        *error = "orders must be 1 to 18 (short terms) and 1 to 7 (long terms), and segments hold 1 posting or more";
        return false;
    }
    if (!group(error)) return false;

    std::string temporary[6];
    for (int i = 0; i < 6; ++i) temporary[i] = path + kExtensions[i] + kTemporarySuffix;
    auto removeTemporary = [&] {
        for (const std::string& t : temporary) std::remove(normalizePath(t).c_str());
    };

    // Postings, term by term, each term's segments one after another.
    std::vector<LeafEntry> shortEntries, longEntries;
    PostingsWriter ifp;
    if (!ifp.create(temporary[5])) {
        *error = "cannot create " + temporary[5];
        return false;
    }
    Place end;
    bool written = true;
    std::vector<std::int64_t> counts;  // kept from term to term, as places
    std::vector<Place> places;
    for (std::uint32_t t : sorted_) {
        const std::string_view term = terms_.text(t);
        const std::span<const std::uint64_t> list =
            std::span<const std::uint64_t>(grouped_).subspan(groupStart_[t], groupStart_[t + 1] - groupStart_[t]);
        counts.clear();
        for (std::size_t from = 0; from < list.size(); from += static_cast<std::size_t>(options_.segmentSize)) {
            if (options_.emptySegments) counts.push_back(0);
            counts.push_back(std::min<std::int64_t>(options_.segmentSize, static_cast<std::int64_t>(list.size() - from)));
        }
        places.clear();
        for (std::int64_t count : counts) {
            places.push_back(segmentPlace(end, count));
            end = segmentEnd(places.back(), count);
        }
        std::size_t next = 0;
        for (std::size_t s = 0; s < counts.size(); ++s) {
            unsigned char header[kSegmentHeaderSize] = {};
            bool last = s + 1 == counts.size();
            putI32(header + kSegmentNextBlock, last ? 0 : static_cast<std::int32_t>(places[s + 1].block));
            putI32(header + kSegmentNextPosition, last ? 0 : places[s + 1].position());
            putI32(header + kSegmentTotal, static_cast<std::int32_t>(list.size()));
            putI32(header + kSegmentCount, static_cast<std::int32_t>(counts[s]));
            putI32(header + kSegmentRoom, static_cast<std::int32_t>(counts[s]));
            written &= ifp.put(places[s], header, kSegmentHeaderSize);
            Place at{places[s].block, places[s].at + kSegmentHeaderSize};
            for (std::int64_t k = 0; k < counts[s]; ++k, ++next) {
                if (at.at + kPostingSize > kPostingsBlockSize) at = Place{at.block + 1, kBlockLeadSize};
                unsigned char bytes[kPostingSize];
                putBE(bytes, static_cast<std::uint32_t>(list[next] >> 32), 4);
                putBE(bytes + 4, static_cast<std::uint32_t>(list[next]), 4);
                written &= ifp.put(at, bytes, kPostingSize);
                at.at += kPostingSize;
            }
        }
        if (end.block > INT32_MAX) {
            *error = "the postings file would grow beyond what a block number addresses";
            removeTemporary();
            return false;
        }
        (term.size() <= static_cast<std::size_t>(kShortKeyWidth) ? shortEntries : longEntries)
            .push_back({term, places.front()});
    }
    if (!ifp.finish() || !written) {
        *error = "cannot write " + temporary[5];
        removeTemporary();
        return false;
    }

    unsigned char control[kControlFileSize];
    if (!writeTree(1, options_.shortOrder, shortEntries, temporary[1], temporary[2], control, error) ||
        !writeTree(2, options_.longOrder, longEntries, temporary[3], temporary[4], control + kControlRecordSize, error)) {
        removeTemporary();
        return false;
    }
    SequentialFile cnt;
    if (!cnt.create(temporary[0]) || !cnt.append(control, sizeof control) || !cnt.finish()) {
        *error = "cannot write " + temporary[0];
        removeTemporary();
        return false;
    }

    // The swap: the .cnt file last, under the exclusive lock of the old one (none on the
    // first build), so that a reader opens either all old files or all new ones.
    std::unique_ptr<ByteRangeLock> lock;
    int oldCnt = openLockedControlFile(path + kExtensions[0], ByteRangeLock::Kind::Exclusive, &lock);
    if (oldCnt < 0 && !findFileIgnoringCase(path + kExtensions[0]).empty()) {
        *error = "cannot open " + path + kExtensions[0] + " for writing to lock it";
        removeTemporary();
        return false;
    }
    bool swapped = true;
    for (int i : {1, 2, 3, 4, 5, 0}) {
        std::string target = findFileIgnoringCase(path + kExtensions[i]);
        if (target.empty()) target = normalizePath(path + kExtensions[i]);
        if (!renameFile(temporary[i], target)) {
            *error = "cannot rename " + temporary[i] + " to " + target;
            swapped = false;
            break;
        }
    }
    // The renames last once the directory is on disk; the files were synced before.
    if (swapped && !syncDirectoryOf(path + kExtensions[0])) {
        *error = "cannot sync the directory of " + path;
        swapped = false;
    }
    lock.reset();
    closeDescriptor(oldCnt);
    if (!swapped) removeTemporary();
    return swapped;
}

}  // namespace vesko
