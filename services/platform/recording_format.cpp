/*
 * Writes the lines of a recording one at a time and reads a whole text back into a `Recording`,
 * refusing it at the first line that doesn't fit. The write functions each put one finished line
 * into a string the caller passes in. `readRecording` checks the first line itself and hands every
 * later one to a `Reader`, which splits it with `Words` and files it under the innermost open
 * program. Both directions share `header`, the table of child start words and the byte escapes, so
 * a change to one side's word order or words must be made on the other side too.
 */
#include "platform/recording_format.h"

#include <array>
#include <charconv>
#include <concepts>
#include <limits>
#include <utility>

#include "platform/daily_game.h"
#include "platform/key_text.h"

namespace pinwheel::recording {

namespace {

// Used both to write a digit by its index and to find a digit's value by its position, so
// lower-case hex digits are not read.
constexpr std::string_view hexDigits = "0123456789ABCDEF";
// `isFileName` applies the same limit to file names.
constexpr std::size_t longestProgramName = 64;

// A line built word by word into a string whose room is kept from line to line, so that the
// lines a running program writes allocate nothing once the room has grown.
class LineBuilder {
  public:
    // The string must outlive the builder, which appends to it until its destructor has run.
    explicit LineBuilder(std::string& line) : line_(line) { line_.clear(); }
    // The line gets its newline only here. A temporary builder dies at the end of its statement,
    // so the line is complete at the semicolon; a named one completes it when its scope ends.
    ~LineBuilder() { line_ += '\n'; }
    LineBuilder(const LineBuilder&) = delete;
    LineBuilder& operator=(const LineBuilder&) = delete;

    LineBuilder& operator<<(std::string_view word) {
        separate();
        line_ += word;
        return *this;
    }
    template <typename Integer>
    requires std::integral<Integer> LineBuilder& operator<<(Integer value) {
        separate();
        // Twenty characters hold the longest 64-bit number with its sign, so the conversion can't
        // run out of room.
        std::array<char, 24> digits{};
        const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), value);
        line_.append(digits.data(), written.ptr);
        return *this;
    }

  private:
    // The space goes before every word but the first, so no line ends in one unless its last word
    // is empty, as with a file of no bytes.
    void separate() {
        if (!line_.empty()) {
            line_ += ' ';
        }
    }
    std::string& line_;
};

// The words of a line, read one after another.
class Words {
  public:
    explicit Words(std::string_view text) : text_(text) {}

    // Takes one space along with the word. Two spaces in a row, or one at the front, therefore
    // give an empty word, which is answered as none; a single space at the end goes unnoticed.
    std::optional<std::string_view> word() {
        if (text_.empty()) {
            return std::nullopt;
        }
        // `find` gives the largest possible number when no space is left, and the `min` turns that
        // into the end of the text.
        const std::size_t end = std::min(text_.find(' '), text_.size());
        const std::string_view found = text_.substr(0, end);
        text_.remove_prefix(std::min(end + 1, text_.size()));
        return found.empty() ? std::nullopt : std::optional(found);
    }
    // The whole word must be the number: "12x" stops before its end, "+5" does not parse, and a
    // value too large for the type sets the error. The limits are inclusive.
    template <typename Integer>
    std::optional<Integer> integer(Integer lowest, Integer highest) {
        const std::optional<std::string_view> text = word();
        Integer value{};
        if (!text) {
            return std::nullopt;
        }
        const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
        if (error != std::errc() || end != text->data() + text->size() || value < lowest ||
            value > highest) {
            return std::nullopt;
        }
        return value;
    }
    std::optional<Nanoseconds> time() {
        return integer<Nanoseconds>(0, std::numeric_limits<Nanoseconds>::max());
    }
    std::optional<InputPoint> point() {
        return integer<InputPoint>(0, std::numeric_limits<InputPoint>::max());
    }
    // For a last field that may hold spaces itself. It leaves nothing behind, so `done()` is true
    // afterwards.
    std::string_view rest() {
        const std::string_view all = text_;
        text_ = {};
        return all;
    }
    bool done() const { return text_.empty(); }

  private:
    std::string_view text_;
};

constexpr std::array<std::pair<ChildStart, std::string_view>, 4> childStartWords = {{
    {ChildStart::Ran, "ran"},
    {ChildStart::NotFound, "missing"},
    {ChildStart::OutOfMemory, "no-memory"},
    {ChildStart::Failed, "failed"},
}};

std::string_view childStartWord(ChildStart start) {
    for (const auto& [how, word] : childStartWords) {
        if (how == start) {
            return word;
        }
    }
    // Reached only by a value outside the table, so that a line still gets a word that can be read
    // back.
    return "failed";
}

