#include "search/bit_list.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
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
    step_ = (step / 8 + 1) * 8;
    capacity_ = step_;
}

TBitList::~TBitList() { giveStore(std::move(bits_)); }

int TBitList::testFew(std::int32_t i) const {
    if (inOrder_) return std::binary_search(few_.begin(), few_.end(), i) ? 1 : 0;
    return std::find(few_.begin(), few_.end(), i) != few_.end() ? 1 : 0;
}

// At most kFewBits places: sorted in place, which takes no memory (a worker puts its list
// in order as it ends, where nothing may throw).
void TBitList::PutInOrder() {
    if (inOrder_) return;
    std::sort(few_.begin(), few_.end());
    few_.erase(std::unique(few_.begin(), few_.end()), few_.end());
    inOrder_ = true;
}

std::int64_t TBitList::Count() const {
    if (!HasStore()) {
        if (inOrder_) return static_cast<std::int64_t>(few_.size());
        std::vector<std::int32_t> places = few_;
        std::sort(places.begin(), places.end());
        return std::unique(places.begin(), places.end()) - places.begin();
    }
    std::int64_t n = 0;
    const std::int32_t bytes = ByteCount();
    std::int32_t k = 0;
    for (; k + 8 <= bytes; k += 8) {
        std::uint64_t word;
        std::memcpy(&word, bits_.data() + k, 8);
        if (word != 0) n += std::popcount(word);  // most words of a rare result are 0
    }
    for (; k < bytes; ++k) n += std::popcount(bits_[static_cast<std::size_t>(k)]);
    return n;
}

void TBitList::makeStore() {
    if (HasStore()) return;
    const std::size_t bytes = static_cast<std::size_t>(capacity_ / 8);
    bits_ = takeStore(bytes);
    bits_.assign(bytes, 0);
    storeBits_ = capacity_;
    for (std::int32_t i : few_) bits_[static_cast<std::size_t>(i) >> 3] |= static_cast<std::uint8_t>(0x80u >> (i & 7));
    few_.clear();
    inOrder_ = true;
}

void TBitList::takePlaces(std::vector<std::int32_t>&& places) {
    giveStore(std::move(bits_));
    bits_ = {};
    storeBits_ = 0;
    few_ = std::move(places);
    inOrder_ = true;
    if (few_.size() > kFewBits) makeStore();
}

// A bit beyond the store, or a list without one.
void TBitList::setBitOutside(std::int32_t i, bool value) {
    if (i < 0 || i == INT32_MAX) return;  // a size of i + 1 must fit in 32 bits
    if (i >= size_) SetSize(i + 1);
    if (HasStore()) return SetBit(i, value);
    if (value) {
        // A record's postings in several fields come one after another: its place once.
        if (!few_.empty() && i == few_.back()) return;
        if (!few_.empty() && i < few_.back()) inOrder_ = false;
        few_.push_back(i);
        if (few_.size() > kFewBits) makeStore();
    } else {
        PutInOrder();
        const auto at = std::lower_bound(few_.begin(), few_.end(), i);
        if (at != few_.end() && *at == i) few_.erase(at);
    }
}

void TBitList::Reserve(std::int32_t i) {
    if (i < 0 || i == INT32_MAX) return;
    if (i >= capacity_) capacity_ = static_cast<std::int64_t>(step_) * ((i + 1) / step_ + 1);
    if (HasStore())
        growStore();
    else
        makeStore();
}

// The store grows to the capacity. Every bit from the size on is clear already, so the
// store keeps all it has; it grows geometrically behind the capacity that the step sets.
void TBitList::growStore() {
    const std::size_t bytes = static_cast<std::size_t>(capacity_ / 8);
    if (bytes > bits_.capacity()) {  // a larger store, from the spares when one fits
        std::vector<std::uint8_t> larger = takeStore(std::max(bytes, 2 * bits_.capacity()));
        larger.assign(bits_.begin(), bits_.end());
        giveStore(std::move(bits_));
        bits_.swap(larger);
    }
    bits_.resize(bytes, 0);
    storeBits_ = capacity_;
}

