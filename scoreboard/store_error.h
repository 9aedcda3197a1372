#pragma once

#include <stdexcept>

namespace pinwheel::scoreboard {

// A store that cannot be opened or answers with an error; what() says what, in one line.
class StoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace pinwheel::scoreboard
