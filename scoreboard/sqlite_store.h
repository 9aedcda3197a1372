#pragma once

// The store in one SQLite file, through SQLite's C API: write-ahead logging with a full sync at
// each commit, so that a commit has reached the disk when the call returns; writers take the
// file in turn (BEGIN IMMEDIATE), readers go on beside them.

#include <memory>
#include <string>

#include "store.h"

namespace pinwheel::scoreboard {

// Opens (and makes) the file at `path`, its folder too, and brings its schema up to date. Throws
// StoreError when it cannot.
std::unique_ptr<Store> openSqliteStore(const std::string& path);

}  // namespace pinwheel::scoreboard
