#include "search/int_list.h"

#include <new>
#include <stdexcept>

namespace veskoudc {

TIntList::TIntList() : capacity_(kStep) {}

// The vector keeps exactly n items in use; its own growth is geometric, so that growing by
// the step again and again costs no more than appending.
bool TIntList::resizeStore(std::int32_t n) {
    try {
        items_.resize(static_cast<std::size_t>(n));
        if (n == 0) items_.shrink_to_fit();
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    capacity_ = n;
    return true;
}

// A full list: the store first grows by the step; a list of no items yet takes its store.
std::int32_t TIntList::addGrowing(std::int32_t value) {
    if (count_ == capacity_) {
        const std::int64_t grown = static_cast<std::int64_t>(capacity_) + step_;
        if (grown > INT32_MAX || !resizeStore(static_cast<std::int32_t>(grown))) return -1;
    } else if (!resizeStore(capacity_)) {
        return -1;
    }
    items_[static_cast<std::size_t>(count_++)] = value;
    return 0;
}

std::int32_t TIntList::Get(std::int32_t index) const {
    if (index < 0 || index >= count_) return -1;
    return items_[static_cast<std::size_t>(index)];
}

void TIntList::SetCapacity(std::int32_t n) {
    if (n >= count_ && n != capacity_) resizeStore(n);
}

void TIntList::SetCount(std::int32_t n) {
    if (n < 0) return;
    if (n > capacity_ && !resizeStore(n)) return;
    if (static_cast<std::size_t>(n) > items_.size() && !resizeStore(capacity_)) return;
    for (std::int32_t i = count_; i < n; ++i) items_[static_cast<std::size_t>(i)] = 0;
    count_ = n;
}

void TIntList::Clear() {
    SetCount(0);
    SetCapacity(0);
}

}  // namespace veskoudc
