#include "search/bit_list.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace veskoudc {

namespace {

// Stores of lists gone, kept by each thread for its next lists. A list of a large
// database's MFNs takes over a hundred kilobytes; a store taken fresh from the system
// for every search costs a page fault for every page it touches, more than a small
// search itself; one kept is only cleared.
constexpr std::size_t kSpareBytes = std::size_t{4} << 20;  // in all, per thread

struct Spares {
    std::vector<std::vector<std::uint8_t>> stores;
    std::size_t bytes = 0;
    ~Spares() { gone = true; }
    static thread_local bool gone;  // the thread's spares have been destroyed
};
thread_local bool Spares::gone = false;
thread_local Spares spares;

// An empty store that holds at least bytes without growing: the smallest spare that
// does, or a new one.
std::vector<std::uint8_t> takeStore(std::size_t bytes) {
    std::vector<std::uint8_t> store;
    if (!Spares::gone) {
        std::vector<std::vector<std::uint8_t>>& kept = spares.stores;
        auto best = kept.end();
        for (auto it = kept.begin(); it != kept.end(); ++it)
            if (it->capacity() >= bytes && (best == kept.end() || it->capacity() < best->capacity())) best = it;
        if (best != kept.end()) {
            store.swap(*best);
            kept.erase(best);
            spares.bytes -= store.capacity();
            store.clear();
            return store;
        }
    }
    store.reserve(bytes);
    return store;
}

void giveStore(std::vector<std::uint8_t>&& store) {
    if (Spares::gone || store.capacity() == 0 || spares.bytes + store.capacity() > kSpareBytes) return;
    spares.bytes += store.capacity();
    spares.stores.push_back(std::move(store));
}

}  // namespace

TBitList::TBitList(std::int32_t step) {
    if (step <= 0) step = kDefaultStep;
    const std::int32_t bytes = step / 8 + 1;
    step_ = bytes * 8;
    capacity_ = step_;
    bits_ = takeStore(static_cast<std::size_t>(bytes));
    bits_.assign(static_cast<std::size_t>(bytes), 0);
}

TBitList::~TBitList() { giveStore(std::move(bits_)); }

// A bit beyond the store: it grows first.
void TBitList::setBitOutside(std::int32_t i, bool value) {
    if (i < 0 || i == INT32_MAX) return;  // a size of i + 1 must fit in 32 bits
    SetSize(i + 1);
    SetBit(i, value);
}

void TBitList::Reserve(std::int32_t i) {
    if (i < capacity_ || i == INT32_MAX) return;
    // Every bit from the size on is clear already, so the store keeps all it has; the
    // store grows geometrically behind the capacity that the step sets.
    capacity_ = static_cast<std::int64_t>(step_) * ((i + 1) / step_ + 1);
    const std::size_t bytes = static_cast<std::size_t>(capacity_ / 8);
    if (bytes > bits_.capacity()) {  // a larger store, from the spares when one fits
        std::vector<std::uint8_t> larger = takeStore(std::max(bytes, 2 * bits_.capacity()));
        larger.assign(bits_.begin(), bits_.end());
        giveStore(std::move(bits_));
        bits_.swap(larger);
    }
    bits_.resize(bytes, 0);
}

void TBitList::SetSize(std::int32_t n) {
    if (n < 0) return;
    if (n > capacity_) {
        Reserve(n - 1);
    } else if (n < size_) {
        // Clear what is cut away, the rest of n's last byte included.
        const std::size_t keep = static_cast<std::size_t>((static_cast<std::int64_t>(n) + 7) / 8);
        const std::size_t used = static_cast<std::size_t>(ByteCount());
        std::fill(bits_.begin() + static_cast<std::ptrdiff_t>(keep), bits_.begin() + static_cast<std::ptrdiff_t>(used),
                  std::uint8_t{0});
        if (n % 8 != 0) bits_[keep - 1] &= static_cast<std::uint8_t>(0xFF00u >> (n % 8));
    }
    size_ = n;
}

void TBitList::Assign(const TBitList& other) {
    if (&other == this) return;
    SetSize(other.size_);
    std::memcpy(bits_.data(), other.bits_.data(), static_cast<std::size_t>(ByteCount()));
}

void TBitList::Swap(TBitList& other) noexcept {
    bits_.swap(other.bits_);
    std::swap(capacity_, other.capacity_);
    std::swap(size_, other.size_);
    std::swap(step_, other.step_);
}

