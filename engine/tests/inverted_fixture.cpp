/*
 * Lays out inverted files as in-memory byte strings and writes them to disk, and collects the
 * engine's messages. The control record is 52 bytes, one 26-byte half per tree; node and leaf
 * files grow one fixed-size record per call, and postings go into 512-byte blocks. save() writes
 * all six files at the end. Messages go into one shared vector that a mutex guards; each
 * MessageCatcher clears it and installs the handler, and its destructor removes the handler.
 */
#include "inverted_fixture.h"

#include <fstream>
#include <mutex>

#include "codepage.h"
#include "message.h"

namespace vesko::test {
namespace {

// Writes width bytes, least significant first, first growing the string with zero bytes if it is
// too short; value 0x0102 at width 2 gives 02 01.
void putLE(std::string& s, std::size_t at, std::int64_t value, int width) {
    if (s.size() < at + static_cast<std::size_t>(width)) s.resize(at + static_cast<std::size_t>(width), '\0');
    for (int i = 0; i < width; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string padded(const std::string& key, int width) {
    std::string k = key;
    k.resize(static_cast<std::size_t>(width), ' ');
    return k;
}

int keyWidth(int tree) { return tree == 1 ? 10 : 30; }

// Shared by every MessageCatcher; both catchMessage and messages() take the mutex before touching
// it.
std::mutex caughtMutex;
std::vector<std::pair<std::string, std::string>> caught;

void catchMessage(const char* caption, const char* text) {
    std::lock_guard<std::mutex> guard(caughtMutex);
    caught.emplace_back(win1251ToUtf8(caption), win1251ToUtf8(text));
}

}  // namespace

HandInvertedFile::HandInvertedFile(int shortOrder, int longOrder) : order_{shortOrder, longOrder} {
    cnt_.assign(52, '\0');
    setOrder(1, shortOrder);
    setOrder(2, longOrder);
}

// The root sits at offset 12 of the tree's half, so tree 2's root is at 26 + 12 = 38.
void HandInvertedFile::setRoot(int tree, std::int32_t root) { putLE(cnt_, (tree - 1) * 26 + 12, root, 4); }

void HandInvertedFile::setOrder(int tree, int order) { putLE(cnt_, (tree - 1) * 26 + 2, order, 2); }

int HandInvertedFile::leaf(int tree, std::int32_t next, const std::vector<LeafEntry>& entries, int used) {
    // A leaf is a 12-byte header plus 2 x order entries, each a key and two 4-byte words; short
    // order 3 gives 12 + 6 x 18 = 120 bytes.
    const int width = keyWidth(tree), size = 12 + 2 * order_[tree - 1] * (width + 8);
    std::string& file = leaves_[tree - 1];
    const std::size_t base = file.size();
    file.resize(base + static_cast<std::size_t>(size), '\0');
    // The used count can differ from the number of entries given; slots left unfilled stay zero.
    putLE(file, base + 4, used < 0 ? static_cast<int>(entries.size()) : used, 2);
    putLE(file, base + 8, next, 4);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::size_t at = base + 12 + i * static_cast<std::size_t>(width + 8);
        file.replace(at, static_cast<std::size_t>(width), padded(entries[i].term, width));
        putLE(file, at + static_cast<std::size_t>(width), entries[i].block, 4);
        putLE(file, at + static_cast<std::size_t>(width) + 4, entries[i].position, 4);
    }
    // The 1-based number of the record just appended, so the first leaf is 1.
    return static_cast<int>(file.size() / static_cast<std::size_t>(size));
}

int HandInvertedFile::node(int tree, const std::vector<NodeEntry>& entries, int used) {
    // A node is an 8-byte header plus 2 x order entries, each a key and a 4-byte pointer.
    const int width = keyWidth(tree), size = 8 + 2 * order_[tree - 1] * (width + 4);
    std::string& file = nodes_[tree - 1];
    const std::size_t base = file.size();
    file.resize(base + static_cast<std::size_t>(size), '\0');
    putLE(file, base + 4, used < 0 ? static_cast<int>(entries.size()) : used, 2);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::size_t at = base + 8 + i * static_cast<std::size_t>(width + 4);
        file.replace(at, static_cast<std::size_t>(width), padded(entries[i].key, width));
        putLE(file, at + static_cast<std::size_t>(width), entries[i].pointer, 4);
    }
    return static_cast<int>(file.size() / static_cast<std::size_t>(size));
}

void HandInvertedFile::segment(std::int32_t block, int position, std::int32_t nextBlock, std::int32_t nextPosition,
                               std::int32_t total, std::int32_t count, const std::vector<std::string>& postings) {
    std::string bytes;
    putLE(bytes, 0, nextBlock, 4);
    putLE(bytes, 4, nextPosition, 4);
    putLE(bytes, 8, total, 4);
    putLE(bytes, 12, count, 4);
    // The count is written at both 12 and 16, so the header is 20 bytes.
    putLE(bytes, 16, count, 4);
    for (const std::string& p : postings) bytes += p;
    // Blocks are 1-based; the first 4 bytes of a block are skipped and position counts 4-byte
    // words, so block 1, position 9 lands at byte 40.
    putPostings((block - 1) * 512 + 4 + 4 * position, bytes);
}

void HandInvertedFile::putPostings(std::int64_t offset, const std::string& bytes) {
    std::size_t at = static_cast<std::size_t>(offset);
    if (ifp_.size() < at + bytes.size()) ifp_.resize(at + bytes.size(), '\0');
    ifp_.replace(at, bytes.size(), bytes);
    // Keeps the postings file a whole number of 512-byte blocks.
    if (ifp_.size() % 512) ifp_.resize((ifp_.size() / 512 + 1) * 512, '\0');
}

void HandInvertedFile::save(const std::string& path) const {
    // Every file is written, even when empty, so a tree with no nodes leaves a zero-byte node
    // file.
    std::ofstream(path + ".cnt", std::ios::binary) << cnt_;
    std::ofstream(path + ".n01", std::ios::binary) << nodes_[0];
    std::ofstream(path + ".l01", std::ios::binary) << leaves_[0];
    std::ofstream(path + ".n02", std::ios::binary) << nodes_[1];
    std::ofstream(path + ".l02", std::ios::binary) << leaves_[1];
    std::ofstream(path + ".ifp", std::ios::binary) << ifp_;
}

std::string HandInvertedFile::posting(std::uint32_t mfn, int tag, int occurrence, int word) {
    // Three bytes of mfn, two of tag, one of occurrence and two of word, so an mfn above 16777215
    // loses its high bits.
    const unsigned char bytes[8] = {static_cast<unsigned char>(mfn >> 16), static_cast<unsigned char>(mfn >> 8),
                                    static_cast<unsigned char>(mfn),       static_cast<unsigned char>(tag >> 8),
                                    static_cast<unsigned char>(tag),       static_cast<unsigned char>(occurrence),
                                    static_cast<unsigned char>(word >> 8), static_cast<unsigned char>(word)};
    return std::string(reinterpret_cast<const char*>(bytes), 8);
}

MessageCatcher::MessageCatcher() {
    std::lock_guard<std::mutex> guard(caughtMutex);
    caught.clear();
    setMessageHandler(&catchMessage);
}

MessageCatcher::~MessageCatcher() { setMessageHandler(nullptr); }

std::vector<std::pair<std::string, std::string>> MessageCatcher::messages() const {
    std::lock_guard<std::mutex> guard(caughtMutex);
    return caught;
}

}  // namespace vesko::test
