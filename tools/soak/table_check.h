#pragma once

// The high-score file as the soak checks it: five record lines in the exact form the record
// writer gives them, read back through a machine's own readNumber and readString.

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace pinwheel::soak {

struct TableEntry {
    float picture = 0;
    std::string name;
    float score = 0;
    float level = 0;
    bool operator==(const TableEntry&) const = default;
};

inline constexpr int tableRanks = 5;
using Table = std::array<TableEntry, tableRanks>;

struct TableReading {
    std::optional<Table> table;       // when the file is sound
    std::vector<std::string> faults;  // what is wrong with it otherwise
};

// Reads and checks the file `name` in the current directory: exactly five lines of picture
// 1..5, a quoted name without quotes, a score 0..999990 and a level 0..99, all whole, in the
// writer's form, best score first; and the same values through the services' reading rules.
TableReading readTable(const std::string& name);

// The table after `score` and `level` entered with `picture` and `name`, as the game must
// write it; `rank` is the rank entered at, 0 when the result does not enter.
struct Entering {
    int rank = 0;
    Table table;
};
Entering enterResult(const Table& old, float score, float level, float picture,
                     const std::string& name);

// Writes `table` to the file `name` through the services' record writer.
void writeTable(const std::string& name, const Table& table);

}  // namespace pinwheel::soak
