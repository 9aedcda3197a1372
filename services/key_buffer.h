#pragma once

// The keys pressed and not yet read, oldest first. It holds 15; a key pressed while it is full
// is dropped.

#include <array>
#include <cstddef>

#include "platform/platform.h"

namespace pinwheel {

class KeyBuffer {
public:
    static constexpr std::size_t capacity = 15;

    // Answers false, and keeps nothing, when the buffer is full.
    bool push(KeyPress key) {
        if (count_ == capacity) {
            return false;
        }
        keys_[(first_ + count_) % capacity] = key;
        ++count_;
        return true;
    }

    bool pop(KeyPress& key) {
        if (count_ == 0) {
            return false;
        }
        key = keys_[first_];
        first_ = (first_ + 1) % capacity;
        --count_;
        return true;
    }

    std::size_t size() const { return count_; }
    void clear() { first_ = count_ = 0; }

private:
    std::array<KeyPress, capacity> keys_{};
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};

}  // namespace pinwheel
