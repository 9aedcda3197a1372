/*
 * Opens the SQLite store for an address of that kind and the PostgreSQL store for any other.
 */
#include "open_store.h"

#include "postgres_store.h"
#include "sqlite_store.h"

namespace pinwheel::scoreboard {

std::unique_ptr<Store> openStore(const StoreAddress& address) {
    return address.kind == StoreAddress::Kind::Sqlite ? openSqliteStore(address.where)
                                                      : openPostgresStore(address.where);
}

}  // namespace pinwheel::scoreboard