void TBitList::SetSize(std::int32_t n) {
    if (n < 0) return;
    if (!HasStore()) {
        if (n > capacity_) {
            capacity_ = static_cast<std::int64_t>(step_) * (n / step_ + 1);
        } else if (n < size_) {
            PutInOrder();
            few_.erase(std::lower_bound(few_.begin(), few_.end(), n), few_.end());
        }
        size_ = n;
        return;
    }
    if (n > capacity_) {
        capacity_ = static_cast<std::int64_t>(step_) * (n / step_ + 1);
        growStore();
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
    if (other.HasStore()) {
        std::memcpy(Bytes(), other.bits_.data(), static_cast<std::size_t>(ByteCount()));
    } else if (HasStore()) {
        std::memset(bits_.data(), 0, static_cast<std::size_t>(ByteCount()));
        for (std::int32_t i : other.few_) SetBit(i, true);
    } else {
        few_ = other.few_;
        inOrder_ = other.inOrder_;
    }
}

void TBitList::Swap(TBitList& other) noexcept {
    bits_.swap(other.bits_);
    few_.swap(other.few_);
    std::swap(storeBits_, other.storeBits_);
    std::swap(inOrder_, other.inOrder_);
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
    if (!b.HasStore()) {
        for (std::int32_t i : b.few_) a.SetBit(i, true);
        return;
    }
    std::uint8_t* x = a.Bytes();
    const std::uint8_t* y = b.bits_.data();
    for (std::int32_t k = 0, n = a.ByteCount(); k < n; ++k) x[k] |= y[k];
}

void BitsAnd(TBitList& a, TBitList& b) {
    if (b.Size() < a.Size())
        a.SetSize(b.Size());
    else if (a.Size() < b.Size())
        b.SetSize(a.Size());
    else
        a.SetSize(a.Size());
    // With places on either side: the places of the one that has them that the other holds.
    if (!a.HasStore() || !b.HasStore()) {
        const TBitList& few = a.HasStore() ? b : a;
        const TBitList& other = a.HasStore() ? a : b;
        std::vector<std::int32_t> kept;
        for (std::int32_t i : few.few_)
            if (other.Test(i)) kept.push_back(i);
        std::sort(kept.begin(), kept.end());
        kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
        a.takePlaces(std::move(kept));
        return;
    }
    std::uint8_t* x = a.bits_.data();
    const std::uint8_t* y = b.bits_.data();
    for (std::int32_t k = 0, n = a.ByteCount(); k < n; ++k) x[k] &= y[k];
}

void BitsAndNot(TBitList& a, TBitList& b) {
    b.SetSize(a.Size());
    if (!b.HasStore()) {
        for (std::int32_t i : b.few_) a.SetBit(i, false);
        return;
    }
    if (!a.HasStore()) {
        std::vector<std::int32_t> kept;
        for (std::int32_t i : a.few_)
            if (!b.Test(i)) kept.push_back(i);
        a.few_.swap(kept);
        return;
    }
    std::uint8_t* x = a.bits_.data();
    const std::uint8_t* y = b.bits_.data();
    for (std::int32_t k = 0, n = a.ByteCount(); k < n; ++k) x[k] &= static_cast<std::uint8_t>(~y[k]);
}

// Eight bytes at a time, as one word whose most significant bit is the lowest MFN: zero
// words (a small result in a large list is mostly zero) are passed over with one look, and
// the store keeps every bit above the size clear.
void BitsToMfns(const TBitList& bits, TIntList& ints) {
    ints.Clear();
    if (!bits.HasStore()) {
        std::vector<std::int32_t> places = bits.Places();
        if (!bits.InOrder()) {
            std::sort(places.begin(), places.end());
            places.erase(std::unique(places.begin(), places.end()), places.end());
        }
        for (std::int32_t i : places) ints.Add(i + 1);
        return;
    }
    const std::uint8_t* bytes = bits.Store();
    const std::int32_t n = bits.ByteCount();
    auto add = [&](std::int32_t k, std::uint64_t word) {
        if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
        for (; word != 0; word &= ~(std::uint64_t{1} << (63 - std::countl_zero(word))))
            ints.Add(8 * k + std::countl_zero(word) + 1);
    };
    std::int32_t k = 0;
    for (; k + 8 <= n; k += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + k, 8);
        if (word != 0) add(k, word);
    }
    if (k < n) {  // the last few bytes
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + k, static_cast<std::size_t>(n - k));
        add(k, word);
    }
}

void MfnsToBits(const TIntList& ints, TBitList& bits) {
    bits.SetSize(0);
    for (std::int32_t i = 0, n = ints.Count(); i < n; ++i) {
        const std::int32_t mfn = ints.Get(i);
        if (mfn >= 1) bits.SetBit(mfn - 1, true);
    }
}

std::vector<std::int32_t> BitsMfnPage(const TBitList& bits, std::int32_t first, std::int32_t count) {
    std::vector<std::int32_t> mfns;
    if (first < 0 || count <= 0) return mfns;
    if (!bits.HasStore()) {
        std::vector<std::int32_t> places = bits.Places();
        if (!bits.InOrder()) {
            std::sort(places.begin(), places.end());
            places.erase(std::unique(places.begin(), places.end()), places.end());
        }
        for (std::size_t i = static_cast<std::size_t>(first); i < places.size() && static_cast<std::int32_t>(mfns.size()) < count; ++i)
            mfns.push_back(places[i] + 1);
        return mfns;
    }
    const std::uint8_t* bytes = bits.Store();
    const std::int32_t n = bits.ByteCount();
    // The bytes eight at a time: the 64-bit word at byte k, zeros past the end.
    auto wordAt = [&](std::int32_t k) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + k, static_cast<std::size_t>(std::min(8, n - k)));
        return word;
    };
    std::int32_t k = 0;
    // Whole words of bits before the page are counted, not listed.
    for (std::uint64_t word; k < n; k += 8) {
        if ((word = wordAt(k)) == 0) continue;
        const std::int32_t inWord = std::popcount(word);
        if (first < inWord) break;
        first -= inWord;
    }
    for (; k < n && static_cast<std::int32_t>(mfns.size()) < count; k += 8) {
        if (wordAt(k) == 0) continue;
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
