// Layout of the inverted file: the control file, the two key trees and the postings
// file. The reader (term_reader.cpp), the builder (inverted_file_builder.cpp) and the
// tests' hand-laid fixtures all take their offsets from here.
//
// Six files, named by appending the extension to the database path:
//   .cnt  two 26-byte control records: the short-term tree's at 0, the long-term tree's at 26
//   .n01  nodes of the short-term tree      .l01  leaves of the short-term tree
//   .n02  nodes of the long-term tree       .l02  leaves of the long-term tree
//   .ifp  postings
// Integers in the control, node, leaf and segment records are little-endian and signed;
// the numbers inside a posting are stored most significant byte first.
//
// Control record (26 bytes):
//   offset width  field
//   0      2      tree number, 1 or 2          (written by the builder, not read)
//   2      2      order: nodes and leaves have room for 2 x order entries
//   4      4      number of nodes              (written by the builder, not read)
//   8      4      number of leaves             (written by the builder, not read)
//   12     4      root: > 0 node number, < 0 minus a leaf number, 0 empty tree
//   16     2      levels of nodes above the leaves (written by the builder, not read)
//   18     8      (zero)
//
// K is the key width: 10 in the short-term tree, 30 in the long-term tree. A key is the
// term padded with blanks to K bytes; keys ascend in unsigned byte order within a node,
// within a leaf and from a leaf to the next. Nodes and leaves are numbered from 1; record
// n of a node or leaf file begins at (n - 1) x its size.
//
// Node (8 + 2 x order x (K + 4) bytes, at most 512):
//   0      4      node number                  (written by the builder, not read)
//   4      2      entries in use
//   6      2      (zero)
//   8      ...    entries: key (K bytes), pointer (4): > 0 node number, < 0 minus a leaf
//                 number. An entry's key is no greater than any key reachable through it.
//
// Leaf (12 + 2 x order x (K + 8) bytes):
//   0      4      leaf number                  (written by the builder, not read)
//   4      2      entries in use
//   6      2      (zero)
//   8      4      next leaf in key order, 0 for the last
//   12     ...    entries: key (K bytes), block (4), position (4) of the term's first
//                 postings segment
//
// Postings file: 512-byte blocks numbered from 1. The first 4 bytes of a block are not
// read (the builder writes the block number); the rest are 127 words of 4 bytes, and a
// place (block, position) is the word at byte 4 + 4 x position, position 0 to 126.
// A term's postings form a chain of segments, each a header and its postings:
//   Segment header (20 bytes):
//   0      4      block of the next segment    (0 when there is none)
//   4      4      position of the next segment
//   8      4      total postings of the term   (read from the first segment only)
//   12     4      postings in this segment
//   16     4      room of this segment         (not read)
//   Posting (8 bytes, most significant byte first):
//   0      3      MFN (unsigned)
//   3      2      tag (unsigned)
//   5      1      occurrence (unsigned)
//   6      2      word number (unsigned)
// Postings follow the header without gaps; one never straddles two blocks: with fewer
// than 8 bytes left in a block the next posting begins at byte 4 of the next block. A
// header and its segment's first posting lie in the same block.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "mst_layout.h"  // getI16, getI32, putI16, putI32

