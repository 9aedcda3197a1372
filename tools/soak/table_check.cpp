/*
 * Checks a high-score file in two ways and works out what the next one should hold. readTable
 * parses the raw bytes record by record, then has a fresh machine read the same file, and hands
 * out a table only when both agree and no check failed. Faults gather as text in one list, which
 * the machine's reading adds to as well. enterResult only calculates, while writeTable puts a
 * table on disk.
 */
#include "table_check.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <string_view>

#include "machine/machine.h"
#include "platform/headless/headless_platform.h"

namespace pinwheel::soak {

namespace {

// A float holds whole numbers of this size exactly, so 999990 passes and 999991 is refused.
constexpr float highestScore = 999'990;
constexpr float highestLevel = 99;
constexpr int tableChannel = 1;

// A run of decimal digits with no sign and no needless leading zero, up to `highest`.
std::optional<float> wholeField(std::string_view field, float highest) {
    // A lone 0 passes, but 07 and an empty field do not.
    if (field.empty() || (field.size() > 1 && field[0] == '0')) {
        return std::nullopt;
    }
    long value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // from_chars stops without an error at the first character after the digits, so 12x is caught
    // only by comparing `end`; a number too big for a long comes back as an error.
    if (error != std::errc() || end != field.data() + field.size() || value > highest) {
        return std::nullopt;
    }
    return static_cast<float>(value);
}

// One record line without its CR LF: 3,"XYZ",12345,7.
std::optional<TableEntry> parseRecord(std::string_view line) {
    if (line.size() < 2 || line[0] < '1' || line[0] > '5' || line[1] != ',') {
        return std::nullopt;
    }
    TableEntry entry;
    entry.picture = static_cast<float>(line[0] - '0');
    line.remove_prefix(2);
    if (line.empty() || line[0] != '"') {
        return std::nullopt;
    }
    const std::size_t closing = line.find('"', 1);
    // The size test has to come before the index, or a line that ends at the closing quote would
    // be read past its end.
    if (closing == std::string_view::npos || closing + 1 >= line.size() ||
        line[closing + 1] != ',') {
        return std::nullopt;
    }
    entry.name = std::string(line.substr(1, closing - 1));
    // The line was cut at a CR LF pair, so a lone CR or LF can still sit inside the name.
    if (entry.name.find_first_of("\r\n\x1a") != std::string::npos) {
        return std::nullopt;
    }
    // For 3,"XYZ",12345,7 the quote closes at index 4 of what is left, so six characters go and
    // 12345,7 remains.
    line.remove_prefix(closing + 2);
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos) {
        return std::nullopt;
    }
    const auto score = wholeField(line.substr(0, comma), highestScore);
    const auto level = wholeField(line.substr(comma + 1), highestLevel);
    if (!score || !level) {
        return std::nullopt;
    }
    entry.score = *score;
    entry.level = *level;
    return entry;
}

// Binary mode keeps each CR LF as it is on disk. A file that cannot be opened gives an empty
// string, which readTable reports as a bad first record.
std::string fileBytes(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// The same file through the services, as the game reads it.
std::optional<Table> readThroughMachine(const std::string& name, std::vector<std::string>& faults) {
    Platform platform;
    Machine machine(platform);
    Table table;
    try {
        machine.openTextFile(name, tableChannel, FileMode::Reading);
        for (TableEntry& entry : table) {
            entry.picture = machine.readNumber(tableChannel);
            entry.name = machine.readString(tableChannel);
            entry.score = machine.readNumber(tableChannel);
            entry.level = machine.readNumber(tableChannel);
        }
    } catch (const FatalError& error) {
        faults.push_back("reading it back: " + std::string(messageText(error.message())));
        return std::nullopt;
    }
    // Here a failure is the good outcome: one more read must end in InputPastEndOfFile. Any other
    // ending adds a fault, yet the five records are still returned for comparison.
    try {
        machine.readString(tableChannel);
        faults.push_back("an item after the fifth record");
    } catch (const FatalError& error) {
        if (error.message() != ErrorMessage::InputPastEndOfFile) {
            faults.push_back("after the fifth record: " +
                             std::string(messageText(error.message())));
        }
    }
    machine.closeTextFile(tableChannel);
    return table;
}

}  // namespace

TableReading readTable(const std::string& name) {
    TableReading reading;
    const std::string bytes = fileBytes(name);
    std::string_view rest = bytes;
    Table parsed;
    for (int rank = 0; rank < tableRanks; ++rank) {
        // The fifth record needs its CR LF too, or it counts as malformed.
        const std::size_t end = rest.find("\r\n");
        const auto entry =
            end == std::string_view::npos ? std::nullopt : parseRecord(rest.substr(0, end));
        if (!entry) {
            reading.faults.push_back("record " + std::to_string(rank + 1) + " is not in form: \"" +
                                     std::string(rest.substr(0, rest.find('\n'))) + "\"");
            return reading;
        }
        parsed[static_cast<std::size_t>(rank)] = *entry;
        rest.remove_prefix(end + 2);
    }
    if (!rest.empty()) {
        reading.faults.push_back(std::to_string(rest.size()) + " bytes after the fifth record");
    }
    // Equal scores may follow each other; only a rise from one rank to the next is a fault.
    for (std::size_t rank = 1; rank < parsed.size(); ++rank) {
        if (parsed[rank].score > parsed[rank - 1].score) {
            reading.faults.push_back("rank " + std::to_string(rank + 1) +
                                     " scores more than the rank above it");
        }
    }
    const std::optional<Table> readBack = readThroughMachine(name, reading.faults);
    // An empty `readBack` has already left its own fault in the list.
    if (readBack && *readBack != parsed) {
        reading.faults.push_back("the services read other values than the file holds");
    }
    if (reading.faults.empty()) {
        reading.table = parsed;
    }
    return reading;
}

Entering enterResult(const Table& old, float score, float level, float picture,
                     const std::string& name) {
    Entering entering{0, old};
    for (int rank = 1; rank <= tableRanks; ++rank) {
        // A tie enters above the older result: 300 against 500, 400, 300, 200, 100 takes rank 3.
        if (score >= old[static_cast<std::size_t>(rank - 1)].score) {
            entering.rank = rank;
            break;
        }
    }
    if (entering.rank == 0) {
        return entering;
    }
    const auto at = static_cast<std::size_t>(entering.rank - 1);
    // In that example the old ranks 3 and 4 move down to 4 and 5, and the 100 drops out.
    for (std::size_t rank = tableRanks - 1; rank > at; --rank) {
        entering.table[rank] = old[rank - 1];
    }
    entering.table[at] = {picture, name, score, level};
    return entering;
}

void writeTable(const std::string& name, const Table& table) {
    Platform platform;
    Machine machine(platform);
    machine.openTextFile(name, tableChannel, FileMode::Writing);
    for (const TableEntry& entry : table) {
        machine.writeRecord(tableChannel, {entry.picture, entry.name, entry.score, entry.level});
    }
    machine.closeTextFile(tableChannel);
}

}  // namespace pinwheel::soak
