// checked_array.hpp -- a game table whose every access is tested against its bounds.
//
// An index outside the table raises error 9 ("Subscript out of range") and the access then
// uses the table's first element, so the game goes on with a defined value.
#pragma once

#include <algorithm>
#include <cstdint>
#include <new>
#include <source_location>
#include <vector>

#include "errors.hpp"

namespace platform {

template <class T>
class CheckedArray {
   public:
    CheckedArray() = default;
    CheckedArray(std::int32_t low, std::int32_t high) { dimension(low, high); }

    // Gives the table indices low to high, every element zero (no element when high < low).
    // Memory that cannot be had is the critical error "Out of memory".
    void dimension(std::int32_t low, std::int32_t high) {
        low_ = low;
        std::int64_t count = std::max<std::int64_t>(std::int64_t{high} - low + 1, 0);
        try {
            elements_.assign(static_cast<std::size_t>(count), T{});
        } catch (const std::bad_alloc&) {
            critical_error(1, "Out of memory");
        }
    }

    // A table without elements has no first one: the access then reaches a zero spare.
    T& operator()(std::int32_t index,
                  std::source_location where = std::source_location::current()) {
        std::size_t at = checked(index, where);
        if (elements_.empty()) return spare_ = T{};
        return elements_[at];
    }
    const T& operator()(std::int32_t index,
                        std::source_location where = std::source_location::current()) const {
        std::size_t at = checked(index, where);
        return elements_.empty() ? spare_ : elements_[at];
    }

    std::int32_t low() const { return low_; }
    std::int32_t high() const {
        return static_cast<std::int32_t>(low_ + static_cast<std::int64_t>(elements_.size()) - 1);
    }
    bool contains(std::int32_t index) const {
        return index >= low_ && std::int64_t{index} - low_ < static_cast<std::int64_t>(size());
    }
    std::size_t size() const { return elements_.size(); }
    T* data() { return elements_.data(); }
    const T* data() const { return elements_.data(); }

   private:
    std::size_t checked(std::int32_t index, std::source_location where) const {
        if (!contains(index)) {
            raise_error(kSubscriptOutOfRange, where);
            return 0;
        }
        return static_cast<std::size_t>(std::int64_t{index} - low_);
    }

    std::int32_t low_ = 0;
    std::vector<T> elements_;
    T spare_{};  // stays zero for the const access; the other one clears it each time
};

}  // namespace platform