namespace vesko::inverted {

constexpr int kControlRecordSize = 26;
constexpr int kControlFileSize = 2 * kControlRecordSize;
constexpr int kControlTreeNumber = 0;
constexpr int kControlOrder = 2;
constexpr int kControlNodeCount = 4;
constexpr int kControlLeafCount = 8;
constexpr int kControlRoot = 12;
constexpr int kControlLevels = 16;

constexpr int kShortKeyWidth = 10;
constexpr int kLongKeyWidth = 30;
constexpr int kMaxTermLength = kLongKeyWidth;

constexpr int kNodeNumber = 0;
constexpr int kNodeUsed = 4;
constexpr int kNodeHeaderSize = 8;
constexpr int kNodePointerWidth = 4;
constexpr int kMaxNodeSize = 512;

constexpr int kLeafNumber = 0;
constexpr int kLeafUsed = 4;
constexpr int kLeafNext = 8;
constexpr int kLeafHeaderSize = 12;
constexpr int kLeafBlockOffset = 0;     // within an entry's 8 bytes after the key
constexpr int kLeafPositionOffset = 4;

// The largest orders whose nodes fit 512 bytes: 8 + 28 x 18 = 512 and 8 + 68 x 7 = 484.
constexpr int kMaxShortOrder = 18;
constexpr int kMaxLongOrder = 7;

constexpr int kPostingsBlockSize = 512;
constexpr int kBlockLeadSize = 4;
constexpr int kWordsPerBlock = 127;
constexpr int kSegmentHeaderSize = 20;
constexpr int kSegmentNextBlock = 0;
constexpr int kSegmentNextPosition = 4;
constexpr int kSegmentTotal = 8;
constexpr int kSegmentCount = 12;
constexpr int kSegmentRoom = 16;
constexpr int kPostingSize = 8;

// The largest values a posting can hold.
constexpr std::int64_t kMaxPostingMfn = 0xFFFFFF;
constexpr std::int64_t kMaxPostingTag = 0xFFFF;
constexpr std::int64_t kMaxPostingOccurrence = 0xFF;
constexpr std::int64_t kMaxPostingWord = 0xFFFF;

constexpr int keyWidth(int tree) { return tree == 1 ? kShortKeyWidth : kLongKeyWidth; }
constexpr int nodeEntrySize(int tree) { return keyWidth(tree) + kNodePointerWidth; }
constexpr int leafEntrySize(int tree) { return keyWidth(tree) + 8; }
constexpr int nodeSize(int tree, int order) { return kNodeHeaderSize + 2 * order * nodeEntrySize(tree); }
constexpr int leafSize(int tree, int order) { return kLeafHeaderSize + 2 * order * leafEntrySize(tree); }
constexpr int maxOrder(int tree) { return tree == 1 ? kMaxShortOrder : kMaxLongOrder; }

static_assert(nodeSize(1, kMaxShortOrder) <= kMaxNodeSize && nodeSize(1, kMaxShortOrder + 1) > kMaxNodeSize);
static_assert(nodeSize(2, kMaxLongOrder) <= kMaxNodeSize && nodeSize(2, kMaxLongOrder + 1) > kMaxNodeSize);
static_assert(kBlockLeadSize + 4 * kWordsPerBlock == kPostingsBlockSize);

// The byte where the word (block, position) begins; block from 1, position 0 to 126.
constexpr std::int64_t placeOffset(std::int64_t block, std::int64_t position) {
    return (block - 1) * kPostingsBlockSize + kBlockLeadSize + 4 * position;
}

// Big-endian numbers of a posting.
inline std::uint32_t getBE(const unsigned char* p, int width) {
    std::uint32_t v = 0;
    for (int i = 0; i < width; ++i) v = (v << 8) | p[i];
    return v;
}
inline void putBE(unsigned char* p, std::uint32_t v, int width) {
    for (int i = width - 1; i >= 0; --i, v >>= 8) p[i] = static_cast<unsigned char>(v);
}

// Eight bytes as one number, the first the most significant: byte strings compare in
// unsigned byte order as these numbers do.
inline std::uint64_t getBE64(const unsigned char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v;
}

// Orders two terms as the dictionary does: as keys padded with blanks to 30 bytes.
inline bool paddedLess(std::string_view a, std::string_view b) {
    const std::size_t width = static_cast<std::size_t>(kLongKeyWidth);
    a = a.substr(0, std::min(a.size(), width));
    b = b.substr(0, std::min(b.size(), width));
    const std::size_t common = std::min(a.size(), b.size());
    if (int order = std::memcmp(a.data(), b.data(), common); order != 0) return order < 0;
    // Equal so far: the longer one's next byte other than a blank against the blank that
    // pads the shorter one.
    for (std::size_t i = common; i < a.size(); ++i)
        if (a[i] != ' ') return static_cast<unsigned char>(a[i]) < ' ';
    for (std::size_t i = common; i < b.size(); ++i)
        if (b[i] != ' ') return ' ' < static_cast<unsigned char>(b[i]);
    return false;
}

}  // namespace vesko::inverted