std::optional<ChildStart> childStartOf(std::string_view word) {
    for (const auto& [how, known] : childStartWords) {
        if (known == word) {
            return how;
        }
    }
    return std::nullopt;
}

// Lower-case letters, digits, '-' and '_' only, 1 to 64 of them, so a name always stays one word
// of its line.
bool isProgramName(std::string_view name) {
    if (name.empty() || name.size() > longestProgramName) {
        return false;
    }
    for (const char c : name) {
        if (!(c >= 'a' && c <= 'z') && !(c >= '0' && c <= '9') && c != '-' && c != '_') {
            return false;
        }
    }
    return true;
}

bool isFileName(std::string_view name) {
    if (name.empty() || name.size() > longestProgramName) {
        return false;
    }
    for (const char c : name) {
        // Bytes above 127 are refused whether `char` is signed or not: as negative numbers they
        // fall under the first test, as large ones under the second.
        if (c <= ' ' || c > '~' || c == '/') {
            return false;
        }
    }
    return true;
}

// An event line's words after its keyword, or none when they are not sound.
std::optional<Event> readEvent(std::string_view keyword, Words& words) {
    if (keyword == "key") {
        const auto point = words.point();
        const auto at = words.time();
        const auto character = words.integer<int>(0, 255);
        const auto scanCode = words.integer<int>(0, 255);
        // The fields are read in the order they stand and judged together. Reading on after a bad
        // one does no harm, since the whole line is refused.
        if (!point || !at || !character || !scanCode || !words.done()) {
            return std::nullopt;
        }
        // Both numbers were held to 0..255 above, so the casts lose nothing.
        return KeyDown{
            *point,
            *at,
            {static_cast<std::uint8_t>(*character), static_cast<std::uint8_t>(*scanCode)}};
    }
    if (keyword == "file") {
        const auto name = words.word();
        if (!name || !isFileName(*name)) {
            return std::nullopt;
        }
        // A space is not escaped in the bytes, so they must be taken as the rest of the line and
        // not as a word.
        const std::optional<std::string> bytes = unescapeBytes(words.rest());
        if (!bytes) {
            return std::nullopt;
        }
        return FileRead{std::string(*name), *bytes};
    }
    if (keyword == "clock" || keyword == "at") {
        const auto point = words.point();
        const auto at = words.time();
        if (!point || !at || !words.done()) {
            return std::nullopt;
        }
        return keyword == "clock" ? Event(ClockMove{*point, *at}) : Event(Progress{*point, *at});
    }
    if (keyword == "pause" || keyword == "stall") {
        const auto point = words.point();
        const auto at = words.time();
        const auto length = words.time();
        if (!point || !at || !length || !words.done()) {
            return std::nullopt;
        }
        return keyword == "pause" ? Event(Pause{*point, *at, *length})
                                  : Event(Stall{*point, *at, *length});
    }
    if (keyword == "child") {
        const auto point = words.point();
        const auto start = words.word();
        const std::optional<ChildStart> how = start ? childStartOf(*start) : std::nullopt;
        // The keys take whatever follows the start word, which is nothing when the writer had none
        // to put down. No `done()` is needed after `rest()`.
        const std::optional<KeyBuffer> keys = parseKeys(words.rest());
        if (!point || !how || !keys) {
            return std::nullopt;
        }
        return ChildEnd{*point, *how, *keys};
    }
    if (keyword == "check") {
        const auto name = words.word();
        const auto value = words.integer<std::int64_t>(std::numeric_limits<std::int64_t>::min(),
                                                       std::numeric_limits<std::int64_t>::max());
        if (!name || !isProgramName(*name) || !value || !words.done()) {
            return std::nullopt;
        }
        return Check{std::string(*name), *value};
    }
    return std::nullopt;
}

// Reads the lines of a recording into `recording`, with the programs' nesting.
class Reader {
  public:
    explicit Reader(Recording& recording) : recording_(recording) {}

    std::optional<std::string> line(int number, std::string_view text) {
        Words words(text);
        const std::optional<std::string_view> keyword = words.word();
        if (!keyword) {
            return "an empty line";
        }
        if (*keyword == "run") {
            if (number != 2) {
                return "a run line out of place";
            }
            recording_.started = std::string(words.rest());
            return std::nullopt;
        }
        if (*keyword == "daily") {
            const auto day = words.word();
            if (number != 3 || !day || !daily::parseDay(*day) || !words.done()) {
                return "not a sound \"daily\" line";
            }
            recording_.daily = std::string(*day);
            return std::nullopt;
        }
        if (*keyword == "begin") {
            return begin(number, words);
        }
        // Must come after "run", "daily" and "begin", which may stand while no program is open.
        // Everything below calls `tape()`, which needs one.
        if (open_.empty()) {
            return "a line outside any program";
        }
        if (*keyword == "end") {
            return end(words);
        }
        if (*keyword == "closed") {
            return closed(number, words);
        }
        std::optional<Event> event = readEvent(*keyword, words);
        if (!event) {
            return "not a sound \"" + std::string(*keyword) + "\" line";
        }
        // The line number is kept with the event, so that an entry can be traced back to its place
        // in the text.
        tape().entries.push_back({std::move(*event), number});
        return std::nullopt;
    }

