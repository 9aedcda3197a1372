#include "text/line_split.h"

#include <algorithm>
#include <optional>

#include "files/item_reader.h"

namespace pinwheel {

namespace {

constexpr char separator = ',';
constexpr char quote = '"';
constexpr char blank = ' ';
constexpr char tab = '\t';
constexpr std::string_view leadingSpace = " \t\n";  // what the number rule skips first

bool onlyBlanks(std::string_view text) {
    return text.find_first_not_of(blank) == std::string_view::npos;
}

std::size_t separatorOrEnd(std::string_view line, std::size_t from) {
    const std::size_t comma = line.find(separator, from);
    return comma == std::string_view::npos ? line.size() : comma;
}

// Reads the text item that starts at `at`; answers where it ends (at a comma or the line's
// end), or nothing when characters other than blanks follow its closing quote.
std::optional<std::size_t> readText(std::string_view line, std::size_t at, LineItem& item) {
    while (at < line.size() && (line[at] == blank || line[at] == tab)) {
        ++at;
    }
    if (at < line.size() && line[at] == quote) {
        const std::size_t close = line.find(quote, at + 1);
        if (close == std::string_view::npos) {
            item.text = line.substr(at + 1);  // the quote is never closed: the rest of the line
            return line.size();
        }
        item.text = line.substr(at + 1, close - at - 1);
        const std::size_t end = separatorOrEnd(line, close + 1);
        if (!onlyBlanks(line.substr(close + 1, end - close - 1))) {
            return std::nullopt;
        }
        return end;
    }
    const std::size_t end = separatorOrEnd(line, at);
    std::string_view text = line.substr(at, end - at);
    text = text.substr(0, text.find_last_not_of(blank) + 1);  // npos + 1 is 0: all blanks
    item.text = text;
    return end;
}

// Reads the number item that starts at `at`; answers where it ends, or nothing when other
// characters than blanks follow the number, or the number is too large.
std::optional<std::size_t> readNumber(std::string_view line, std::size_t at, LineItem& item) {
    const std::size_t end = separatorOrEnd(line, at);
    const std::string_view field = line.substr(at, end - at);
    const NumberField number = parseNumber(field);
    if (number.overflow) {
        return std::nullopt;
    }
    // With no number in the field, its leading blanks, tabs and line feeds still belong to it.
    const std::size_t leading = std::min(field.find_first_not_of(leadingSpace), field.size());
    if (!onlyBlanks(field.substr(std::max(number.length, leading)))) {
        return std::nullopt;
    }
    item.number = number.value;
    return end;
}

}  // namespace

LineSplit splitLine(std::string_view line, std::span<LineItem> items) {
    std::size_t at = 0;
    for (std::size_t index = 0; index < items.size(); ++index) {
        LineItem& item = items[index];
        item.number = 0.0f;
        item.text.clear();
        const std::optional<std::size_t> end =
            item.kind == ItemKind::Text ? readText(line, at, item) : readNumber(line, at, item);
        if (!end) {
            return LineSplit::Refused;
        }
        at = *end;
        const bool last = index + 1 == items.size();
        if (last != (at == line.size())) {
            return LineSplit::Refused;  // more items than wanted, or fewer
        }
        ++at;  // past the comma
    }
    // Every line holds at least one item, so nothing can be wanted from none.
    return items.empty() ? LineSplit::Refused : LineSplit::Accepted;
}

}  // namespace pinwheel
