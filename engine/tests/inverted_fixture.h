// Inverted files laid out byte by byte from the layout tables (offsets written out
// here, not taken from the engine's headers), so that the reader and the builder cannot
// share a mistake; and a catcher of the messages the engine shows.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vesko::test {

struct LeafEntry {
    std::string term;  // padded with blanks to the tree's key width
    std::int32_t block = 1;
    std::int32_t position = 0;
};
struct NodeEntry {
    std::string key;
    std::int32_t pointer;  // > 0 node, < 0 minus a leaf
};

class HandInvertedFile {
public:
    // tree: 1 short terms (keys of 10 bytes), 2 long terms (30 bytes).
    HandInvertedFile(int shortOrder, int longOrder);
    void setRoot(int tree, std::int32_t root);
    void setOrder(int tree, int order);  // the control record's order only
    // Appends a leaf (or node); returns its number. used < 0: the number of entries.
    int leaf(int tree, std::int32_t next, const std::vector<LeafEntry>& entries, int used = -1);
    int node(int tree, const std::vector<NodeEntry>& entries, int used = -1);
    // A segment header at (block, position) and its postings right after it.
    void segment(std::int32_t block, int position, std::int32_t nextBlock, std::int32_t nextPosition,
                 std::int32_t total, std::int32_t count, const std::vector<std::string>& postings);
    void putPostings(std::int64_t offset, const std::string& bytes);
    void truncatePostings(std::int64_t size) { ifp_.resize(static_cast<std::size_t>(size)); }
    void save(const std::string& path) const;

    // The 8 bytes of a posting, most significant byte first.
    static std::string posting(std::uint32_t mfn, int tag, int occurrence, int word);

private:
    int order_[2];
    std::string cnt_, nodes_[2], leaves_[2], ifp_;
};

// Collects what the engine shows through the message handler while it lives.
class MessageCatcher {
public:
    MessageCatcher();
    ~MessageCatcher();
    // Caption and text of each message, converted from code page 1251 to UTF-8.
    std::vector<std::pair<std::string, std::string>> messages() const;
};

}  // namespace vesko::test
