/*
 * Checks the reading and writing of comma-separated items at three levels: the number at the start
 * of a field, items taken from bytes in memory, and numbered channels on real files. The first two
 * levels run through tables of cases; the third gives each test a Machine working in its own
 * scratch directory. A file being written takes its name only at closeTextFile or at an orderly
 * finish, so the tests look at the old contents before that point and for leftover files after it.
 * Failures arrive as a FatalError carrying an ErrorMessage. Several tests change state of the
 * whole process, such as the descriptor limit, the mounts or the current folder, and have to undo
 * or confine it.
 */
#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "files/item_reader.h"
#include "machine_fixture.h"
#include "scratch_directory.h"

namespace pinwheel::testing {
namespace {

// ---------------------------------------------------------------------------------------------
// The number rule, on a field of text.

struct NumberCase {
    // The length counts the characters used from the start of the field, leading blanks included.
    // It is 0 when there is no number, and on overflow it still covers the whole number while the
    // value is 0.
    std::string_view field;
    float value;
    std::size_t length;
    bool overflow;
};

// The smallest single above 1, which is 1 plus 2 to the power -23. It is the right answer for the
// case that lies just over the halfway point.
const float nextAfterOne = std::nextafter(1.0f, 2.0f);

// The longest valid beginning counts and the rest is ignored: " \t\n12abc" is three blanks and two
// digits, so length 5. A result too small for a single becomes 0 without an overflow, as with
// 1E-50, and a zero stays zero however large its exponent.
const NumberCase numberCases[] = {
    {"", 0.0f, 0, false},
    {"abc", 0.0f, 0, false},
    {"   ", 0.0f, 0, false},
    {".", 0.0f, 0, false},
    {"-", 0.0f, 0, false},
    {"+.E5", 0.0f, 0, false},
    {"12", 12.0f, 2, false},
    {" \t\n12abc", 12.0f, 5, false},
    {"+7", 7.0f, 2, false},
    {"-0.25", -0.25f, 5, false},
    {".5", 0.5f, 2, false},
    {"5.", 5.0f, 2, false},
    {"1E3", 1000.0f, 3, false},
    {"1e3", 1000.0f, 3, false},
    {"2.5E-1", 0.25f, 6, false},
    {"1E+2", 100.0f, 4, false},
    {"3E", 3.0f, 1, false},  // an E without digits is not part of the number
    {"3E+x", 3.0f, 1, false},
    {"12 34", 12.0f, 2, false},
    {"1,5", 1.0f, 1, false},
    {"1.5.5", 1.5f, 3, false},
    {"-0", 0.0f, 2, false},
    {"0.1", 0.1f, 3, false},
    {"16777217", 16777216.0f, 8, false},  // halfway: to the even neighbour
    {"16777219", 16777220.0f, 8, false},
    // Just above the halfway point between 1 and the next single: a conversion through double
    // would land on the halfway point and round down to 1.
    {"1.000000059604644775390625001", nextAfterOne, 29, false},
    {"1.000000059604644775390625", 1.0f, 26, false},
    {"123456789012345678901234567890", 1.2345679e29f, 30, false},
    {"0000000000000000000000000000000000000000000001", 1.0f, 46, false},
    {"0.0000000000000000000000000000000000000000000000000001E58", 1.0e6f, 57, false},
    {"3.4028235E38", FLT_MAX, 12, false},
    {"1E-45", std::numeric_limits<float>::denorm_min(), 5, false},
    {"1E-50", 0.0f, 5, false},
    {"0E999999", 0.0f, 8, false},
    {"3.5E38", 0.0f, 6, true},
    {"-1E39", 0.0f, 5, true},
    {"1E99999999999999999999999", 0.0f, 25, true},
    {"340282356779733661637539395458142568448", 0.0f, 39, true},  // FLT_MAX + half an ulp
};

TEST(NumberRule, ReadsTheNumberAtTheStartOfAField) {
    for (const NumberCase& wanted : numberCases) {
        const NumberField got = parseNumber(wanted.field);
        // Exact equality is meant: a result off by one unit in the last place is a failure of the
        // rounding.
        EXPECT_EQ(got.value, wanted.value) << '"' << wanted.field << '"';
        EXPECT_EQ(got.length, wanted.length) << '"' << wanted.field << '"';
        EXPECT_EQ(got.overflow, wanted.overflow) << '"' << wanted.field << '"';
        // Minus zero compares equal to zero, so the check of the value cannot see it. The sign bit
        // has to be tested to show that "-0" is read as plain zero.
        EXPECT_FALSE(std::signbit(got.value) && got.value == 0.0f) << '"' << wanted.field << '"';
    }
}

// ---------------------------------------------------------------------------------------------
// The reading rules, over bytes in memory. Each read is a number (N) or a text (T); an expected
// item of "!past" or "!overflow" is the failure of that read.

struct Read {
    // Picks the reader to call; the same bytes can give different items under the two, as the
    // blank line does: 0 as a number, an empty string as a text.
    ItemKind kind;
    std::string_view expected;  // a text's characters, or a number as written by %g
};

Read number(std::string_view expected) {
    return {ItemKind::Number, expected};
}
Read text(std::string_view expected) {
    return {ItemKind::Text, expected};
}

// The reads are made in order on one source, so each begins where the one before it stopped, and a
// case also checks how much every read consumed.
struct ReadingCase {
    std::string_view name;
    std::string_view data;
    std::vector<Read> reads;
};

// %g gives six significant digits, so 12345 appears as it is but a number of seven digits would
// come out rounded, with an exponent. Expected numbers in the table have to stay within that.
std::string shown(const NumberItem& item) {
    if (item.error) {
        return *item.error == ErrorMessage::Overflow ? "!overflow" : "!past";
    }
    char digits[32];
    std::snprintf(digits, sizeof digits, "%g", static_cast<double>(item.value));
    return digits;
}

// Any error of a text read is shown as "!past"; only number reads are told apart by overflow.
std::string shown(const TextItem& item) {
    return item.error ? std::string("!past") : item.text;
}

using namespace std::string_view_literals;

// A blank ends a number and a tab does not: "1 x,2" gives 1, 0 and 2, while "12\t34,5" gives 12
// and 5 with the 34 dropped. A quoted "12" read as a number gives 0. The literal with code 26
// inside quotes is split in two because c and d are hexadecimal digits and would otherwise be
// taken into the \x escape.
const ReadingCase readingCases[] = {
    {"numbers separated by a blank", "12 34", {number("12"), number("34"), number("!past")}},
    {"numbers separated by a comma", "12,34", {number("12"), number("34"), number("!past")}},
    {"blank, comma, blank", "12 , 34", {number("12"), number("34"), number("!past")}},
    {"many blanks and a line end",
     "12   ,   34  \r\n56",
     {number("12"), number("34"), number("56"), number("!past")}},
    {"CR LF between lines", "1\r\n2\r\n", {number("1"), number("2"), number("!past")}},
    {"a blank line as numbers",
     "1\r\n\r\n2\r\n",
     {number("1"), number("0"), number("2"), number("!past")}},
    {"a blank line as texts", "a\r\n\r\nb\r\n", {text("a"), text(""), text("b"), text("!past")}},
    {"a quoted comma", "\"a,b\",c,d", {text("a,b"), text("c"), text("d"), text("!past")}},
    {"an unquoted comma", "a,b", {text("a"), text("b"), text("!past")}},
    {"a blank does not end a text", "a b, c d", {text("a b"), text("c d")}},
    {"code 26 ends the data", "1,2\x1a,3\r\n", {number("1"), number("2"), number("!past")}},
    {"code 26 inside quotes",
     "\"ab\x1a"
     "cd\"",
     {text("ab"), text("!past")}},
    {"a last line without CR LF",
     "5,6\r\n7",
     {number("5"), number("6"), number("7"), number("!past")}},
    {"trailing blanks at the end", "5   ", {number("5"), number("!past")}},
    {"only blanks", "   ", {text("!past")}},
    {"no data", "", {number("!past")}},
    {"an LF inside a text field is dropped", "ab\ncd,e", {text("abcd"), text("e")}},
    {"an LF inside a number field stays in it", "1\n2,3", {number("1"), number("3")}},
    {"a CR after an LF in a text field", "ab\n\rcd\r\nx", {text("abcd"), text("x")}},
    {"a CR after an LF in a number field", "\n\r7,8", {number("7"), number("8")}},
    {"a lone CR ends a field", "ab\rcd", {text("ab"), text("cd")}},
    {"text trimmed at both ends", "  \t hello world  ,x", {text("hello world"), text("x")}},
    {"a tab inside a text stays", "a\tb", {text("a\tb")}},
    {"blanks and a line end after a quote", "\"ab\"   \r\nxy", {text("ab"), text("xy")}},
    {"another character after a quote", "\"ab\"cd,e", {text("ab"), text("cd"), text("e")}},
    {"a line end inside quotes", "\"a\r\nb\",c", {text("a\r\nb"), text("c")}},
    {"data ends inside quotes", "\"abc", {text("abc"), text("!past")}},
    {"an empty quoted text", "\"\",x", {text(""), text("x")}},
    {"a quoted item read as a number", "\"12\",5", {number("0"), number("5")}},
    {"a blank then a word after a number", "1 x,2", {number("1"), number("0"), number("2")}},
    {"a number with junk after it", "12abc 7", {number("12"), number("7")}},
    {"too large", "1E39", {number("!overflow")}},
    {"a tab does not end a number", "12\t34,5", {number("12"), number("5")}},
    {"a high-score record",
     "3,\"XYZ\",12345,7\r\n",
     {number("3"), text("XYZ"), number("12345"), number("7"), number("!past")}},
    {"a hand-written record",
     " 3 , XYZ ,  12345 ,7",
     {number("3"), text("XYZ"), number("12345"), number("7"), number("!past")}},
};

TEST(ReadingRules, ItemsComeOutAsTheRulesSay) {
    for (const ReadingCase& reading : readingCases) {
        // One source for all reads of a case: its position is the state that is carried from read
        // to read.
        ByteSource source(reading.data);
        for (std::size_t index = 0; index < reading.reads.size(); ++index) {
            const Read& read = reading.reads[index];
            const std::string got = read.kind == ItemKind::Number ? shown(readNumberItem(source))
                                                                  : shown(readTextItem(source));
            EXPECT_EQ(got, read.expected) << reading.name << ", read " << index + 1;
        }
    }
}

// Unquoted text, quoted text and a number each run past 255 characters. None may be cut there, and
// the failed fourth read shows that no remainder was left over as a further item.
TEST(ReadingRules, FieldsLongerThan255CharactersAreReadWhole) {
    const std::string longText(300, 'a');
    // The only digits other than zero are the last two of 292, so a field cut at 255 characters
    // would read as 0.
    const std::string longNumber = std::string(290, '0') + "42";
    const std::string data = longText + ",\"" + longText + "\"," + longNumber + "\r\n";
    ByteSource source(data);
    EXPECT_EQ(readTextItem(source).text, longText);
    EXPECT_EQ(readTextItem(source).text, longText);
    EXPECT_EQ(readNumberItem(source).value, 42.0f);
    EXPECT_TRUE(readNumberItem(source).error.has_value());
}

// ---------------------------------------------------------------------------------------------
// The machine's operations on real files, each test in a directory of its own.

class TextFileTest : public ::testing::Test {
  protected:
    ScratchDirectory scratch;  // made before the machine, removed after it
    // The machine is built on this platform, so the platform must be declared before it; members
    // are destroyed in reverse order, which keeps it alive as long as the machine.
    Platform platform;
    Machine machine{platform};

