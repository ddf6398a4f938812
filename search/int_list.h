// TIntList: a growable list of 32-bit integers. A search result is kept as one, its MFNs
// in ascending order. The list grows by a fixed step of items, and what it reports as its
// capacity follows that step exactly; the memory behind it may be larger, so that adding
// a million MFNs one by one does not copy the list a thousand times, and it is taken only
// when the first item comes (a search line's field list is mostly empty).
#pragma once

#include <cstdint>
#include <vector>

namespace veskoudc {

class TIntList {
public:
    static constexpr std::int32_t kStep = 1000;

    // An empty list with room for kStep items.
    TIntList();

    // Appends value: 0, or -1 when the store could not grow (the list is unchanged). When
    // the list is full the store first grows by the step.
    std::int32_t Add(std::int32_t value) {
        if (static_cast<std::size_t>(count_) >= items_.size()) return addGrowing(value);
        items_[static_cast<std::size_t>(count_++)] = value;  // inline: a result is made MFN by MFN
        return 0;
    }
    // The item at index, or -1 when index < 0 or index >= Count().
    std::int32_t Get(std::int32_t index) const;
    // Resizes the store to n items when n >= Count() and n differs from the capacity.
    void SetCapacity(std::int32_t n);
    // n < 0 does nothing. Otherwise the capacity becomes n when n exceeds it, the items
    // from the old count up to n are set to 0, and the count becomes n.
    void SetCount(std::int32_t n);
    // SetCount(0), then SetCapacity(0): the list is empty and holds no store.
    void Clear();

    std::int32_t Count() const { return count_; }
    std::int32_t Capacity() const { return capacity_; }
    std::int32_t Step() const { return step_; }
    // The items in use, Count() of them.
    const std::int32_t* Items() const { return items_.data(); }

private:
    bool resizeStore(std::int32_t n);
    std::int32_t addGrowing(std::int32_t value);

    std::vector<std::int32_t> items_;  // capacity_ items, or none before the first is stored
    std::int32_t capacity_ = 0;
    std::int32_t count_ = 0;
    std::int32_t step_ = kStep;
};

}  // namespace veskoudc
