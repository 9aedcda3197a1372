#pragma once

// The store in a PostgreSQL database, through libpqxx: several scoreboard servers and
// verify-only workers may share one, each verifier claiming rows that no other has locked.

#include <memory>
#include <string>

#include "store.h"

namespace pinwheel::scoreboard {

// Connects with `conninfo` (a libpq connection string or URI) and brings the schema up to date.
// Throws StoreError when it cannot.
std::unique_ptr<Store> openPostgresStore(const std::string& conninfo);

}  // namespace pinwheel::scoreboard
