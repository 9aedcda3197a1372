// The recording of a run as a text file: every line as it is written reads back as what was
// written, programs nest as they ran, and a file that is spoilt, cut off, of another kind or of
// another version is refused with the line where it goes wrong.

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "platform/recording_format.h"

namespace pinwheel::recording {
namespace {

// Builds recordings in memory as strings, passes them to readRecording and checks what comes back,
// without touching a file on disk. The small writers at the top turn one event, begin or end into
// its line, so a test puts a run together by adding strings after the shared header. The result
// then goes through one of two unwrappers, one for texts that must be accepted and one for texts
// that must be refused. Expected line numbers count from 1 at the version line, so a change in the
// number of header lines shifts them throughout.
std::string lineOf(const Event& event, std::string_view program = "game") {
    std::string line;
    writeEventLine(line, event, program);
    return line;
}

std::string beginOf(std::string_view program, Nanoseconds timeOfDay) {
    std::string line;
    writeBeginLine(line, program, timeOfDay);
    return line;
}

// ProgramEnd is filled as status first, then the moment of the end: {0, 60} is status 0 at 60
// nanoseconds.
std::string endOf(std::string_view program, ProgramEnd end) {
    std::string line;
    writeEndLine(line, program, end);
    return line;
}

const std::string header = headerLines("2026-12-24 15:21:50");

// Reports a refusal as a failure that does not stop the test, since gtest's fatal FAIL() cannot be
// used in a function that returns a value. The caller then goes on with an empty Recording, so it
// has to assert the number of programs before it indexes them.
Recording read(const std::string& text) {
    auto result = readRecording(text);
    if (const auto* error = std::get_if<RecordingError>(&result)) {
        ADD_FAILURE() << "refused at line " << error->line << ": " << error->message;
        return {};
    }
    return std::get<Recording>(std::move(result));
}

// The counterpart of read: an accepted text is the failure here, and the caller gets a default
// error to go on with.
RecordingError refusal(const std::string& text) {
    auto result = readRecording(text);
    if (!std::holds_alternative<RecordingError>(result)) {
        ADD_FAILURE() << "not refused:\n" << text;
        return {};
    }
    return std::get<RecordingError>(result);
}

KeyBuffer keysOf(std::initializer_list<KeyPress> keys) {
    KeyBuffer buffer;
    for (const KeyPress key : keys) {
        buffer.push(key);
    }
    return buffer;
}

TEST(RecordingFormat, EveryEventReadsBackAsWritten) {
    const std::string allBytes = [] {
        std::string bytes;
        // The counter is an int because a char could not reach 256 and the loop would not end.
        // Appending one char at a time also keeps the zero byte, at which a string literal would
        // be cut.
        for (int code = 0; code < 256; ++code) {
            bytes += static_cast<char>(code);
        }
        return bytes;
    }();
    const std::vector<Event> events = {
        KeyDown{12, 1'234'567'890, {0, 72}},
        KeyDown{9'000'000'000'000, 0, {255, 255}},
        FileRead{"hscore.sco", "1,\"ANNA\",535,0\r\n2,\"\\x\",0,0\r\n"},
        FileRead{"all.bin", allBytes},
        FileRead{"empty.txt", ""},
        ClockMove{1'300, 2'100'000'000},
        ChildEnd{5'000, ChildStart::Ran, keysOf({{27, 0}, {' ', 0}})},
        ChildEnd{5'000, ChildStart::NotFound, {}},
        ChildEnd{7, ChildStart::OutOfMemory, {}},
        ChildEnd{8, ChildStart::Failed, keysOf({{0, 80}})},
        Progress{2'000, 2'000'000'000},
        Check{"score", 999'990},
        Check{"calibration", -1},
        Pause{4'100, 21'000'000'000, 9'500'000'000},
        Pause{4'100, 21'000'000'000, 0},
        Stall{1'300, 5'000'000'000, 800'000'000},
    };
    // The time of day is in nanoseconds since midnight: 55,310 seconds are 15:21:50, the header's
    // time, with .123456789 left over.
    std::string text = header + beginOf("game", 55'310'123'456'789);
    for (const Event& event : events) {
        text += lineOf(event);
    }
    text += lineOf(WindowClosed{9'000, 15'000'000'000}) + endOf("game", {0, 15'000'000'000});

    const Recording recording = read(text);
    EXPECT_EQ(recording.started, "2026-12-24 15:21:50");
    EXPECT_FALSE(recording.cutShort);
    ASSERT_EQ(recording.programs.size(), 1u);
    const ProgramTape& game = recording.programs[0];
    EXPECT_EQ(game.program, "game");
    EXPECT_EQ(game.timeOfDay, 55'310'123'456'789);
    EXPECT_TRUE(game.closed);
    ASSERT_TRUE(game.end);
    EXPECT_EQ(game.end->status, 0);
    EXPECT_EQ(game.end->at, 15'000'000'000);
    // The closing counts as an entry and the end line does not, which makes 17. The assertion also
    // guards the indexing below.
    ASSERT_EQ(game.entries.size(), events.size() + 1);
    for (std::size_t index = 0; index < events.size(); ++index) {
        // Each entry written again gives its line again, and it stands on its line.
        EXPECT_EQ(lineOf(game.entries[index].event), lineOf(events[index])) << index;
        EXPECT_EQ(game.entries[index].line, static_cast<int>(index) + 4);
    }
}

// Programs are listed in the order they begin, so the game comes first although the prelude ends
// before it. The game's three entries are its key, the child's end and the clock move; the last
// two follow the prelude's end line and must still go to the game.
TEST(RecordingFormat, AChildProgramsLinesNestInItsParentsInTheOrderTheyRan) {
    const std::string text = header + beginOf("game", 100) + lineOf(KeyDown{3, 50, {27, 0}}) +
                             beginOf("prelude", 200) + lineOf(KeyDown{1, 10, {27, 0}}, "prelude") +
                             endOf("prelude", {0, 5'000}) +
                             lineOf(ChildEnd{4, ChildStart::Ran, {}}) +
                             lineOf(ClockMove{4, 6'000}) + endOf("game", {0, 9'000});
    const Recording recording = read(text);
    ASSERT_EQ(recording.programs.size(), 2u);
    EXPECT_EQ(recording.programs[0].program, "game");
    EXPECT_EQ(recording.programs[0].entries.size(), 3u);
    EXPECT_EQ(recording.programs[1].program, "prelude");
    EXPECT_EQ(recording.programs[1].timeOfDay, 200);
    EXPECT_EQ(recording.programs[1].entries.size(), 1u);
    EXPECT_FALSE(recording.cutShort);
}

// Covers one program left open, two nested ones left open, and a header with no program at all.
// Only the text with the game's own end line counts as complete.
TEST(RecordingFormat, ARunThatDidNotEndIsCutShortButReadable) {
    const std::string started = header + beginOf("game", 100) + lineOf(KeyDown{3, 50, {27, 0}});
    EXPECT_TRUE(read(started).cutShort);
    EXPECT_TRUE(read(started + beginOf("prelude", 200)).cutShort);
    EXPECT_TRUE(read(header).cutShort);
    EXPECT_FALSE(read(started + endOf("game", {0, 60})).cutShort);
}

TEST(RecordingFormat, SpoiltFilesAreRefusedAtTheirLine) {
    const std::string game = header + beginOf("game", 100);
    struct Case {
        std::string text;
        int line;
    };
    const std::vector<Case> cases = {
        {"", 0},
        {"pinwheel recording 2\nrun x\n", 0},
        {"a shopping list\n", 0},
        {game + "key 1 2 3", 4},        // the last line cut off
        {game + "key 1 2 3\n", 4},      // a word short
        {game + "key 1 2 3 4 5\n", 4},  // a word too many
        {game + "key 1 2 256 0\n", 4},  // no character code
        {game + "key -1 2 3 0\n", 4},   // no input point
        {game + "key 1 x 3 0\n", 4},    // no time
        {game + "key 1 2  3 0\n", 4},   // an empty word
        {game + "clock 5\n", 4},
        {game + "file a/b 1\n", 4},            // a name with a folder
        {game + "file hscore.sco \\q\n", 4},   // no such escape
        {game + "file hscore.sco \\x4\n", 4},  // half an escape
        {game + "file hscore.sco \t\n", 4},    // a raw control character
        {game + "child 4 walked\n", 4},
        {game + "child 4 ran 27\n", 4},
        {game + "check score ten\n", 4},
        {game + "tune 1 2\n", 4},
        {game + "pause 1 2\n", 4},       // no length
        {game + "pause 1 2 3 4\n", 4},   // a word too many
        {game + "pause 1 2 -3\n", 4},    // a length below nothing
        {game + "stall 1 soon 3\n", 4},  // no time
        {header + "stall 1 2 3\n", 3},   // outside any program
        {game + "\n", 4},
        {game + "end prelude 0 5\n", 4},  // the end of a program that did not begin
        {game + "closed prelude 1 2\n", 4},
        {game + "end game 0 5\nbegin game 1\n", 5},  // a second run
        {header + "key 1 2 3 0\n", 3},               // outside any program
        {header + beginOf("Game!", 100), 3},
        {"pinwheel recording 1\n" + beginOf("game", 1) + "run 2026\n", 3},
        // A daily line only on the third line, naming a day that exists.
        {header + "daily 2026-02-30\n", 3},
        {header + "daily 2026-02-03 x\n", 3},
        {header + "daily\n", 3},
        {game + "daily 2026-02-03\n", 4},
        {headerLines("x", "2026-02-03") + "daily 2026-02-03\n", 4},
    };
    for (const Case& c : cases) {
        const RecordingError error = refusal(c.text);
        EXPECT_EQ(error.line, c.line) << c.text << " (" << error.message << ")";
        EXPECT_FALSE(error.message.empty());
    }
}

TEST(RecordingFormat, ADailyGameNamesItsDayAfterTheRunLine) {
    const std::string text = headerLines("2026-12-24 15:21:50", "2026-12-24") +
                             beginOf("game", 100) + endOf("game", {0, 60});
    // The newline in front ties the match to the start of a line, and the text running on into
    // "begin game" shows that nothing stands between the day and the first program.
    EXPECT_NE(text.find("\nrun 2026-12-24 15:21:50\ndaily 2026-12-24\nbegin game"),
              std::string::npos);
    const Recording recording = read(text);
    EXPECT_EQ(recording.daily, "2026-12-24");
    EXPECT_EQ(recording.started, "2026-12-24 15:21:50");
    EXPECT_EQ(read(header + beginOf("game", 100)).daily, "");
}

// The lines of a pause and a stall, as a replay and a reader of the file find them.
TEST(RecordingFormat, PausesAndStallsAreNotesOfTheirOwnLines) {
    // The exact text is spelt out because a round trip would still pass if writer and reader
    // changed their format together.
    EXPECT_EQ(lineOf(Pause{4'100, 21'000'000'000, 9'500'000'000}),
              "pause 4100 21000000000 9500000000\n");
    EXPECT_EQ(lineOf(Stall{1'300, 5'000'000'000, 800'000'000}),
              "stall 1300 5000000000 800000000\n");
    EXPECT_TRUE(isNote(Pause{}));
    EXPECT_TRUE(isNote(Stall{}));
    // The kinds are listed by hand, so a new kind of event has to be added here to be checked.
    // Default values are enough, as the answer should depend on the kind alone.
    for (const Event& other : std::vector<Event>{KeyDown{}, FileRead{}, ClockMove{}, ChildEnd{},
                                                 Progress{}, Check{}, WindowClosed{}}) {
        EXPECT_FALSE(isNote(other)) << lineOf(other);
    }
}

TEST(RecordingFormat, AnotherVersionIsNamedInItsRefusal) {
    EXPECT_NE(refusal("pinwheel recording 7\n").message.find("pinwheel recording 7"),
              std::string::npos);
    EXPECT_EQ(refusal("GIF89a\n").message, "not a recording of this game");
}

TEST(RecordingFormat, BytesEscapeToPrintableTextAndBack) {
    for (int code = 0; code < 256; ++code) {
        // Built by count and character so that code 0 gives a string of one byte and not an empty
        // one.
        const std::string byte(1, static_cast<char>(code));
        const std::string text = escapeBytes(byte);
        for (const char c : text) {
            EXPECT_TRUE(c >= ' ' && c <= '~') << code;
        }
        EXPECT_EQ(unescapeBytes(text), byte) << code;
    }
    EXPECT_EQ(escapeBytes("1,\"A\"\r\n"), "1,\"A\"\\r\\n");
    // A byte with no short escape becomes \x and two capital hex digits, and a backslash is
    // doubled so that it cannot be read as the start of an escape. The two bytes here become six
    // characters.
    EXPECT_EQ(escapeBytes("\x1a\\"), "\\x1A\\\\");
}

}  // namespace
}  // namespace pinwheel::recording
