/*
 * Numbers strings in the order they are first given, without repeats. number() appends a new text
 * to one buffer, records where it ends, and puts hash and number into a power-of-two table found
 * by linear probing.
 */
#include "string_numbers.h"

#include <algorithm>
#include <functional>

namespace vesko {

std::uint32_t StringNumbers::hash(std::string_view text) {
    const std::size_t h = std::hash<std::string_view>()(text);
    // Folds the upper bits of the library hash into the 32 bits that a slot stores.
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

std::size_t StringNumbers::slotOf(std::string_view text, std::uint32_t h) const {
    const std::size_t mask = slots_.size() - 1;
    // The loop always ends, because the table is kept at most half full, so an empty slot is
    // always reached.
    for (std::size_t at = h & mask;; at = (at + 1) & mask) {
        const std::uint64_t slot = slots_[at];
        if (slot == 0) return at;
        // The stored hash is compared first, so that texts are compared only on a hash match.
        if (static_cast<std::uint32_t>(slot >> 32) == h && this->text(static_cast<std::uint32_t>(slot) - 1) == text)
            return at;
    }
}

void StringNumbers::grow(std::size_t slots) {
    std::vector<std::uint64_t> old = std::move(slots_);
    slots_.assign(slots, 0);
    const std::size_t mask = slots - 1;
    for (std::uint64_t slot : old) {
        if (slot == 0) continue;
        // Entries are placed again from their stored hash, without hashing their text anew; slots
        // must be a power of two for the mask.
        std::size_t at = static_cast<std::uint32_t>(slot >> 32) & mask;
        while (slots_[at] != 0) at = (at + 1) & mask;
        slots_[at] = slot;
    }
}

void StringNumbers::reserve(std::size_t count, std::size_t bytes) {
    texts_.reserve(bytes);
    starts_.reserve(count + 1);
    std::size_t slots = 1024;
    while (slots < 2 * count) slots *= 2;
    if (slots > slots_.size()) grow(slots);
}

std::uint32_t StringNumbers::number(std::string_view text, bool* added) {
    // The table grows before the probe. At size 511 with 1024 slots, 1024 is not above 1024, so it
    // does not grow; at size 512 it doubles to 2048.
    if (2 * (size() + 1) > slots_.size()) grow(std::max<std::size_t>(1024, 2 * slots_.size()));
    const std::uint32_t h = hash(text);
    std::uint64_t& slot = slots_[slotOf(text, h)];
    if (added) *added = slot == 0;
    if (slot != 0) return static_cast<std::uint32_t>(slot) - 1;
    const auto n = static_cast<std::uint32_t>(size());
    texts_.append(text);
    starts_.push_back(texts_.size());
    // The number is stored plus 1, so that number 0 never looks like an empty slot.
    slot = static_cast<std::uint64_t>(h) << 32 | (n + 1);
    return n;
}

std::uint32_t StringNumbers::find(std::string_view text) const {
    // Before the first number() or reserve() the table has no slots to probe.
    if (slots_.empty()) return kNone;
    const std::uint64_t slot = slots_[slotOf(text, hash(text))];
    return slot == 0 ? kNone : static_cast<std::uint32_t>(slot) - 1;
}

}  // namespace vesko
