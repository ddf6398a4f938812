// Finding terms, walking the dictionary and reading postings (layouts in
// inverted_layout.h). Every number read from the files is checked before it is used as
// an offset, a size or a count: a damaged file gives a negative code, never a read
// outside a buffer and never an endless walk.
#include "term_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "codepage.h"
#include "inverted_file_lock.h"
#include "inverted_layout.h"
#include "message.h"
#include "mst_layout.h"
#include "shared_file.h"

namespace vesko {

using namespace inverted;

namespace {

constexpr int kShort = 1;
constexpr int kLong = 2;
// A tree whose nodes hold two entries or more has fewer than 32 levels above 2^31
// leaves; a deeper descent follows node pointers that loop.
constexpr int kMaxDepth = 40;
// The postings read-ahead window, in blocks; a segment header alone brings a few blocks,
// a term's postings as many as they fill.
constexpr std::int64_t kWindowBlocks = 128;
constexpr std::int64_t kHeaderReadBlocks = 8;
// A seek reads a little ahead of each place it looks at: the next candidates often lie near.
constexpr std::int64_t kSeekReadBlocks = 4;
constexpr std::int64_t kPostingsPerBlock = (kPostingsBlockSize - kBlockLeadSize) / kPostingSize;  // 63
// The highest position where a segment header (20 bytes) still fits in its block.
constexpr std::int64_t kMaxSegmentPosition = (kPostingsBlockSize - kBlockLeadSize - kSegmentHeaderSize) / 4;

const char* const kOpenCaptions[6] = {
    "Ошибка при открытии файла .CNT", "Ошибка при открытии файла .N01", "Ошибка при открытии файла .L01",
    "Ошибка при открытии файла .N02", "Ошибка при открытии файла .L02", "Ошибка при открытии файла .IFP",
};
const char* const kExtensions[6] = {".cnt", ".n01", ".l01", ".n02", ".l02", ".ifp"};

void showDictionaryError() {
    showMessage(win1251FromUtf8Literal("Ошибка").c_str(), win1251FromUtf8Literal("Ошибка в файле словаря").c_str());
}

// Compares a key of width a with one of width b as if both were padded with blanks to 30.
int comparePadded(const unsigned char* a, int widthA, const unsigned char* b, int widthB) {
    for (int i = 0; i < kLongKeyWidth; ++i) {
        unsigned char x = i < widthA ? a[i] : ' ';
        unsigned char y = i < widthB ? b[i] : ' ';
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// The keys of a tree compare in unsigned byte order, as the numbers do that their bytes
// make read eight at a time, most significant first. A key of width 10 is read as the
// words at 0 and 2, one of width 30 as those at 0, 8, 16 and 22: each overlaps the one
// before it, whose common bytes are equal by the time it decides.
template <int Width>
struct KeyWords {
    static constexpr int kCount = Width == kShortKeyWidth ? 2 : 4;
    static constexpr int kAt[4] = {0, Width == kShortKeyWidth ? 2 : 8, 16, 22};
    std::uint64_t word[kCount];

    explicit KeyWords(const unsigned char* key) {
        for (int i = 0; i < kCount; ++i) word[i] = getBE64(key + kAt[i]);
    }
    bool below(const KeyWords& other) const {
        bool result = false;
        for (int i = kCount - 1; i >= 0; --i)
            result = (word[i] < other.word[i]) | ((word[i] == other.word[i]) & result);
        return result;
    }
};

// The index from 0 of the first of the n keys that lie stride bytes apart from first
// that is not below key, or n when there is none. Looked for from the first key on: no
// key's place waits for the one before (as the steps of a halving do), so the lines that
// hold them are read at once, and the branches go the same way from key to key up to
// the last. Keys out of order give some index from 0 to n.
template <int Width>
int firstNotBelow(const unsigned char* first, int stride, int n, const unsigned char* key) {
    const KeyWords<Width> sought(key);
    int k = 0;
    for (; k < n; ++k) {
        const unsigned char* entry = first + static_cast<std::ptrdiff_t>(k) * stride;
        // Most keys of a node or leaf differ from the one sought in their first word.
        const std::uint64_t lead = getBE64(entry);
        if (lead != sought.word[0] ? lead > sought.word[0] : !KeyWords<Width>(entry).below(sought)) break;
    }
    return k;
}

// Whether each of the n keys that lie stride bytes apart from first is below the next.
template <int Width>
bool ascending(const unsigned char* first, int stride, int n) {
    if (n <= 1) return true;
    bool ascending = true;
    std::uint64_t previousLead = getBE64(first);
    for (int k = 1; k < n; ++k) {
        const unsigned char* entry = first + static_cast<std::ptrdiff_t>(k) * stride;
        // Most neighbours differ in their first word already.
        const std::uint64_t lead = getBE64(entry);
        if (lead != previousLead)
            ascending &= previousLead < lead;
        else
            ascending &= KeyWords<Width>(entry - stride).below(KeyWords<Width>(entry));
        previousLead = lead;
    }
    return ascending;
}

int firstNotBelow(int width, const unsigned char* first, int stride, int n, const unsigned char* key) {
    return width == kShortKeyWidth ? firstNotBelow<kShortKeyWidth>(first, stride, n, key)
                                   : firstNotBelow<kLongKeyWidth>(first, stride, n, key);
}

bool ascending(int width, const unsigned char* first, int stride, int n) {
    return width == kShortKeyWidth ? ascending<kShortKeyWidth>(first, stride, n) : ascending<kLongKeyWidth>(first, stride, n);
}

bool keyBelow(int width, const unsigned char* a, const unsigned char* b) {
    return width == kShortKeyWidth ? KeyWords<kShortKeyWidth>(a).below(KeyWords<kShortKeyWidth>(b))
                                   : KeyWords<kLongKeyWidth>(a).below(KeyWords<kLongKeyWidth>(b));
}

}  // namespace

// What the code needs to know of one tree, taken from the handle.
struct TermReader::Tree {
    int number;  // kShort or kLong
    int width;   // key width K
    int order;
    int nodeSize, leafSize;
    int nodeFile, leafFile;
    std::int32_t root;
    unsigned char* leaf;
    std::int16_t* cursor;

    int leafEntrySize() const { return width + 8; }
    int used() const { return getI16(leaf + kLeafUsed); }
    const unsigned char* entry(int index) const {
        return leaf + kLeafHeaderSize + static_cast<std::ptrdiff_t>(index - 1) * leafEntrySize();
    }
};

TermReader::TermReader(const TermReaderOptions& options) : options_(options) {
    h_.cnt_file = h_.n01_file = h_.l01_file = h_.n02_file = h_.l02_file = h_.ifp_file = -1;
    h_.reader = this;
}

TermReader::~TermReader() {
    for (int fd : {h_.cnt_file, h_.n01_file, h_.l01_file, h_.n02_file, h_.l02_file, h_.ifp_file}) closeDescriptor(fd);
    std::free(h_.buffer);
}

std::unique_ptr<TermReader> TermReader::open(const std::string& path, const TermReaderOptions& options,
                                             int* result) {
    std::unique_ptr<TermReader> reader(new TermReader(options));
    TermHandle& h = reader->h_;
    int* files[6] = {&h.cnt_file, &h.n01_file, &h.l01_file, &h.n02_file, &h.l02_file, &h.ifp_file};
    auto refuse = [&](int code) {
        *result = code;
        if (!options.quiet) {
            if (code == kOpenDamagedControl)
                showDictionaryError();
            else
                showMessage(win1251FromUtf8Literal(kOpenCaptions[-code - 1]).c_str(),
                            normalizePath(path + kExtensions[-code - 1]).c_str());
        }
        return nullptr;  // the reader's destructor closes what was opened
    };

    // A file mapped already (see MappedFile) is taken as it is, without a descriptor; the
    // others are opened, and mapped when they can be.
    std::shared_ptr<const MappedFile>* mapped[6] = {nullptr, &reader->nodes_[0], &reader->leaves_[0],
                                                    &reader->nodes_[1], &reader->leaves_[1], &reader->postings_};
    std::unique_ptr<ByteRangeLock> lock;
    h.cnt_file = openLockedControlFile(path + kExtensions[0], ByteRangeLock::Kind::Shared, &lock);
    if (h.cnt_file < 0) return refuse(kOpenFailedCnt);
    for (int i = 1; i < 6; ++i) {
        if (options.mapFiles && (*mapped[i] = MappedFile::kept(normalizePath(path + kExtensions[i])))) continue;
        *files[i] = openShared(path + kExtensions[i], FileAccess::Read);
        if (*files[i] < 0) return refuse(-(i + 1));
        if (options.mapFiles) *mapped[i] = MappedFile::of(path + kExtensions[i], *files[i]);
    }
    unsigned char control[kControlFileSize];
    bool readControl = readExact(h.cnt_file, control, sizeof control, 0);
    lock.reset();  // all six are open: a rebuild may swap them now
    if (!readControl) return refuse(kOpenDamagedControl);
    std::memcpy(h.control[0], control, kControlRecordSize);
    std::memcpy(h.control[1], control + kControlRecordSize, kControlRecordSize);
    int order1 = getI16(h.control[0] + kControlOrder), order2 = getI16(h.control[1] + kControlOrder);
    if (order1 < 1 || order1 > kMaxShortOrder || order2 < 1 || order2 > kMaxLongOrder)
        return refuse(kOpenDamagedControl);

    h.control_size = kControlRecordSize;
    h.short_node_size = static_cast<std::int16_t>(nodeSize(kShort, order1));
    h.short_leaf_size = static_cast<std::int16_t>(leafSize(kShort, order1));
    h.long_node_size = static_cast<std::int16_t>(nodeSize(kLong, order2));
    h.long_leaf_size = static_cast<std::int16_t>(leafSize(kLong, order2));
    h.block_size = kPostingsBlockSize;
    h.buffer = static_cast<unsigned char*>(
        std::calloc(1, static_cast<std::size_t>(kPostingsBlockSize + h.short_leaf_size + h.long_leaf_size)));
    if (!h.buffer) return refuse(kOpenDamagedControl);
    h.short_leaf = h.buffer + kPostingsBlockSize;
    h.long_leaf = h.short_leaf + h.short_leaf_size;
    h.posting_count = -1;
    h.current_tree = 0;
    storeShortName(h.database_name, path.c_str());
    // The mapping is read-only; nothing writes through the window or the handle's posting.
    if (reader->postings_) {
        reader->postingsFileBytes_ = reader->postings_->size();
        reader->window_ = const_cast<unsigned char*>(reader->postings_->data());
        reader->windowBlock_ = 1;
        reader->windowBytes_ = reader->postingsFileBytes_;
    } else {
        struct stat postings;
        if (::fstat(h.ifp_file, &postings) != 0) return refuse(-6);
        reader->postingsFileBytes_ = postings.st_size;
        reader->readAhead_ = std::make_unique<unsigned char[]>(kWindowBlocks * kPostingsBlockSize);
        reader->window_ = reader->readAhead_.get();
    }
    *result = 0;
    return reader;
}

TermReader::Tree TermReader::tree(int number) {
    bool isShort = number == kShort;
    const unsigned char* control = h_.control[isShort ? 0 : 1];
    return Tree{number,
                keyWidth(number),
                getI16(control + kControlOrder),
                isShort ? h_.short_node_size : h_.long_node_size,
                isShort ? h_.short_leaf_size : h_.long_leaf_size,
                isShort ? h_.n01_file : h_.n02_file,
                isShort ? h_.l01_file : h_.l02_file,
                getI32(control + kControlRoot),
                isShort ? h_.short_leaf : h_.long_leaf,
                isShort ? &h_.short_cursor : &h_.long_cursor};
}

const unsigned char* TermReader::cursorEntry(int number) const {
    bool isShort = number == kShort;
    const unsigned char* leaf = isShort ? h_.short_leaf : h_.long_leaf;
    int cursor = isShort ? h_.short_cursor : h_.long_cursor;
    return leaf + kLeafHeaderSize + static_cast<std::ptrdiff_t>(cursor - 1) * leafEntrySize(number);
}

const unsigned char* TermReader::cursorKey(int number) const { return cursorEntry(number); }

// Reads leaf number leaf of the tree into its buffer and checks its header: entries in
// use within the leaf's room and all read, an empty leaf only at the chain's end. Its
// keys are checked by checkLeafOrder.
std::int32_t TermReader::readLeaf(const Tree& t, std::int64_t leaf) {
    if (leaf < 1) return VESKO_LEAF_SEEK_ERROR;
    const std::int64_t offset = (leaf - 1) * t.leafSize;
    const std::size_t size = static_cast<std::size_t>(t.leafSize);
    const MappedFile* leaves = leaves_[t.number - 1].get();
    const std::int64_t got = leaves ? leaves->copy(t.leaf, size, offset) : readAt(t.leafFile, t.leaf, size, offset);
    if (got < kLeafHeaderSize) return VESKO_LEAF_READ_ERROR;
    int used = t.used();
    if (used < 0 || used > 2 * t.order || got < kLeafHeaderSize + static_cast<std::int64_t>(used) * t.leafEntrySize())
        return VESKO_LEAF_READ_ERROR;
    std::int32_t next = getI32(t.leaf + kLeafNext);
    if (next < 0 || (used == 0 && next != 0)) return VESKO_LEAF_READ_ERROR;
    return 0;
}

// Checks the keys of the leaf read: ascending, and above previousLastKey (the last key of
// the leaf before it in the chain) when there is one.
std::int32_t TermReader::checkLeafOrder(const Tree& t, const unsigned char* previousLastKey) {
    const int used = t.used();
    if (!ascending(t.width, t.entry(1), t.leafEntrySize(), used)) return VESKO_LEAF_READ_ERROR;
    if (previousLastKey && used > 0 && !keyBelow(t.width, previousLastKey, t.entry(1)))
        return VESKO_LEAF_READ_ERROR;
    return 0;
}

// Descends the tree to the first key not below key30 (cut to the tree's width) and puts
// the tree's cursor on it, or to 0 when there is none. Returns 0 when that key equals
// the one sought, 1 otherwise, or a negative code.
std::int32_t TermReader::descend(const Tree& t, const unsigned char* key30) {
    const std::size_t width = static_cast<std::size_t>(t.width);
    const int nodeEntry = nodeEntrySize(t.number);
    *t.cursor = 0;
    if (t.root == 0) return 1;
    std::int64_t pointer = t.root;
    for (int depth = 1; pointer > 0; ++depth) {
        if (depth > kMaxDepth) return VESKO_NODE_READ_ERROR;
        const unsigned char* node;
        std::int64_t got;
        const std::int64_t offset = (pointer - 1) * t.nodeSize;
        if (const MappedFile* nodes = nodes_[t.number - 1].get()) {
            node = nodes->data() + std::min(offset, nodes->size());
            got = std::clamp<std::int64_t>(nodes->size() - offset, 0, t.nodeSize);
        } else {
            node = h_.buffer;
            got = readAt(t.nodeFile, h_.buffer, static_cast<std::size_t>(t.nodeSize), offset);
        }
        if (got < kNodeHeaderSize) return VESKO_NODE_READ_ERROR;
        int used = getI16(node + kNodeUsed);
        if (used < 1 || used > 2 * t.order || got < kNodeHeaderSize + static_cast<std::int64_t>(used) * nodeEntry)
            return VESKO_NODE_READ_ERROR;
        auto entry = [&](int i) { return node + kNodeHeaderSize + (i - 1) * nodeEntry; };
        // The last entry whose key is below the key sought, or the first entry: the one
        // before the first from 2 on whose key is not below it.
        const int i = 1 + firstNotBelow(t.width, entry(2), nodeEntry, used - 1, key30);
        pointer = getI32(entry(i) + width);
        if (pointer == 0) return VESKO_NODE_READ_ERROR;
    }
    if (std::int32_t r = readLeaf(t, -pointer); r < 0) return r;
    unsigned char lastKey[kLongKeyWidth];
    const unsigned char* previousLastKey = nullptr;
    for (;;) {
        int used = t.used();
        const int c = 1 + firstNotBelow(t.width, t.entry(1), t.leafEntrySize(), used, key30);
        const bool exact = c <= used && std::memcmp(key30, t.entry(c), width) == 0;
        // A term is mostly found for its postings: the first segment's header, a line far
        // off in the postings file, is on its way while the leaf's order is checked.
        if (exact) {
            const unsigned char* place = t.entry(c) + width;
            if (const unsigned char* header =
                    mappedHeader({getI32(place + kLeafBlockOffset), getI32(place + kLeafPositionOffset)}))
                __builtin_prefetch(header + kSegmentTotal);
        }
        if (std::int32_t r = checkLeafOrder(t, previousLastKey); r < 0) return r;
        if (c <= used) {
            *t.cursor = static_cast<std::int16_t>(c);
            return exact ? 0 : 1;
        }
        std::int32_t next = getI32(t.leaf + kLeafNext);
        if (next == 0) return 1;
        std::memcpy(lastKey, t.entry(used), width);
        previousLastKey = lastKey;
        if (std::int32_t r = readLeaf(t, next); r < 0) return r;
    }
}

// Moves the tree's cursor one entry on, reading the next leaf when the buffered one is
// used up; the cursor becomes 0 at the end of the tree.
std::int32_t TermReader::advance(const Tree& t) {
    if (*t.cursor == 0) return 0;
    int used = t.used();
    if (*t.cursor < used) {
        ++*t.cursor;
        return 0;
    }
    std::int32_t next = getI32(t.leaf + kLeafNext);
    if (next == 0) {
        *t.cursor = 0;
        return 0;
    }
    unsigned char lastKey[kLongKeyWidth];
    std::memcpy(lastKey, t.entry(used), static_cast<std::size_t>(t.width));
    if (std::int32_t r = readLeaf(t, next); r < 0) return r;
    if (std::int32_t r = checkLeafOrder(t, lastKey); r < 0) return r;
    *t.cursor = t.used() > 0 ? 1 : 0;
    return 0;
}

void TermReader::putKey(char* key, int number) const {
    int n = keyWidth(number);
    std::memcpy(key, cursorKey(number), static_cast<std::size_t>(n));
    if (options_.stripTrailingBlanks)
        while (n > 0 && key[n - 1] == ' ') --n;
    key[n] = '\0';
}

std::int32_t TermReader::report(std::int32_t code) const {
    if (!options_.quiet) showDictionaryError();
    return code;
}

std::int32_t TermReader::fail(std::int32_t code, char* key) {
    key[0] = '\0';
    h_.current_tree = 0;
    h_.skip_mark = 0;
    h_.short_cursor = h_.long_cursor = 0;
    return report(code);
}

// The short descent stops on the key's first ten characters when they are a term; with
// more characters after them the key lies above that term, which must be passed over:
// straight away, unless a long term that begins with the same ten characters comes first
// anyway; then the next walking step passes over it (the skip mark).
std::int32_t TermReader::passShortTermBelow(const unsigned char* sought) {
    if (h_.short_cursor == 0 || comparePadded(cursorKey(kShort), kShortKeyWidth, sought, kLongKeyWidth) >= 0) return 0;
    if (h_.long_cursor && std::memcmp(cursorKey(kLong), cursorKey(kShort), kShortKeyWidth) == 0) {
        h_.skip_mark = 1;
        return 0;
    }
    return advance(tree(kShort));
}

std::int32_t TermReader::find(char* key) {
    forgetPostings();
    placed_ = false;
    h_.current_tree = 0;
    h_.skip_mark = 0;
    pendingTree_ = 0;
    std::size_t n = std::strlen(key);
    if (options_.upperCaseKey) upperDos(key, n);
    unsigned char sought[kLongKeyWidth];
    std::memset(sought, ' ', sizeof sought);
    int length = static_cast<int>(std::min<std::size_t>(n, kLongKeyWidth));
    std::memcpy(sought, key, static_cast<std::size_t>(length));
    while (length > 0 && sought[length - 1] == ' ') --length;

    // The key is sought first in the tree of its length. When it is there, the other
    // tree's cursor is only needed by the walk: its descent waits for isisnxtterm.
    const int own = length <= kShortKeyWidth ? kShort : kLong, other = kShort + kLong - own;
    std::int32_t r = descend(tree(own), sought);
    if (r == 0) {
        h_.current_tree = static_cast<std::uint8_t>(own);
        pendingTree_ = other;
        std::memcpy(pendingKey_, sought, sizeof sought);
        putKey(key, own);
        return 0;
    }
    if (r >= 0) r = descend(tree(other), sought);
    if (r >= 0) r = passShortTermBelow(sought);
    if (r < 0) return fail(r, key);

    bool haveShort = h_.short_cursor != 0 && !h_.skip_mark, haveLong = h_.long_cursor != 0;
    if (!haveShort && !haveLong) {
        key[0] = '\0';
        return 1;
    }
    // The smaller of the two candidates in byte order is the term found.
    int current = !haveLong    ? kShort
                  : !haveShort ? kLong
                  : comparePadded(cursorKey(kShort), kShortKeyWidth, cursorKey(kLong), kLongKeyWidth) < 0 ? kShort
                                                                                                            : kLong;
    h_.current_tree = static_cast<std::uint8_t>(current);
    bool exact = comparePadded(cursorKey(current), keyWidth(current), sought, kLongKeyWidth) == 0;
    putKey(key, current);
    return exact ? 0 : 1;
}

std::int32_t TermReader::next(char* key) {
    forgetPostings();
    if (placed_) {
        placed_ = false;
        h_.current_tree = 0;
    }
    if (h_.current_tree == 0) {
        key[0] = '\0';
        return 0;
    }
    std::int32_t r = 0;
    if (pendingTree_) {  // the descent that the find left to the walk
        r = descend(tree(pendingTree_), pendingKey_);
        pendingTree_ = 0;
        if (r >= 0) r = passShortTermBelow(pendingKey_);
        if (r < 0) return fail(r, key);
    }
    if (h_.skip_mark) {
        h_.skip_mark = 0;
        r = advance(tree(kShort));
    }
    if (r >= 0) r = advance(tree(h_.current_tree));
    if (r < 0) return fail(r, key);

    // Merge: a long term comes before a short term unless its first ten characters are
    // greater, so long terms that begin with a short term come just before it.
    int current;
    if (h_.short_cursor == 0 && h_.long_cursor == 0) {
        h_.current_tree = 0;
        key[0] = '\0';
        return 0;
    } else if (h_.long_cursor == 0) {
        current = kShort;
    } else if (h_.short_cursor == 0) {
        current = kLong;
    } else {
        current = std::memcmp(cursorKey(kLong), cursorKey(kShort), kShortKeyWidth) > 0 ? kShort : kLong;
    }
    h_.current_tree = static_cast<std::uint8_t>(current);
    putKey(key, current);
    return 0;
}

void TermReader::forgetPostings() {
    h_.posting_count = -1;
    h_.posting_number = 0;
    h_.posting = nullptr;
    h_.posting_end = nullptr;
    fastNext_ = fastEnd_ = nullptr;
}

// Makes bytes [at, at + n) of the postings block `block` present in the window, reading
// from that block on (blocks blocks, at most the window's size) when they are not.
bool TermReader::inWindow(std::int64_t block, std::int64_t at, std::int64_t n, std::int64_t blocks) {
    auto present = [&] {
        return block >= windowBlock_ && (block - windowBlock_) * kPostingsBlockSize + at + n <= windowBytes_;
    };
    if (postings_) {  // the whole file is the window
        h_.posting_end = window_ + windowBytes_;
        return present();
    }
    if (present()) return true;
    std::int64_t size = std::clamp<std::int64_t>(blocks, 1, kWindowBlocks) * kPostingsBlockSize;
    std::int64_t got = readAt(h_.ifp_file, window_, static_cast<std::size_t>(size), (block - 1) * kPostingsBlockSize);
    windowBlock_ = block;
    windowBytes_ = std::max<std::int64_t>(got, 0);
    h_.posting_end = window_ + windowBytes_;
    return present();
}

// How many postings the .ifp holds from byte at of block on: the rest of that block,
// then 63 in each later block, none cut by the file's end. The one check of every
// count of postings read from the file, before it bounds a read or an allocation.
std::int64_t TermReader::postingRoom(std::int64_t block, std::int64_t at) const {
    const std::int64_t start = (block - 1) * kPostingsBlockSize;
    if (block < 1 || start + at >= postingsFileBytes_) return 0;
    const std::int64_t inBlock = std::min<std::int64_t>(kPostingsBlockSize, postingsFileBytes_ - start);
    std::int64_t room = std::max<std::int64_t>(0, (inBlock - at) / kPostingSize);
    const std::int64_t after = postingsFileBytes_ - start - kPostingsBlockSize;
    if (after > 0) {
        room += after / kPostingsBlockSize * kPostingsPerBlock;
        room += std::max<std::int64_t>(0, (after % kPostingsBlockSize - kBlockLeadSize) / kPostingSize);
    }
    return room;
}

// Reads the segment header at (block, position) into the handle; its postings follow it.
std::int32_t TermReader::readSegment(std::int64_t block, std::int64_t position) {
    if (block < 1 || position < 0 || position > kMaxSegmentPosition) return VESKO_LEAF_SEEK_ERROR;
    const std::int64_t at = kBlockLeadSize + 4 * position;
    if (!inWindow(block, at, kSegmentHeaderSize, kHeaderReadBlocks)) return VESKO_LEAF_READ_ERROR;
    const unsigned char* header = window_ + (block - windowBlock_) * kPostingsBlockSize + at;
    const std::int32_t count = getI32(header + kSegmentCount);
    if (count < 0 || count > postingRoom(block, at + kSegmentHeaderSize)) return VESKO_LEAF_READ_ERROR;
    std::memcpy(h_.segment, header, kSegmentHeaderSize);
    segmentLeft_ = count;
    segmentCount_ = count;
    segmentLastMfn_ = -1;
    fastNext_ = fastEnd_ = nullptr;
    nextBlock_ = block;
    nextAt_ = at + kSegmentHeaderSize;
    segmentBlock_ = nextBlock_;
    segmentAt_ = nextAt_;
    return 0;
}

TermReader::PostingsPlace TermReader::postingsPlace() const {
    if (placed_) return place_;
    if (h_.current_tree == 0) return {};
    const unsigned char* place = cursorEntry(h_.current_tree) + keyWidth(h_.current_tree);
    return {getI32(place + kLeafBlockOffset), getI32(place + kLeafPositionOffset)};
}

std::int32_t TermReader::readPostingsAt(const PostingsPlace& place) {
    forgetPostings();
    placed_ = true;
    place_ = place;
    if (h_.current_tree == 0) h_.current_tree = kShort;  // a term stands: the one placed
    return postingCount();
}

std::int32_t TermReader::readFirstSegment() {
    const PostingsPlace place = postingsPlace();
    const std::int64_t block = place.block, position = place.position;
    if (std::int32_t r = readSegment(block, position); r < 0) return r;
    // No term has more postings than the whole file holds.
    std::int32_t total = getI32(h_.segment + kSegmentTotal);
    if (total < 0 || total > postingRoom(1, kBlockLeadSize)) return VESKO_LEAF_READ_ERROR;
    h_.posting_count = total;
    h_.posting_number = 0;
    h_.posting = nullptr;
    savedBlock_ = block;
    savedPosition_ = position;
    chainPower_ = 1;
    chainSteps_ = 0;
    return 0;
}

// Brent's cycle detection over the places of the segment chain: true when the chain
// comes back to a place it has been at.
bool TermReader::chainLoops(std::int64_t block, std::int64_t position) {
    if (block == savedBlock_ && position == savedPosition_) return true;
    if (++chainSteps_ == chainPower_) {
        savedBlock_ = block;
        savedPosition_ = position;
        chainPower_ *= 2;
        chainSteps_ = 0;
    }
    return false;
}

std::int32_t TermReader::postingCount() {
    if (h_.current_tree == 0) return -1;
    if (h_.posting_count == -1) {
        if (std::int32_t r = readFirstSegment(); r < 0) {
            report(r);
            forgetPostings();
            return -1;
        }
    }
    return h_.posting_count;
}

// The inline path hands back: what it served came from this segment and block.
void TermReader::takeOverFastPath() {
    if (!fastNext_) return;
    const std::int32_t served = h_.posting_number - numberAtSlow_;
    segmentLeft_ -= served;
    nextAt_ += static_cast<std::int64_t>(served) * kPostingSize;
    fastNext_ = fastEnd_ = nullptr;
}

// Everything but the common case (the next posting in the same block, within the
// window and the segment), which nextPosting() serves inline.
std::int32_t TermReader::nextPostingSlow() {
    if (h_.current_tree == 0) return -1;
    if (postingCount() < 0) return -1;
    takeOverFastPath();
    if (h_.posting_number >= h_.posting_count) return -1;
    // After damage the term has no posting left to give.
    auto stop = [&](std::int32_t code) {
        h_.posting = nullptr;
        h_.posting_number = h_.posting_count;
        return report(code);
    };
    // A used-up segment: on to the next one that holds postings.
    while (segmentLeft_ == 0) {
        std::int64_t block = getI32(h_.segment + kSegmentNextBlock);
        std::int64_t position = getI32(h_.segment + kSegmentNextPosition);
        if (block == 0 || chainLoops(block, position)) return stop(VESKO_LEAF_READ_ERROR);
        if (std::int32_t r = readSegment(block, position); r < 0) return stop(r);
    }
    // A posting never straddles blocks: with fewer than 8 bytes left it begins in the next.
    if (nextAt_ + kPostingSize > kPostingsBlockSize) {
        ++nextBlock_;
        nextAt_ = kBlockLeadSize;
    }
    // Read ahead as far as this segment's postings reach (63 to a block).
    std::int64_t wanted = std::min<std::int64_t>(segmentLeft_, h_.posting_count - h_.posting_number);
    if (!inWindow(nextBlock_, nextAt_, kPostingSize, wanted / kPostingsPerBlock + 2)) return stop(VESKO_LEAF_READ_ERROR);
    const std::int64_t blockOffset = (nextBlock_ - windowBlock_) * kPostingsBlockSize;
    unsigned char* block = window_ + blockOffset;
    h_.posting = block + nextAt_;
    nextAt_ += kPostingSize;
    ++h_.posting_number;
    --segmentLeft_;
    // Hand over to the inline path the postings that follow in this block and the window,
    // within this segment and the term's total.
    const std::int64_t limit = std::min<std::int64_t>(kPostingsBlockSize, windowBytes_ - blockOffset);
    const std::int64_t more = std::min({segmentLeft_, static_cast<std::int64_t>(h_.posting_count - h_.posting_number),
                                        std::max<std::int64_t>(0, (limit - nextAt_) / kPostingSize)});
    fastNext_ = block + nextAt_;
    fastEnd_ = fastNext_ + more * kPostingSize;
    numberAtSlow_ = h_.posting_number;
    return 0;
}

// The place of the posting k places after the one that begins at (block, at), within one
// segment: in that one's block while it has room, then 63 to a block. inFirst: how many
// postings that block holds from it on.
void TermReader::placeFrom(std::int64_t fromBlock, std::int64_t fromAt, std::int64_t k, std::int64_t* block,
                           std::int64_t* at, std::int64_t* inFirst) {
    *block = fromBlock;
    *at = fromAt;
    if (*at + kPostingSize > kPostingsBlockSize) {
        ++*block;
        *at = kBlockLeadSize;
    }
    *inFirst = (kPostingsBlockSize - *at) / kPostingSize;
    if (k < *inFirst) {
        *at += k * kPostingSize;
    } else {
        k -= *inFirst;
        *block += 1 + k / kPostingsPerBlock;
        *at = kBlockLeadSize + (k % kPostingsPerBlock) * kPostingSize;
    }
}

// The place of the posting k places after the next one to be read, within the current
// segment (k < segmentLeft_).
void TermReader::placeAhead(std::int64_t k, std::int64_t* block, std::int64_t* at, std::int64_t* inFirst) const {
    placeFrom(nextBlock_, nextAt_, k, block, at, inFirst);
}

// With the postings mapped (the window is the whole file): posting i of the current
// segment, counted from its first (i below the count the segment was read with, which
// readSegment checked against the file's size).
const unsigned char* TermReader::mappedInSegment(std::int64_t i) const {
    std::int64_t block, at, inFirst;
    placeFrom(segmentBlock_, segmentAt_, i, &block, &at, &inFirst);
    return window_ + (block - windowBlock_) * kPostingsBlockSize + at;
}

// The posting k places ahead (see placeAhead), read with a few blocks around it when the
// window does not hold it; null when its block cannot be read.
const unsigned char* TermReader::postingAhead(std::int64_t k) {
    std::int64_t block, at, inFirst;
    placeAhead(k, &block, &at, &inFirst);
    const bool present =
        block >= windowBlock_ && (block - windowBlock_) * kPostingsBlockSize + at + kPostingSize <= windowBytes_;
    if (!present) {
        // A block or two before it as well (never before the segment's next posting).
        const std::int64_t first = block - std::min<std::int64_t>(k / kPostingsPerBlock, kSeekReadBlocks / 2);
        if (!inWindow(first, 0, (block - first) * kPostingsBlockSize + at + kPostingSize, kSeekReadBlocks)) return nullptr;
    }
    return window_ + (block - windowBlock_) * kPostingsBlockSize + at;
}

// The postings ahead, from k on, that the window holds (whole blocks of it): [*from, *to],
// empty when *to < *from.
void TermReader::windowAhead(std::int64_t k, std::int64_t* from, std::int64_t* to) const {
    std::int64_t block, at, inFirst;
    placeAhead(0, &block, &at, &inFirst);
    auto firstOf = [&](std::int64_t b) { return b == block ? 0 : inFirst + (b - block - 1) * kPostingsPerBlock; };
    const std::int64_t lastBlock = windowBlock_ + windowBytes_ / kPostingsBlockSize - 1;
    *from = std::max(k, firstOf(std::max(windowBlock_, block)));
    *to = lastBlock < block ? -1 : firstOf(lastBlock + 1) - 1;
}

// Guesses by interpolation in a mapped segment before a seek goes on by halving (see
// seekPosting): evenly spread postings take a few.
constexpr int kInterpolatedLooks = 8;

namespace {

// A seek in a mapped segment: the first posting with an MFN of mfn or more lies in
// (low, high], and lowMfn, highMfn are the MFNs at low and high. Each look is
// interpolated from them, landing closer every time, and only postings spread so unevenly
// that this takes more than kInterpolatedLooks go on by halving. The looks depend on the
// segment and mfn alone, so that prefetchSeeks() can make them ahead of the seek.
struct Narrowing {
    std::int64_t low, high, lowMfn, highMfn;
    int looks = 0;

    bool done() const { return high - low <= 1; }
    std::int64_t nextLook(std::int32_t mfn) const {
        if (looks < kInterpolatedLooks && highMfn > lowMfn)
            return std::clamp(low + 1 + (mfn - lowMfn - 1) * (high - low) / (highMfn - lowMfn), low + 1, high - 1);
        return low + (high - low) / 2;
    }
    void take(std::int64_t at, std::int32_t atMfn, std::int32_t mfn) {
        if (atMfn < mfn) {
            low = at;
            lowMfn = atMfn;
        } else {
            high = at;
            highMfn = atMfn;
        }
        ++looks;
    }
};

}  // namespace

// With the postings mapped and segmentLastMfn_ read: where the first posting of the
// current segment with an MFN of mfn or more lies, counted from the segment's first, among
// its first end postings (the last of which has an MFN of mfn or more).
std::int64_t TermReader::firstInSegment(std::int32_t mfn, std::int64_t end) const {
    const std::int32_t firstMfn = mfnOf(mappedInSegment(0));
    if (firstMfn >= mfn) return 0;
    Narrowing n{0, end - 1, firstMfn, segmentLastMfn_};
    while (!n.done()) {
        const std::int64_t at = n.nextLook(mfn);
        n.take(at, mfnOf(mappedInSegment(at)), mfn);
    }
    return n.high;
}

void TermReader::prefetchSeeks(const std::int32_t* mfns, std::size_t n) {
    if (!postings_ || n == 0 || postingCount() <= 0) return;
    takeOverFastPath();
    const std::int64_t left = std::min<std::int64_t>(segmentLeft_, h_.posting_count - h_.posting_number);
    if (left <= 0 || !readSegmentLastMfn(left)) return;
    const std::int64_t end = segmentCount_ - segmentLeft_ + left;
    const std::int32_t firstMfn = mfnOf(mappedInSegment(0));
    // The seeks of a batch step together: each step asks for the places of all of them
    // before it reads any, so that their waits for memory overlap.
    constexpr std::size_t kBatch = 16;
    for (std::size_t from = 0; from < n; from += kBatch) {
        Narrowing seeks[kBatch]{};
        std::int32_t sought[kBatch]{};
        std::int64_t looking[kBatch]{};
        std::size_t count = 0;
        for (std::size_t i = from; i < std::min(n, from + kBatch); ++i) {
            if (mfns[i] <= firstMfn || mfns[i] > segmentLastMfn_) continue;  // found without a look, or beyond
            sought[count] = mfns[i];
            seeks[count++] = Narrowing{0, end - 1, firstMfn, segmentLastMfn_};
        }
        for (bool any = count > 0; any;) {
            any = false;
            for (std::size_t j = 0; j < count; ++j) {
                if (seeks[j].done()) continue;
                looking[j] = seeks[j].nextLook(sought[j]);
                __builtin_prefetch(mappedInSegment(looking[j]));
                any = true;
            }
            for (std::size_t j = 0; j < count; ++j)
                if (!seeks[j].done()) seeks[j].take(looking[j], mfnOf(mappedInSegment(looking[j])), sought[j]);
        }
    }
}

const unsigned char* TermReader::mappedHeader(const PostingsPlace& place) const {
    if (!postings_ || place.block < 1 || place.position < 0 || place.position > kMaxSegmentPosition) return nullptr;
    const std::int64_t at = (place.block - windowBlock_) * kPostingsBlockSize + kBlockLeadSize + 4 * place.position;
    return at + kSegmentHeaderSize <= windowBytes_ ? window_ + at : nullptr;
}

void TermReader::prefetchTerms(const PostingsPlace* places, std::size_t n) const {
    if (!postings_) return;
    for (std::size_t i = 0; i < n; ++i)
        if (const unsigned char* header = mappedHeader(places[i])) __builtin_prefetch(header);
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char* header = mappedHeader(places[i]);
        if (!header) continue;
        const std::int64_t count = getI32(header + kSegmentCount);
        if (count <= 0) continue;
        std::int64_t block, at, inFirst;
        placeFrom(places[i].block, kBlockLeadSize + 4 * places[i].position + kSegmentHeaderSize, count - 1, &block, &at,
                  &inFirst);
        const std::int64_t last = (block - windowBlock_) * kPostingsBlockSize + at;
        if (last + kPostingSize <= windowBytes_) __builtin_prefetch(window_ + last);
    }
}

// The segment's last MFN, read once per segment (left: the postings of the segment still
// to be read); false when its block cannot be read.
bool TermReader::readSegmentLastMfn(std::int64_t left) {
    if (segmentLastMfn_ >= 0) return true;
    const unsigned char* last = postingAhead(left - 1);
    if (!last) return false;
    segmentLastMfn_ = mfnOf(last);
    return true;
}

// With the postings read with system calls: the first k of the next left postings with an
// MFN of mfn or more (the last of them has one), -1 when a block cannot be read. It lies
// in (low, high], and a look reads a window of blocks: when a guess leaves more than half
// the range the next step halves, every posting in the window narrows the range too, and
// once the window holds the boundary the rest is found in memory.
std::int64_t TermReader::firstAheadByReading(std::int32_t mfn, std::int64_t left) {
    std::int64_t low = -1, high = left - 1;
    std::int64_t lowMfn = h_.posting ? posting(1) : 0, highMfn = segmentLastMfn_;
    bool interpolate = true;
    while (high - low > 1) {
        std::int64_t middle = low + (high - low) / 2;
        if (interpolate && highMfn > lowMfn)
            middle = std::clamp(low + 1 + (mfn - lowMfn - 1) * (high - low) / (highMfn - lowMfn), low + 1, high - 1);
        const std::int64_t before = high - low;
        if (!postingAhead(middle)) return -1;
        std::int64_t a, b;
        windowAhead(low + 1, &a, &b);
        a = std::min(a, middle);
        b = std::max(std::min(b, high - 1), middle);
        const std::int32_t mfnA = mfnOf(postingAhead(a)), mfnB = mfnOf(postingAhead(b));
        if (mfnB < mfn) {
            low = b;
            lowMfn = mfnB;
        } else if (mfnA >= mfn) {
            high = a;
            highMfn = mfnA;
        } else {
            low = a;
            high = b;
            while (high - low > 1) {
                const std::int64_t m = low + (high - low) / 2;
                (mfnOf(postingAhead(m)) >= mfn ? high : low) = m;
            }
        }
        interpolate = !interpolate || 2 * (high - low) <= before;
    }
    return high;
}

std::int32_t TermReader::seekPosting(std::int32_t mfn) {
    if (postingCount() < 0) return -1;
    if (h_.posting_number > 0 && h_.posting && posting(1) >= mfn) return 0;
    takeOverFastPath();
    auto stop = [&](std::int32_t code) {
        h_.posting = nullptr;
        h_.posting_number = h_.posting_count;
        return report(code);
    };
    while (h_.posting_number < h_.posting_count) {
        if (segmentLeft_ == 0) {  // on to the next segment, as nextPosting() goes
            std::int64_t block = getI32(h_.segment + kSegmentNextBlock);
            std::int64_t position = getI32(h_.segment + kSegmentNextPosition);
            if (block == 0 || chainLoops(block, position)) return stop(VESKO_LEAF_READ_ERROR);
            if (std::int32_t r = readSegment(block, position); r < 0) return stop(r);
            continue;
        }
        // The postings still to be read in this segment: [0, left) from the next one. The
        // segment's last MFN is read once per segment.
        const std::int64_t left = std::min<std::int64_t>(segmentLeft_, h_.posting_count - h_.posting_number);
        if (!readSegmentLastMfn(left)) return stop(VESKO_LEAF_READ_ERROR);
        if (segmentLastMfn_ < mfn) {
            // The whole segment lies below: passed over (no posting is current, and none
            // below mfn will be again).
            h_.posting = nullptr;
            h_.posting_number += static_cast<std::int32_t>(left);
            segmentLeft_ -= left;
            continue;
        }
        // The first k with an MFN of mfn or more, past those read already (the current
        // posting is below mfn).
        const std::int64_t passed = segmentCount_ - segmentLeft_;
        const std::int64_t high = postings_ ? std::max<std::int64_t>(firstInSegment(mfn, passed + left) - passed, 0)
                                            : firstAheadByReading(mfn, left);
        if (high < 0) return stop(VESKO_LEAF_READ_ERROR);
        // Pass over the postings before it and read it as nextPosting() would.
        std::int64_t inFirst;
        placeAhead(high, &nextBlock_, &nextAt_, &inFirst);
        segmentLeft_ -= high;
        h_.posting_number += static_cast<std::int32_t>(high);
        return nextPostingSlow();
    }
    return -1;
}

}  // namespace vesko
