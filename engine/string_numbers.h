// Strings numbered 0, 1, 2, ... in the order first given, each stored once. The texts lie
// one after another in one buffer and are found through an open-addressing table of
// their hashes, so that a million short strings (terms, keys, notations) cost no
// allocation each and are looked up with few cache misses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vesko {

class StringNumbers {
public:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    // The number of text, made when text is new (*added then true).
    std::uint32_t number(std::string_view text, bool* added = nullptr);
    // The number of text, or kNone when it was never given.
    std::uint32_t find(std::string_view text) const;
    std::string_view text(std::uint32_t n) const {
        return std::string_view(texts_).substr(starts_[n], starts_[n + 1] - starts_[n]);
    }
    std::size_t size() const { return starts_.size() - 1; }
    // Room for count strings of bytes bytes in all.
    void reserve(std::size_t count, std::size_t bytes);

private:
    static std::uint32_t hash(std::string_view text);
    // The slot that holds text's number, or the empty slot where it would go.
    std::size_t slotOf(std::string_view text, std::uint32_t hash) const;
    void grow(std::size_t slots);

    // String n is texts_ from starts_[n] to starts_[n + 1].
    std::string texts_;
    std::vector<std::size_t> starts_{0};
    // A slot holds a string's hash in its upper half and its number + 1 in the lower; 0
    // marks an empty slot. At most half the slots are in use.
    std::vector<std::uint64_t> slots_;
};

}  // namespace vesko
