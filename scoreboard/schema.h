#pragma once

// The scoreboard's one schema, for both stores, as numbered migrations: each store applies, in
// one transaction each and in order, those it has not applied yet, and notes each in
// schema_migrations. A migration is never changed once released; a change of the schema is a
// new migration at the end.
//
// The statements are standard SQL but for two words that the stores spell their own way:
// @ID@ (an id given by the store) and @BYTES@ (the bytes of a recording).

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pinwheel::scoreboard {

struct Migration {
    int version = 0;
    std::string_view statements;  // separated by ";\n"
};

std::span<const Migration> migrations();

enum class Dialect { Sqlite, Postgresql };

// A migration's statements, one by one, in the store's own words.
std::vector<std::string> statementsFor(const Migration& migration, Dialect dialect);

}  // namespace pinwheel::scoreboard
