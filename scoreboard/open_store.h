#pragma once

#include <memory>

#include "server_options.h"
#include "store.h"

namespace pinwheel::scoreboard {

// The store the address names, opened and brought up to date (StoreError when it cannot).
std::unique_ptr<Store> openStore(const StoreAddress& address);

}  // namespace pinwheel::scoreboard
