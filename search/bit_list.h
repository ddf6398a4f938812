// TBitList: a growable set of bits in which bit k stands for MFN k + 1, and the set
// operations that combine search results.
//
// Bit i lives in byte i / 8, the most significant bit first (mask 0x80 >> i % 8). The list
// grows in steps of bits; a list made for MFNs has as its size the highest MFN whose bit
// was set, as long as it only grew by setting bits. Bits at or above the size are never
// reported, and the store keeps them clear: a list cut shorter and grown again shows no
// bit that was cut away.
//
// A list of few bits set keeps no store: it holds the places of its bits (up to kFewBits
// of them), and takes a store of bytes only when it gets more, or when its bytes are asked
// for. A store spans every bit up to the size, so that a list of a few MFNs of a large
// database would otherwise clear, combine and scan a hundred kilobytes; the places cost
// only what the bits do. Sizes, steps and capacities are the same either way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "search/int_list.h"

namespace veskoudc {

class TBitList {
public:
    static constexpr std::int32_t kDefaultStep = 40000;
    // The most bits a list keeps as places rather than in a store.
    static constexpr std::size_t kFewBits = 512;

    // A list of size 0 whose step is (step / 8 + 1) x 8 bits (a step <= 0 means 40000): one
    // byte more than the step asked for, so 40000 gives 40008, and so is its capacity. No
    // bit is set.
    explicit TBitList(std::int32_t step = kDefaultStep);
    TBitList(const TBitList& other) = default;
    TBitList& operator=(const TBitList& other) = default;
    // The store goes to the thread's spares (see bit_list.cpp).
    ~TBitList();

    // 1 when bit i is set; 0 when it is clear or i < 0 or i >= Size().
    int Test(std::int32_t i) const {
        if (i < 0 || i >= size_) return 0;
        if (storeBits_ == 0) return testFew(i);
        return (bits_[static_cast<std::size_t>(i) >> 3] & (0x80u >> (i & 7))) != 0;
    }
    // i < 0 (or INT32_MAX, whose size would not fit) does nothing; i >= Size() first makes
    // the size i + 1. Inline while the store has room: the search workers set a bit for
    // every posting they read.
    void SetBit(std::int32_t i, bool value) {
        if (i < 0 || i >= storeBits_ || i == INT32_MAX) return setBitOutside(i, value);
        if (i >= size_) size_ = i + 1;  // the store keeps every bit above the size clear
        const std::uint8_t mask = static_cast<std::uint8_t>(0x80u >> (i & 7));
        std::uint8_t& byte = bits_[static_cast<std::size_t>(i) >> 3];
        byte = value ? byte | mask : byte & static_cast<std::uint8_t>(~mask);
    }
    // n > Capacity(): the capacity becomes step x (n / step + 1), the bits kept. n < Size():
    // the bits from n on are cleared. The size becomes n either way (n < 0 does nothing).
    void SetSize(std::int32_t n);
    // Makes the list keep a store that holds bit i (0 <= i < INT32_MAX), its bits and the
    // size unchanged: a caller setting many bits may then write them through Bytes() and
    // raise the size to the highest one with SetBit, without a check for every bit.
    void Reserve(std::int32_t i);
    // SetSize(other.Size()), then the other list's bits.
    void Assign(const TBitList& other);
    // The two lists trade their bits, sizes and steps (nothing is copied).
    void Swap(TBitList& other) noexcept;

    std::int32_t Size() const { return size_; }
    // Bits the store holds; a multiple of 8 (64 bits wide: step x (n / step + 1) may pass
    // what 32 bits hold when n is near the largest MFN).
    std::int64_t Capacity() const { return capacity_; }
    std::int32_t Step() const { return step_; }
    // The bytes that cover the size, ByteCount() of them (a list of places takes a store
    // for them first).
    std::int32_t ByteCount() const { return static_cast<std::int32_t>((static_cast<std::int64_t>(size_) + 7) / 8); }
    std::uint8_t* Bytes() {
        makeStore();
        return bits_.data();
    }
    // Whether the list keeps its bits in a store (else as places); the store, null when not.
    bool HasStore() const { return storeBits_ > 0; }
    const std::uint8_t* Store() const { return HasStore() ? bits_.data() : nullptr; }
    // The bits set, as they were set (a list of places only; empty for one with a store):
    // ascending and without repeats when InOrder().
    const std::vector<std::int32_t>& Places() const { return few_; }
    bool InOrder() const { return inOrder_; }
    // Sorts the places and drops repeats: Test() then looks a place up by halving. Throws
    // nothing.
    void PutInOrder();
    // The bits set.
    std::int64_t Count() const;

private:
    friend void BitsOr(TBitList& a, TBitList& b);
    friend void BitsAnd(TBitList& a, TBitList& b);
    friend void BitsAndNot(TBitList& a, TBitList& b);
    void setBitOutside(std::int32_t i, bool value);
    int testFew(std::int32_t i) const;
    // A list of places takes a store holding its bits.
    void makeStore();
    // A list with a store makes it as large as the capacity.
    void growStore();
    // A list with a store becomes the list of places (ascending).
    void takePlaces(std::vector<std::int32_t>&& places);

    std::vector<std::uint8_t> bits_;  // the store: storeBits_ / 8 bytes
    std::int64_t storeBits_ = 0;      // Capacity() with a store, 0 without one
    std::vector<std::int32_t> few_;   // without a store: the bits set
    bool inOrder_ = true;             // few_ is ascending, without repeats
    std::int64_t capacity_ = 0;
    std::int32_t size_ = 0;
    std::int32_t step_ = 0;
};

// The set operations, all byte by byte over the bytes that cover the sizes.

// a |= b. An empty a becomes a copy of b; an empty b changes nothing; otherwise the smaller
// of the two (which may be b) first grows to the larger size.
void BitsOr(TBitList& a, TBitList& b);
// a &= b. The larger of the two (which may be b) is first cut to the smaller size, so a
// ends with the smaller size.
void BitsAnd(TBitList& a, TBitList& b);
// a &= ~b. b first takes a's size.
void BitsAndNot(TBitList& a, TBitList& b);
// ints becomes the MFNs of the set bits (bit k is MFN k + 1), ascending; zero bytes are
// passed over whole.
void BitsToMfns(const TBitList& bits, TIntList& ints);
// bits becomes the set of the MFNs in ints (items below 1 are passed over).
void MfnsToBits(const TIntList& ints, TBitList& bits);
// The MFNs of at most count set bits, ascending, from the set bit numbered first (from
// 0) on: a page of a result without listing the MFNs before it.
std::vector<std::int32_t> BitsMfnPage(const TBitList& bits, std::int32_t first, std::int32_t count);

}  // namespace veskoudc
