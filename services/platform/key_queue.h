#pragma once

// A fixed queue of key presses, oldest first; a key pushed while it is full is dropped.

#include <array>
#include <cstddef>

#include "platform/key_press.h"

namespace pinwheel {

template <std::size_t Capacity>
class KeyQueue {
  public:
    static constexpr std::size_t capacity = Capacity;

    // Answers false, and keeps nothing, when the queue is full.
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
    bool empty() const { return count_ == 0; }
    void clear() { first_ = count_ = 0; }

  private:
    std::array<KeyPress, Capacity> keys_{};
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};

}  // namespace pinwheel
