// The Russian word ending normalizer: how many letters of a word are its inflectional
// ending. One algorithm serves both libraries that export it; each library brings its
// variant: the code page of its text, the least length it works on, whether it
// upper-cases first, and the word and tail lists in its code page.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vesko::normalizer {

// Longest word a counted text can hold (its length byte counts the characters).
inline constexpr std::size_t kMaxWordLength = 255;
// Entry lengths of the two lists.
inline constexpr std::size_t kMaxWordEntry = 17;
inline constexpr std::size_t kMinTailEntry = 3;
inline constexpr std::size_t kMaxTailEntry = 10;

// FNV-1a over the bytes from the last to the first, so that the tails of a word can be
// hashed one letter longer at a time.
struct BackwardHash {
    std::uint32_t value = 2166136261u;
    constexpr void prepend(unsigned char byte) { value = (value ^ byte) * 16777619u; }
};
template <typename Byte>
constexpr std::uint32_t backwardHash(const Byte* text, std::size_t length) {
    BackwardHash hash;
    for (std::size_t i = length; i-- > 0;) hash.prepend(static_cast<unsigned char>(text[i]));
    return hash.value;
}

// One bit for each hash value (modulo its size) of a list's entries: a text whose bit is
// clear is not in the list, which spares most look-ups their binary search.
inline constexpr std::size_t kFilterBits = 1 << 14;
using EntryFilter = std::array<std::uint64_t, kFilterBits / 64>;
inline constexpr bool mayHold(const EntryFilter& filter, std::uint32_t hash) {
    std::uint32_t bit = hash % kFilterBits;
    return (filter[bit / 64] >> (bit % 64) & 1) != 0;
}
// entry_at(i) gives entry i as a std::string_view.
template <typename EntryAt>
constexpr EntryFilter filterOf(std::size_t count, EntryAt entry_at) {
    EntryFilter filter{};
    for (std::size_t i = 0; i < count; ++i) {
        auto entry = entry_at(i);
        std::uint32_t bit = backwardHash(entry.data(), entry.size()) % kFilterBits;
        filter[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
    return filter;
}

// Entries sorted ascending by unsigned bytes, each stored zero-padded in `width` bytes
// (the longest entry plus its terminating zero), with the filter of their hashes.
struct SortedList {
    const char* entries;
    std::size_t width;
    std::size_t count;
    const EntryFilter* filter;

    const char* entry(std::size_t index) const { return entries + index * width; }
    // True when the list holds exactly these length bytes (binary search), given the
    // text's backwardHash.
    bool contains(const unsigned char* text, std::size_t length, std::uint32_t hash) const;
    bool contains(const unsigned char* text, std::size_t length) const {
        return contains(text, length, backwardHash(text, length));
    }
};

struct CodePageVariant {
    unsigned char first_letter;               // А; the letters run without gaps to Я
    std::size_t min_length;                   // shorter words are left whole
    unsigned char (*upper_case)(unsigned char);  // applied to the copy first; null: none
    SortedList words;  // whole words that keep more of their ending than the rules leave
    SortedList tails;  // word tails whose words keep the vowel before their ending
};

// libDerivo: code page 866, from 3 letters, taken as it is.
extern const CodePageVariant kCodePage866;
// libvesko32: code page 1251, from 4 letters, upper-cased by the 1251 rules first.
extern const CodePageVariant kCodePage1251;

// The number of characters to cut from the end of a counted text (a length byte, then
// the characters), 0 to 6. Reads only the counted characters; a null word gives 0.
std::int32_t endingCut(const unsigned char* counted_word, const CodePageVariant& variant);

}  // namespace vesko::normalizer