    // Everything in the scratch directory besides the files a test made itself.
    std::vector<std::string> strayFiles(std::vector<std::string> expected) const {
        // Lists what is there beyond the expected names; an expected file that is missing goes
        // unnoticed, so callers check those by reading them.
        std::vector<std::string> stray;
        for (const std::string& name : namesIn(scratch.path())) {
            if (std::find(expected.begin(), expected.end(), name) == expected.end()) {
                stray.push_back(name);
            }
        }
        return stray;
    }
};

// The function gets a machine with channel 1 already open for writing and must leave it open,
// since the test closes it.
struct RecordCase {
    std::string_view name;
    std::function<void(Machine&)> write;
    std::string_view expected;
};

// Texts are put in quotes with their blanks kept, and numbers stand bare in the shortest form that
// reads back the same, so 0.1f is "0.1" and not its longer exact value. Minus zero loses its sign,
// and each record ends with CR LF.
const RecordCase recordCases[] = {
    {"a high-score record",
     [](Machine& m) {
         m.writeRecord(1, {3, "XYZ", 12345, 7});
     },
     "3,\"XYZ\",12345,7\r\n"},
    {"zero", [](Machine& m) { m.writeRecord(1, {0}); }, "0\r\n"},
    {"minus zero", [](Machine& m) { m.writeRecord(1, {-0.0}); }, "0\r\n"},
    {"an empty text", [](Machine& m) { m.writeRecord(1, {""}); }, "\"\"\r\n"},
    {"a negative number", [](Machine& m) { m.writeRecord(1, {-5}); }, "-5\r\n"},
    {"the largest score", [](Machine& m) { m.writeRecord(1, {999990.0f}); }, "999990\r\n"},
    {"a text with a comma", [](Machine& m) { m.writeRecord(1, {"a,b"}); }, "\"a,b\"\r\n"},
    {"a text kept as it is", [](Machine& m) { m.writeRecord(1, {"  x\x03 "}); },
     "\"  x\x03 \"\r\n"},
    {"a half", [](Machine& m) { m.writeRecord(1, {0.5f}); }, "0.5\r\n"},
    {"a single's shortest form", [](Machine& m) { m.writeRecord(1, {0.1f}); }, "0.1\r\n"},
    {"a small number", [](Machine& m) { m.writeRecord(1, {-1e-7f}); }, "-1E-07\r\n"},
    {"two records",
     [](Machine& m) {
         m.writeRecord(1, {1, "a"});
         m.writeRecord(1, {2, "b"});
     },
     "1,\"a\"\r\n2,\"b\"\r\n"},
};

// Every case writes to the same name, so each close also has to replace the file of the case
// before; bytes left from a longer record would fail the comparison.
TEST_F(TextFileTest, RecordsAreWrittenInTheirFixedForms) {
    for (const RecordCase& record : recordCases) {
        machine.openTextFile("out.txt", 1, FileMode::Writing);
        record.write(machine);
        machine.closeTextFile(1);
        EXPECT_EQ(readFileBytes("out.txt"), record.expected) << record.name;
    }
}

TEST_F(TextFileTest, AHighScoreRecordIsFifteenCharactersAndALineEnd) {
    machine.openTextFile("hscore.sco", 1, FileMode::Writing);
    machine.writeRecord(1, {3, "XYZ", 12345, 7});
    machine.closeTextFile(1);
    const std::string bytes = readFileBytes("hscore.sco");
    // 15 characters of 3,"XYZ",12345,7 and then CR and LF.
    ASSERT_EQ(bytes.size(), 17u);
    EXPECT_EQ(bytes.substr(15), "\r\n");
}

TEST_F(TextFileTest, AHighScoreTableReadsBackAsItWasWritten) {
    struct Entry {
        float picture;
        std::string name;
        float score;
        float level;
    };
    // The names are the difficult part: an empty one, one with a comma, and one with outer blanks
    // that would be trimmed if it were not quoted.
    const Entry table[5] = {{3, "XYZ", 12345, 7},
                            {1, "", 9000, 5},
                            {5, "a, b", 999990, 99},
                            {2, "  pad  ", 10, 0},
                            {4, "TENLETTERS", 0, 1}};
    machine.openTextFile("hscore.sco", 1, FileMode::Writing);
    for (const Entry& entry : table) {
        machine.writeRecord(1, {entry.picture, entry.name, entry.score, entry.level});
    }
    machine.closeTextFile(1);

    // Channel 1 is used again for reading, which works only because the close above freed it and
    // put the file in place.
    machine.openTextFile("hscore.sco", 1, FileMode::Reading);
    for (const Entry& entry : table) {
        EXPECT_EQ(machine.readNumber(1), entry.picture);
        EXPECT_EQ(machine.readString(1), entry.name);
        EXPECT_EQ(machine.readNumber(1), entry.score);
        EXPECT_EQ(machine.readNumber(1), entry.level);
    }
    // The twenty items must be all there are: the last line end does not count as one more empty
    // item.
    EXPECT_FATAL(machine.readNumber(1), ErrorMessage::InputPastEndOfFile);
}

// The list includes the largest single, the smallest normal one and the smallest of all, where
// digits lost in the writing would show first. The comparison is exact.
TEST_F(TextFileTest, NumbersThatAreNotWholeReadBackTheSame) {
    const float values[] = {0.1f,    -0.3f,   1e-7f,   123456.789f,
                            FLT_MAX, FLT_MIN, -1e-30f, std::numeric_limits<float>::denorm_min(),
                            1e20f,   2.5f};
    machine.openTextFile("numbers.txt", 1, FileMode::Writing);
    for (const float value : values) {
        machine.writeRecord(1, {value});
    }
    machine.writeRecord(1, {0.1});  // a double that is no single reads back as its nearest single
    machine.closeTextFile(1);
    machine.openTextFile("numbers.txt", 1, FileMode::Reading);
    for (const float value : values) {
        EXPECT_EQ(machine.readNumber(1), value);
    }
    EXPECT_EQ(machine.readNumber(1), 0.1f);
}

// Even 1e20f and the largest single are written out digit by digit, without an exponent or a
// decimal point.
TEST_F(TextFileTest, LargeWholeNumbersAreWrittenAsDigitsAlone) {
    const float values[] = {1e20f, -3e12f, 16777216.0f, FLT_MAX};
    for (const float value : values) {
        machine.openTextFile("out.txt", 1, FileMode::Writing);
        machine.writeRecord(1, {value});
        machine.closeTextFile(1);
        const std::string written = readFileBytes("out.txt");
        // The first character that is neither a digit nor a minus must be the CR, which stands two
        // from the end. A point, a blank or an E would be found earlier.
        EXPECT_EQ(written.find_first_not_of("-0123456789"), written.size() - 2) << written;
        machine.openTextFile("out.txt", 1, FileMode::Reading);
        EXPECT_EQ(machine.readNumber(1), value) << written;
        machine.closeTextFile(1);
    }
}

// Infinity has no written form that could be read back, so the write itself fails, with the same
// message as reading a number too large.
TEST_F(TextFileTest, AnInfiniteNumberCannotBeWritten) {
    machine.openTextFile("out.txt", 1, FileMode::Writing);
    EXPECT_FATAL(machine.writeRecord(1, {std::numeric_limits<float>::infinity()}),
                 ErrorMessage::Overflow);
}

// Commas, blanks and line ends all separate these items, so the reader does not care where a line
// stops: the 3 ends the first line and "four" begins the second. The unquoted five loses its
// trailing blank.
TEST_F(TextFileTest, AFileIsReadItemByItemAcrossLines) {
    writeFileBytes("data.txt", "1, 2 3\r\n\"four\", five \r\n6");
    machine.openTextFile("data.txt", 1, FileMode::Reading);
    EXPECT_EQ(machine.readNumber(1), 1.0f);
    EXPECT_EQ(machine.readNumber(1), 2.0f);
    EXPECT_EQ(machine.readNumber(1), 3.0f);
    EXPECT_EQ(machine.readString(1), "four");
    EXPECT_EQ(machine.readString(1), "five");
    EXPECT_EQ(machine.readNumber(1), 6.0f);
    EXPECT_FATAL(machine.readString(1), ErrorMessage::InputPastEndOfFile);
}

// The number is one digit after 1000 blanks, so the read uses 1001 bytes and must cost at least
// 1001 units on top of the price of a call. Skipped blanks are not free.
TEST_F(TextFileTest, ReadsAreChargedByTheBytesTheyUse) {
    writeFileBytes("data.txt", std::string(1000, ' ') + "5");
    machine.openTextFile("data.txt", 1, FileMode::Reading);
    const Nanoseconds before = machine.emulatedTime();
    machine.readNumber(1);
    const Nanoseconds charged = machine.emulatedTime() - before;
    EXPECT_GE(charged,
              costOf(Operation::ReadNumber).perCall + 1001 * costOf(Operation::ReadNumber).perUnit);
}

// The reads alternate between the channels, so a position shared by both would give the wrong
// item. 1 and 255 are the two ends of the allowed range.
TEST_F(TextFileTest, ChannelsAreIndependent) {
    writeFileBytes("a.txt", "1,2");
    writeFileBytes("b.txt", "10,20");
    machine.openTextFile("a.txt", 1, FileMode::Reading);
    machine.openTextFile("b.txt", 255, FileMode::Reading);
    machine.openTextFile("c.txt", 7, FileMode::Writing);
    EXPECT_EQ(machine.readNumber(255), 10.0f);
    EXPECT_EQ(machine.readNumber(1), 1.0f);
    machine.writeRecord(7, {"x"});
    EXPECT_EQ(machine.readNumber(255), 20.0f);
    EXPECT_EQ(machine.readNumber(1), 2.0f);
    machine.closeTextFile(1);
    machine.closeTextFile(255);
    machine.closeTextFile(7);
    EXPECT_EQ(readFileBytes("c.txt"), "\"x\"\r\n");
    machine.openTextFile("a.txt", 1, FileMode::Reading);  // a closed channel can be used again
    EXPECT_EQ(machine.readNumber(1), 1.0f);
}

// ---------------------------------------------------------------------------------------------
// The failures.

TEST_F(TextFileTest, ChannelsOutside1To255AreRefused) {
    // The file exists and can be read, so the channel's number is the only possible cause of the
    // failures below.
    writeFileBytes("data.txt", "1");
    // 0 and 256 lie just outside the range. Even a close is refused for them, although closing an
    // unused channel within the range does nothing.
    for (const int channel : {0, -1, 256, 1000}) {
        EXPECT_FATAL(machine.openTextFile("data.txt", channel, FileMode::Reading),
                     ErrorMessage::BadFileNameOrNumber);
        EXPECT_FATAL(machine.readNumber(channel), ErrorMessage::BadFileNameOrNumber);
        EXPECT_FATAL(machine.readString(channel), ErrorMessage::BadFileNameOrNumber);
        EXPECT_FATAL(machine.writeRecord(channel, {1}), ErrorMessage::BadFileNameOrNumber);
        EXPECT_FATAL(machine.closeTextFile(channel), ErrorMessage::BadFileNameOrNumber);
    }
}

TEST_F(TextFileTest, AChannelInUseAndAChannelNotOpen) {
    writeFileBytes("data.txt", "1");
    // A channel within the range but not open gives the same message as a number outside it.
    EXPECT_FATAL(machine.readNumber(3), ErrorMessage::BadFileNameOrNumber);
    EXPECT_FATAL(machine.writeRecord(3, {1}), ErrorMessage::BadFileNameOrNumber);
    EXPECT_NO_THROW(machine.closeTextFile(3));  // closing a closed channel does nothing

    // An open channel refuses a second open whatever the file or the mode; it has to be closed
    // first.
    machine.openTextFile("data.txt", 1, FileMode::Reading);
    EXPECT_FATAL(machine.openTextFile("data.txt", 1, FileMode::Reading),
                 ErrorMessage::FileAlreadyOpen);
    EXPECT_FATAL(machine.openTextFile("other.txt", 1, FileMode::Writing),
                 ErrorMessage::FileAlreadyOpen);
    // The two wrong directions fail differently: writing to a reader is a bad file mode, while
    // reading from a writer is input past the end of the file.
    EXPECT_FATAL(machine.writeRecord(1, {1}), ErrorMessage::BadFileMode);
    EXPECT_EQ(machine.readNumber(1), 1.0f);  // the failures left the channel as it was

    machine.openTextFile("out.txt", 2, FileMode::Writing);
    EXPECT_FATAL(machine.readNumber(2), ErrorMessage::InputPastEndOfFile);
    EXPECT_FATAL(machine.readString(2), ErrorMessage::InputPastEndOfFile);
    // Exactly one extra name: the file behind out.txt under its temporary name. It also shows that
    // the refused open of other.txt left nothing behind.
    EXPECT_EQ(strayFiles({"data.txt"}).size(), 1u) << "the new file, not yet named";
}

// Readers may share a file, but a writer needs it alone, and this is decided by the file itself
// and not by the spelling of its name.
TEST_F(TextFileTest, AFileBeingWrittenCannotBeOpenedAgain) {
    writeFileBytes("old.txt", "1");
    machine.openTextFile("old.txt", 1, FileMode::Reading);
    EXPECT_NO_THROW(machine.openTextFile("./old.txt", 2, FileMode::Reading))
        << "two readers may share a file";
    EXPECT_FATAL(machine.openTextFile("old.txt", 3, FileMode::Writing),
                 ErrorMessage::FileAlreadyOpen);
    machine.closeTextFile(1);
    machine.closeTextFile(2);

    machine.openTextFile("old.txt", 1, FileMode::Writing);
    machine.openTextFile("new.txt", 2, FileMode::Writing);
    // The link is made after the file was opened for writing, so the clash has to be found by
    // following the link at the later open.
    std::filesystem::create_symlink("old.txt", "link.txt");
    for (const std::string_view name : {"old.txt", "./old.txt", "link.txt", "new.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_FATAL(machine.openTextFile(name, 3, FileMode::Writing),
                     ErrorMessage::FileAlreadyOpen);
    }
    // The old contents still lie on the disk, but a reader is refused while a writer has the file.
    EXPECT_FATAL(machine.openTextFile("link.txt", 3, FileMode::Reading),
                 ErrorMessage::FileAlreadyOpen);
    EXPECT_FATAL(machine.openTextFile("new.txt", 3, FileMode::Reading),
                 ErrorMessage::FileNotFound);  // it is made at the close
    machine.closeTextFile(1);
    machine.closeTextFile(2);
    // Closing the writer has to release its claim on the file as well as its channel.
    EXPECT_NO_THROW(machine.openTextFile("old.txt", 3, FileMode::Writing));
}

struct OpenFailureCase {
    std::string_view name;
    std::string_view fileName;
    FileMode mode;
    ErrorMessage expected;
};

// The table separates causes that look alike: a missing last part of the path is a file not found,
// while a missing or unusable folder before it is a path not found.
TEST_F(TextFileTest, OpeningFailsWithTheMessageOfItsCause) {
    writeFileBytes("plain.txt", "1");
    std::filesystem::create_directory("folder");
    std::filesystem::create_symlink("nowhere/at/all", "dangling");
    // Longer than the 255 bytes Linux file systems commonly allow for a name, so the system
    // refuses it before any question of existence.
    const std::string longName(300, 'a');
    const OpenFailureCase cases[] = {
        {"a missing file", "missing.txt", FileMode::Reading, ErrorMessage::FileNotFound},
        {"a missing file in a folder", "folder/missing.txt", FileMode::Reading,
         ErrorMessage::FileNotFound},
        {"a missing folder, reading", "nofolder/x.txt", FileMode::Reading,
         ErrorMessage::PathNotFound},
        {"a missing folder, writing", "nofolder/x.txt", FileMode::Writing,
         ErrorMessage::PathNotFound},
        {"a file used as a folder, reading", "plain.txt/x", FileMode::Reading,
         ErrorMessage::PathNotFound},
        {"a file used as a folder, writing", "plain.txt/x", FileMode::Writing,
         ErrorMessage::PathNotFound},
        {"a folder, reading", "folder", FileMode::Reading, ErrorMessage::PathFileAccessError},
        {"a folder, writing", "folder", FileMode::Writing, ErrorMessage::PathFileAccessError},
        {"the current folder", ".", FileMode::Writing, ErrorMessage::PathFileAccessError},
        {"a device, writing", "/dev/null", FileMode::Writing, ErrorMessage::PathFileAccessError},
        {"a link to nowhere, reading", "dangling", FileMode::Reading, ErrorMessage::FileNotFound},
        {"an empty name", "", FileMode::Reading, ErrorMessage::BadFileNameOrNumber},
        {"a name too long", longName, FileMode::Reading, ErrorMessage::BadFileNameOrNumber},
    };
    for (const OpenFailureCase& failure : cases) {
        SCOPED_TRACE(failure.name);
        EXPECT_FATAL(machine.openTextFile(failure.fileName, 1, failure.mode), failure.expected);
        // All cases use channel 1, so a failed open that kept the channel would break here and not
        // in some later case.
        EXPECT_NO_THROW(machine.openTextFile("plain.txt", 1, FileMode::Reading))
            << "the channel must stay free";
        machine.closeTextFile(1);
    }
    // A refused open for writing must not leave its temporary file behind.
    EXPECT_TRUE(strayFiles({"plain.txt", "folder", "dangling"}).empty());
    // A writer that replaced its target by renaming would, run as a superuser, turn the device
    // into a plain file.
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST_F(TextFileTest, AFileLockedByAnotherProgramIsRefused) {
    writeFileBytes("locked.txt", "1");
    // A flock lock belongs to the open file and not to the process, so this second descriptor
    // blocks the machine just as another program's would.
    const int other = ::open("locked.txt", O_RDWR);
    ASSERT_GE(other, 0);
    // LOCK_NB makes a lock that cannot be had fail at once and not hang the test.
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_FATAL(machine.openTextFile("locked.txt", 1, FileMode::Reading),
                 ErrorMessage::PermissionDenied);
    EXPECT_FATAL(machine.openTextFile("locked.txt", 1, FileMode::Writing),
                 ErrorMessage::PermissionDenied);
    ::flock(other, LOCK_UN);
    ::flock(other, LOCK_SH);  // a reader's lock stops a writer only
    // With the other side down to a shared lock, a reader gets in while a writer is still refused.
    EXPECT_NO_THROW(machine.openTextFile("locked.txt", 1, FileMode::Reading));
    machine.closeTextFile(1);
    EXPECT_FATAL(machine.openTextFile("locked.txt", 2, FileMode::Writing),
                 ErrorMessage::PermissionDenied);
    ::close(other);
    // The refused writes must neither have emptied the file nor left a temporary one.
    EXPECT_EQ(readFileBytes("locked.txt"), "1");
    EXPECT_TRUE(strayFiles({"locked.txt"}).empty());
}

// Sets or clears the immutable attribute, which stops even a superuser from writing a file.
bool setImmutable(int descriptor, bool immutable) {
    // The present flags are read first so that only the one bit changes and the file's other
    // attributes survive. The answer is false where the file system has no such attribute or the
    // process lacks the right to set it.
    int flags = 0;
    if (::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) != 0) {
        return false;
    }
    flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    return ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
}

TEST_F(TextFileTest, AFileThatMayNotBeWrittenIsRefused) {
    writeFileBytes("fixed.txt", "old");
    // Opened before the file is protected and kept open, because the attribute has to be cleared
    // through it at the end. Reading rights are enough for that.
    const int descriptor = ::open("fixed.txt", O_RDONLY);
    ASSERT_GE(descriptor, 0);
    // Permission bits do not hold back a superuser, so such a run needs the immutable attribute,
    // while an ordinary user needs only mode 0444.
    const bool superuser = ::geteuid() == 0;
    if (!superuser) {
        ::chmod("fixed.txt", 0444);
    } else if (!setImmutable(descriptor, true)) {
        ::close(descriptor);
        GTEST_SKIP() << "permission bits do not stop a superuser, and this file system has no "
                        "immutable attribute";
    }
    // The checks from here to the clearing do not return on failure; an assertion that did would
    // leave the file immutable.
    EXPECT_FATAL(machine.openTextFile("fixed.txt", 1, FileMode::Writing),
                 ErrorMessage::PathFileAccessError);
    EXPECT_NO_THROW(machine.openTextFile("fixed.txt", 1, FileMode::Reading));
    // An immutable file cannot be deleted, so the scratch directory could not be removed with the
    // attribute still set.
    if (superuser) {
        setImmutable(descriptor, false);
    }
    ::close(descriptor);
    EXPECT_EQ(readFileBytes("fixed.txt"), "old");
    EXPECT_TRUE(strayFiles({"fixed.txt"}).empty());
}

TEST_F(TextFileTest, RunningOutOfFileDescriptorsIsTooManyFiles) {
    writeFileBytes("data.txt", "1");
    // A failure met once before the descriptors run out: a sanitizer checks each type the first
    // time it meets it, and needs a descriptor to do so.
    EXPECT_FATAL(machine.readNumber(1), ErrorMessage::BadFileNameOrNumber);
    // The limit holds for the whole process, so the old one is kept and put back. Only the soft
    // limit is lowered, since an ordinary process could not raise a lowered hard limit again.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    std::vector<int> held;
    rlimit low = saved;
    // A small limit keeps the loop below to a few dozen opens.
    low.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    // Takes every free descriptor; the loop ends at the first open that fails.
    for (int descriptor; (descriptor = ::open("data.txt", O_RDONLY)) >= 0;) {
        held.push_back(descriptor);
    }
    // Must come straight after the failed open, before another call changes errno. It confirms
    // that the limit was the cause.
    EXPECT_EQ(errno, EMFILE);
    EXPECT_FATAL(machine.openTextFile("data.txt", 1, FileMode::Reading),
                 ErrorMessage::TooManyFiles);
    EXPECT_FATAL(machine.openTextFile("new.txt", 2, FileMode::Writing), ErrorMessage::TooManyFiles);
    for (const int descriptor : held) {
        ::close(descriptor);
    }
    ::setrlimit(RLIMIT_NOFILE, &saved);
    // With the descriptors given back, the same channel must work: the failed open did not keep
    // it.
    EXPECT_NO_THROW(machine.openTextFile("data.txt", 1, FileMode::Reading));
}

// A small file system mounted in the scratch directory, seen by this test process alone.
class SmallFileSystem {
  public:
    // If the private namespace or the mount is refused, which is usual without superuser rights,
    // the object stays unmounted and the test asks mounted() and skips.
    SmallFileSystem(const std::string& where, const std::string& options) : where_(where) {
        std::filesystem::create_directory(where);
        if (!privateMounts()) {
            return;
        }
        mounted_ = ::mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallFileSystem() {
        // MNT_DETACH removes the mount even while a file on it is open. That happens here: the
        // object is local to a test and goes before the fixture's machine, which may still hold a
        // channel.
        if (mounted_) {
            ::umount2(where_.c_str(), MNT_DETACH);
        }
    }
    bool mounted() const { return mounted_; }
    // Files needed by a test have to be written before this call, since nothing can be written
    // afterwards.
    bool remountReadOnly() {
        return ::mount("tmpfs", where_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

  private:
    // Mounts made from here on stay inside this process: they cannot outlive the test.
    static bool privateMounts() {
        // Static, so the process leaves the shared namespace once and later tests reuse the
        // answer. The second step is needed because the new namespace may still pass its mounts on
        // to the one it was copied from.
        static const bool done = ::unshare(CLONE_NEWNS) == 0 &&
                                 ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        return done;
    }

    std::string where_;
    bool mounted_ = false;
};

// The new contents go to a separate file, so running out of space can only cost the new file.
TEST_F(TextFileTest, AFullDiskWhileWritingLeavesTheOldFileWhole) {
    SmallFileSystem disk("disk", "size=64k,nr_inodes=64");
    if (!disk.mounted()) {
        GTEST_SKIP() << "no small file system can be mounted here (needs CAP_SYS_ADMIN)";
    }
    writeFileBytes("disk/hscore.sco", "1,\"OLD\",5,1\r\n");
    machine.openTextFile("disk/hscore.sco", 1, FileMode::Writing);
    const std::string name(200, 'N');
    bool full = false;
    // A record takes about 208 bytes, 200 of them the name, so 64 KiB hold roughly 315 and the
    // disk is full well before 1000. The bound only stops a run in which the limit does not hold.
    for (int record = 0; record < 1000 && !full; ++record) {
        try {
            machine.writeRecord(1, {record, name});
        } catch (const FatalError& error) {
            EXPECT_EQ(error.message(), ErrorMessage::DiskFull);
            full = true;
        }
    }
    EXPECT_TRUE(full);
    EXPECT_EQ(readFileBytes("disk/hscore.sco"), "1,\"OLD\",5,1\r\n");
    // The half-written temporary file must be gone too, since it would go on filling the disk.
    EXPECT_EQ(namesIn("disk"), std::vector<std::string>{"hscore.sco"});
    // The close must do nothing: if it still put the cut-off file in place, the old table would be
    // lost after all.
    EXPECT_NO_THROW(machine.closeTextFile(1));  // the channel was released
    EXPECT_EQ(readFileBytes("disk/hscore.sco"), "1,\"OLD\",5,1\r\n");
}

// Here the file system runs out of inodes while it still has space: the loop makes empty files
// until one is refused.
TEST_F(TextFileTest, AFullDirectoryIsTooManyFiles) {
    SmallFileSystem disk("disk", "size=64k,nr_inodes=4");
    if (!disk.mounted()) {
        GTEST_SKIP() << "no small file system can be mounted here (needs CAP_SYS_ADMIN)";
    }
    writeFileBytes("disk/hscore.sco", "old");
    for (int index = 0;; ++index) {
        ASSERT_LT(index, 10) << "the inode limit did not hold";
        const int descriptor =
            ::open(("disk/f" + std::to_string(index)).c_str(), O_CREAT | O_WRONLY, 0644);
        if (descriptor < 0) {
            break;
        }
        ::close(descriptor);
    }
    EXPECT_FATAL(machine.openTextFile("disk/new.txt", 1, FileMode::Writing),
                 ErrorMessage::TooManyFiles);
    // Even a file that exists cannot be opened for writing, because its replacement needs an inode
    // of its own until the close.
    EXPECT_FATAL(machine.openTextFile("disk/hscore.sco", 1, FileMode::Writing),
                 ErrorMessage::TooManyFiles);
    EXPECT_EQ(readFileBytes("disk/hscore.sco"), "old");
}

// The refusal comes at the open, before any record is written, both for a file that exists and for
// a new one. Reading still works.
TEST_F(TextFileTest, AReadOnlyFileSystemRefusesWriting) {
    SmallFileSystem disk("disk", "size=64k");
    if (!disk.mounted()) {
        GTEST_SKIP() << "no small file system can be mounted here (needs CAP_SYS_ADMIN)";
    }
    writeFileBytes("disk/hscore.sco", "old");
    ASSERT_TRUE(disk.remountReadOnly());
    EXPECT_FATAL(machine.openTextFile("disk/hscore.sco", 1, FileMode::Writing),
                 ErrorMessage::PathFileAccessError);
    EXPECT_FATAL(machine.openTextFile("disk/new.txt", 1, FileMode::Writing),
                 ErrorMessage::PathFileAccessError);
    machine.openTextFile("disk/hscore.sco", 1, FileMode::Reading);
    EXPECT_EQ(machine.readString(1), "old");
}

TEST_F(TextFileTest, ReadingPastTheItemsAndANumberTooLarge) {
    writeFileBytes("data.txt", "1E39,5\r\n");
    machine.openTextFile("data.txt", 1, FileMode::Reading);
    EXPECT_FATAL(machine.readNumber(1), ErrorMessage::Overflow);
    // The number that was too large is used up by its failed read, so the next read gives the 5
    // and does not fail on the same item again.
    EXPECT_EQ(machine.readNumber(1), 5.0f);
    // Past the end, reads go on failing for numbers and texts alike.
    EXPECT_FATAL(machine.readNumber(1), ErrorMessage::InputPastEndOfFile);
    EXPECT_FATAL(machine.readString(1), ErrorMessage::InputPastEndOfFile);
}

// The error carries the name of the machine's operation and the place of the call, which must be
// this test and not a file inside the machine.
TEST_F(TextFileTest, AFailureNamesTheOperationAndItsCaller) {
    try {
        machine.openTextFile("missing.txt", 1, FileMode::Reading);
        // Reached only if the open did not throw; without it the test would pass with nothing
        // checked.
        FAIL() << "no fatal error";
    } catch (const FatalError& error) {
        EXPECT_EQ(error.operation(), "openTextFile");
        EXPECT_NE(std::string(error.caller().file_name()).find("text_files_tests"),
                  std::string::npos);
    }
}

// ---------------------------------------------------------------------------------------------
// A file opened for writing replaces the old one only when it is closed.

constexpr std::string_view oldTable = "1,\"OLD\",500,3\r\n";

// The record is written but not yet visible under the file's name; the close swaps the new
// contents in and leaves no temporary file.
TEST_F(TextFileTest, TheOldFileStaysUntilTheClose) {
    writeFileBytes("hscore.sco", oldTable);
    machine.openTextFile("hscore.sco", 1, FileMode::Writing);
    machine.writeRecord(1, {2, "NEW", 900, 4});
    EXPECT_EQ(readFileBytes("hscore.sco"), oldTable);
    machine.closeTextFile(1);
    EXPECT_EQ(readFileBytes("hscore.sco"), "2,\"NEW\",900,4\r\n");
    EXPECT_TRUE(strayFiles({"hscore.sco"}).empty());
}

// Opening for writing promises a new file even if no record follows, so the close empties an
// existing file and creates a missing one.
TEST_F(TextFileTest, OpeningForWritingAndClosingAtOnceLeavesAnEmptyFile) {
    writeFileBytes("hscore.sco", oldTable);
    machine.openTextFile("hscore.sco", 1, FileMode::Writing);
    machine.closeTextFile(1);
    EXPECT_EQ(readFileBytes("hscore.sco"), "");
    machine.openTextFile("fresh.txt", 1, FileMode::Writing);
    machine.closeTextFile(1);
    EXPECT_TRUE(std::filesystem::exists("fresh.txt"));
    EXPECT_EQ(readFileBytes("fresh.txt"), "");
    EXPECT_TRUE(strayFiles({"hscore.sco", "fresh.txt"}).empty());
}

// Two writers are open when the end comes, one over an old file and one for a new name. A fatal
// end throws both away: the table stays, other.txt never appears, and the temporary files are
// removed.
TEST_F(TextFileTest, AFatalErrorBeforeTheCloseLeavesTheOldFileWhole) {
    writeFileBytes("hscore.sco", oldTable);
    machine.openTextFile("hscore.sco", 1, FileMode::Writing);
    machine.writeRecord(1, {2, "NEW", 900, 4});
    machine.openTextFile("other.txt", 2, FileMode::Writing);
    EXPECT_NE(machine.finish(Machine::EndKind::Fatal), 0);
    EXPECT_EQ(readFileBytes("hscore.sco"), oldTable);
    EXPECT_FALSE(std::filesystem::exists("other.txt"));
    EXPECT_TRUE(strayFiles({"hscore.sco"}).empty());
}

// The counterpart of the fatal end: both writers are completed as if closed by hand, even the one
// without a record, and the result is 0. The open reader on channel 9 must not get in the way.
TEST_F(TextFileTest, AnOrderlyEndClosesEveryChannel) {
    writeFileBytes("hscore.sco", oldTable);
    writeFileBytes("data.txt", "1");
    machine.openTextFile("data.txt", 9, FileMode::Reading);
    machine.openTextFile("hscore.sco", 1, FileMode::Writing);
    machine.writeRecord(1, {2, "NEW", 900, 4});
    machine.openTextFile("other.txt", 200, FileMode::Writing);
    EXPECT_EQ(machine.finish(Machine::EndKind::Orderly), 0);
    EXPECT_EQ(readFileBytes("hscore.sco"), "2,\"NEW\",900,4\r\n");
    EXPECT_EQ(readFileBytes("other.txt"), "");
    EXPECT_TRUE(strayFiles({"hscore.sco", "data.txt", "other.txt"}).empty());
}

TEST_F(TextFileTest, AProgramKilledBeforeTheCloseLeavesTheOldFileWhole) {
    writeFileBytes("hscore.sco", oldTable);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child builds a machine of its own and does not use the copy of the fixture's that
        // came with the fork.
        Platform childPlatform;
        Machine childMachine{childPlatform};
        childMachine.openTextFile("hscore.sco", 1, FileMode::Writing);
        // SIGKILL, raised right after this, cannot be caught, so no destructor or cleanup runs.
        // The old file has to survive through the way the new one is written, not through any
        // tidying up.
        childMachine.writeRecord(1, {2, "NEW", 900, 4});
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Shows that the child got as far as the kill; one that ended in some other way would leave
    // the old file unchanged and prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(readFileBytes("hscore.sco"), oldTable);
}

// A replacement made as a fresh file would have default permissions and, put at the link's name,
// would destroy the link. Both have to be carried over from the old file.
TEST_F(TextFileTest, TheNewFileKeepsTheOldOnesPermissionsAndLinks) {
    writeFileBytes("real.sco", oldTable);
    ::chmod("real.sco", 0640);
    std::filesystem::create_symlink("real.sco", "hscore.sco");
    machine.openTextFile("hscore.sco", 1, FileMode::Writing);
    machine.writeRecord(1, {2, "NEW", 900, 4});
    machine.closeTextFile(1);
    EXPECT_TRUE(std::filesystem::is_symlink("hscore.sco"));
    EXPECT_EQ(readFileBytes("real.sco"), "2,\"NEW\",900,4\r\n");
    struct stat status {};
    ASSERT_EQ(::stat("real.sco", &status), 0);
    // The mask drops the bits for the file's type, so that only the permission bits are compared.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_TRUE(strayFiles({"hscore.sco", "real.sco"}).empty());
}

// The name is relative, so the place has to be settled at the open: a close that resolved it again
// would put the file into "elsewhere".
TEST_F(TextFileTest, TheCloseFindsTheFileAfterTheCurrentFolderChanged) {
    std::filesystem::create_directory("elsewhere");
    machine.openTextFile("hscore.sco", 1, FileMode::Writing);
    machine.writeRecord(1, {1});
    std::filesystem::current_path("elsewhere");
    machine.closeTextFile(1);
    // Back to the scratch directory before the checks, which use relative names themselves.
    std::filesystem::current_path(scratch.path());
    EXPECT_EQ(readFileBytes("hscore.sco"), "1\r\n");
    EXPECT_TRUE(namesIn("elsewhere").empty());
}

}  // namespace
}  // namespace pinwheel::testing