    // Lines that stop between two programs' ends are no fault: what was read is kept and only
    // marked as cut short. A recording in which no program began counts as cut short too.
    void finish() { recording_.cutShort = !open_.empty() || recording_.programs.empty(); }

  private:
    // The innermost open program; `open_` must not be empty. The reference holds only until the
    // next program is added, which may move them all, and this is why `open_` keeps indices and
    // not pointers.
    ProgramTape& tape() { return recording_.programs[open_.back()]; }

    // Its name and time of day.
    std::optional<std::string> begin(int number, Words& words) {
        const auto name = words.word();
        const auto timeOfDay = words.time();
        if (!name || !isProgramName(*name) || !timeOfDay || !words.done()) {
            return "not a sound \"begin\" line";
        }
        // Programs may nest but not follow one another at the outermost level: begin a, begin b,
        // end b, end a is sound, and another begin after that is refused.
        if (open_.empty() && !recording_.programs.empty()) {
            return "a second run in one recording";
        }
        ProgramTape program;
        program.program = std::string(*name);
        program.timeOfDay = *timeOfDay;
        program.beginLine = number;
        // The size before the push is the index the new program is about to get, so this has to
        // come first.
        open_.push_back(recording_.programs.size());
        recording_.programs.push_back(std::move(program));
        return std::nullopt;
    }

    std::optional<std::string> end(Words& words) {
        const auto name = words.word();
        const auto status =
            words.integer<int>(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        const auto at = words.time();
        if (!name || !status || !at || !words.done()) {
            return "not a sound \"end\" line";
        }
        // Programs end in the reverse order of their beginning, so only the innermost one's name
        // is accepted.
        if (*name != tape().program) {
            return "the end of \"" + std::string(*name) + "\" in \"" + tape().program + "\"";
        }
        // Set before the pop, after which `tape()` would be the parent program or nothing at all.
        tape().end = ProgramEnd{*status, *at};
        open_.pop_back();
        return std::nullopt;
    }

    // Notes the closing both as a flag and as an entry in its place among the events. The program
    // stays open, and its "end" line is still expected.
    std::optional<std::string> closed(int number, Words& words) {
        const auto name = words.word();
        const auto point = words.point();
        const auto at = words.time();
        if (!name || *name != tape().program || !point || !at || !words.done()) {
            return "not a sound \"closed\" line";
        }
        tape().closed = true;
        tape().entries.push_back({WindowClosed{*point, *at}, number});
        return std::nullopt;
    }

    Recording& recording_;
    std::vector<std::size_t> open_;  // the programs begun and not ended, outermost first
};

std::string header() {
    return std::string(formatName) + " " + std::to_string(formatVersion);
}

}  // namespace

std::string headerLines(std::string_view started, std::string_view daily) {
    std::string lines = header() + "\nrun " + std::string(started) + "\n";
    if (!daily.empty()) {
        lines += "daily " + std::string(daily) + "\n";
    }
    return lines;
}

void writeBeginLine(std::string& line, std::string_view program, Nanoseconds timeOfDay) {
    LineBuilder(line) << "begin" << program << timeOfDay;
}

void writeEventLine(std::string& line, const Event& event, std::string_view program) {
    // One overload for each kind of event; `std::visit` doesn't compile if a kind has none.
    // `program` is needed by the "closed" line alone.
    struct Line {
        std::string& line;
        std::string_view program;
        void operator()(const KeyDown& key) const {
            LineBuilder(line) << "key" << key.point << key.at << int{key.key.character}
                              << int{key.key.scanCode};
        }
        void operator()(const FileRead& file) const {
            // The escaped bytes hold no newline, so any contents fit on the one line.
            LineBuilder(line) << "file" << file.name << escapeBytes(file.bytes);
        }
        void operator()(const ClockMove& move) const {
            LineBuilder(line) << "clock" << move.point << move.to;
        }
        void operator()(const ChildEnd& child) const {
            // Named, because the keys are added only when there are some; the newline follows when
            // `words` goes out of scope.
            LineBuilder words(line);
            words << "child" << child.point << childStartWord(child.start);
            if (!child.keys.empty()) {
                words << formatKeys(child.keys);
            }
        }
        void operator()(const Progress& progress) const {
            LineBuilder(line) << "at" << progress.point << progress.at;
        }
        void operator()(const Check& check) const {
            LineBuilder(line) << "check" << check.name << check.value;
        }
        void operator()(const Pause& pause) const {
            LineBuilder(line) << "pause" << pause.point << pause.at << pause.length;
        }
        void operator()(const Stall& stall) const {
            LineBuilder(line) << "stall" << stall.point << stall.at << stall.length;
        }
        void operator()(const WindowClosed& closed) const {
            LineBuilder(line) << "closed" << program << closed.point << closed.at;
        }
    };
    std::visit(Line{line, program}, event);
}