void BitsOr(TBitList& a, TBitList& b) {
    if (a.Size() == 0) {
        a.Assign(b);
        return;
    }
    if (b.Size() == 0) return;
    if (a.Size() < b.Size())
        a.SetSize(b.Size());
    else if (b.Size() < a.Size())
        b.SetSize(a.Size());
    std::uint8_t* x = a.Bytes();
    const std::uint8_t* y = b.Bytes();
    for (std::int32_t k = 0, n = a.ByteCount(); k < n; ++k) x[k] |= y[k];
}

void BitsAnd(TBitList& a, TBitList& b) {
    if (b.Size() < a.Size())
        a.SetSize(b.Size());
    else if (a.Size() < b.Size())
        b.SetSize(a.Size());
    else
        a.SetSize(a.Size());
    std::uint8_t* x = a.Bytes();
    const std::uint8_t* y = b.Bytes();
    for (std::int32_t k = 0, n = a.ByteCount(); k < n; ++k) x[k] &= y[k];
}

void BitsAndNot(TBitList& a, TBitList& b) {
    b.SetSize(a.Size());
    std::uint8_t* x = a.Bytes();
    const std::uint8_t* y = b.Bytes();
    for (std::int32_t k = 0, n = a.ByteCount(); k < n; ++k) x[k] &= static_cast<std::uint8_t>(~y[k]);
}

// Eight zero bytes at a time are passed over with one look (a small result in a large
// list is mostly zero bytes); the store keeps every bit above the size clear.
void BitsToMfns(const TBitList& bits, TIntList& ints) {
    ints.Clear();
    const std::uint8_t* bytes = bits.Bytes();
    const std::int32_t n = bits.ByteCount();
    for (std::int32_t k = 0; k < n;) {
        if (n - k >= 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + k, sizeof word);
            if (word == 0) {
                k += 8;
                continue;
            }
        }
        for (const std::int32_t end = std::min(k + 8, n); k < end; ++k) {
            for (unsigned byte = bytes[k]; byte != 0;) {
                const int j = std::countl_zero(static_cast<std::uint8_t>(byte));
                ints.Add(8 * k + j + 1);
                byte &= ~(0x80u >> j);
            }
        }
    }
}

void MfnsToBits(const TIntList& ints, TBitList& bits) {
    bits.SetSize(0);
    for (std::int32_t i = 0, n = ints.Count(); i < n; ++i) {
        const std::int32_t mfn = ints.Get(i);
        if (mfn >= 1) bits.SetBit(mfn - 1, true);
    }
}

namespace {

// The bytes of bits eight at a time: the 64-bit word at byte k, zeros past the end.
std::uint64_t wordAt(const std::uint8_t* bytes, std::int32_t k, std::int32_t n) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes + k, static_cast<std::size_t>(std::min(8, n - k)));
    return word;
}

}  // namespace

std::int32_t BitsCount(const TBitList& bits) {
    const std::uint8_t* bytes = bits.Bytes();
    const std::int32_t n = bits.ByteCount();
    std::int32_t count = 0;
    for (std::int32_t k = 0; k < n; k += 8)
        if (const std::uint64_t word = wordAt(bytes, k, n)) count += std::popcount(word);  // most words of a rare result are 0
    return count;
}

std::vector<std::int32_t> BitsMfnPage(const TBitList& bits, std::int32_t first, std::int32_t count) {
    std::vector<std::int32_t> mfns;
    const std::uint8_t* bytes = bits.Bytes();
    const std::int32_t n = bits.ByteCount();
    std::int32_t k = 0;
    // Whole words of bits before the page are counted, not listed.
    for (std::uint64_t word; k < n; k += 8) {
        if ((word = wordAt(bytes, k, n)) == 0) continue;
        const std::int32_t inWord = std::popcount(word);
        if (first < inWord) break;
        first -= inWord;
    }
    for (; k < n && static_cast<std::int32_t>(mfns.size()) < count; k += 8) {
        if (wordAt(bytes, k, n) == 0) continue;
        for (std::int32_t b = k; b < std::min(k + 8, n); ++b) {
            for (unsigned byte = bytes[b]; byte != 0 && static_cast<std::int32_t>(mfns.size()) < count;) {
                const int j = std::countl_zero(static_cast<std::uint8_t>(byte));
                byte &= ~(0x80u >> j);
                if (first > 0)
                    --first;
                else
                    mfns.push_back(8 * b + j + 1);
            }
        }
    }
    return mfns;
}

}  // namespace veskoudc