void writeEndLine(std::string& line, std::string_view program, const ProgramEnd& end) {
    LineBuilder(line) << "end" << program << end.status << end.at;
}

std::variant<Recording, RecordingError> readRecording(std::string_view text) {
    Recording recording;
    Reader reader(recording);
    int number = 0;
    // Only the name is tested here, so that a file of another kind and a recording with a
    // different version get different messages. An empty text passes on to its own message below.
    if (!text.empty() && !text.starts_with(formatName)) {
        return RecordingError{0, "not a recording of this game"};
    }
    while (!text.empty()) {
        ++number;
        const std::size_t lineEnd = text.find('\n');
        // Every line has to end in a newline, the last one too, so a text cut off in the middle of
        // a line is refused, while one cut between lines can still be read.
        if (lineEnd == std::string_view::npos) {
            return RecordingError{number, "the last line is cut off"};
        }
        const std::string_view line = text.substr(0, lineEnd);
        text.remove_prefix(lineEnd + 1);
        if (number == 1) {
            // The match is exact. A carriage return before the newline would stay in `line` and
            // make it fail.
            if (line != header()) {
                return RecordingError{0, "a recording of another version (\"" + std::string(line) +
                                             "\"; this game reads \"" + header() + "\")"};
            }
            continue;
        }
        if (const std::optional<std::string> fault = reader.line(number, line)) {
            return RecordingError{number, *fault};
        }
    }
    if (number == 0) {
        return RecordingError{0, "an empty file"};
    }
    reader.finish();
    recording.lines = number;
    return recording;
}

// The result is printable ASCII only, with the backslash itself doubled, so that `unescapeBytes`
// can give back the same bytes.
std::string escapeBytes(std::string_view bytes) {
    std::string text;
    for (const char byte : bytes) {
        // Taken as unsigned for the range test and the shift: a byte above 127 could be negative
        // as a `char` and give an index outside the digits.
        const auto code = static_cast<std::uint8_t>(byte);
        switch (byte) {
            case '\r':
                text += "\\r";
                break;
            case '\n':
                text += "\\n";
                break;
            case '\t':
                text += "\\t";
                break;
            case '\\':
                text += "\\\\";
                break;
            default:
                if (code >= ' ' && code <= '~') {
                    text += byte;
                } else {
                    // Always two digits: byte 27 gives 27 >> 4 = 1 and 27 & 15 = 11, written as
                    // \x1B.
                    text += "\\x";
                    text += hexDigits[code >> 4];
                    text += hexDigits[code & 15];
                }
        }
    }
    return text;
}

// Answers none for any text `escapeBytes` could not have made in form: a raw control or non-ASCII
// byte, an unknown escape, or one cut off at the end.
std::optional<std::string> unescapeBytes(std::string_view text) {
    std::string bytes;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c < ' ' || c > '~') {
            return std::nullopt;
        }
        if (c != '\\') {
            bytes += c;
            continue;
        }
        // Steps onto the letter after the backslash; a backslash that ends the text has none.
        if (++at == text.size()) {
            return std::nullopt;
        }
        switch (text[at]) {
            case 'r':
                bytes += '\r';
                break;
            case 'n':
                bytes += '\n';
                break;
            case 't':
                bytes += '\t';
                break;
            case '\\':
                bytes += '\\';
                break;
            case 'x': {
                // `at` stands on the 'x' and both digits must lie inside the text. For \x4 the
                // size is 3 and `at` is 1, so 1 + 2 >= 3 refuses it.
                if (at + 2 >= text.size()) {
                    return std::nullopt;
                }
                const std::size_t high = hexDigits.find(text[at + 1]);
                const std::size_t low = hexDigits.find(text[at + 2]);
                if (high == std::string_view::npos || low == std::string_view::npos) {
                    return std::nullopt;
                }
                // For \x41 the digits are 4 and 1, and 4 << 4 | 1 is 65, the letter A.
                bytes += static_cast<char>(high << 4 | low);
                // Leaves `at` on the second digit; the loop's own step then moves past it.
                at += 2;
                break;
            }
            default:
                return std::nullopt;
        }
    }
    return bytes;
}

}  // namespace pinwheel::recording
