/*
 * Turns the argument list into RunnerOptions, or throws UsageError at the first thing it cannot
 * accept. The first argument picks the program; the rest are walked in order, and small parsers
 * convert the values. The names of the value options given are kept as well, because a field in
 * RunnerOptions cannot show which option set it. Conflicts with a replay or a daily game are
 * checked after the walk, so they are found whatever the order of the options.
 */
#include "runner_options.h"

#include <algorithm>
#include <charconv>

#include "platform/daily_game.h"

namespace pinwheel::runner {

namespace {

// Accepts the text only if the number fills it. from_chars stops quietly at the first character
// that doesn't fit, so "12ms" would pass as 12 without the test of end; a number too large for
// long long comes back as an error.
std::optional<long long> wholeNumber(std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

Nanoseconds milliseconds(std::string_view text, const std::string& option) {
    const std::optional<long long> value = wholeNumber(text);
    // The upper bound keeps the multiplication from overflowing: 10^12 ms times 10^6 is 10^18 ns,
    // and a signed 64-bit number holds about 9.2 × 10^18.
    if (!value || *value < 0 || *value > 1'000'000'000'000LL) {
        throw UsageError(option + ": \"" + std::string(text) + "\" is no time in milliseconds");
    }
    return *value * nanosecondsPerMillisecond;
}

// "HH:MM:SS.cc", the hundredths optional.
Nanoseconds timeOfDay(std::string_view text) {
    // Reads the two digits at `at`, with `limit` itself excluded. The size test comes first
    // because substr throws std::out_of_range when it starts past the end.
    const auto field = [&](std::size_t at, long long limit) -> std::optional<long long> {
        if (text.size() < at + 2) {
            return std::nullopt;
        }
        const std::optional<long long> value = wholeNumber(text.substr(at, 2));
        return value && *value >= 0 && *value < limit ? value : std::nullopt;
    };
    // The length is tested first, so a short text never has its third or sixth character read. The
    // fields below are read even when the shape is wrong, so they rely on their own size test.
    const bool shaped = (text.size() == 8 || (text.size() == 11 && text[8] == '.')) &&
                        text[2] == ':' && text[5] == ':';
    const auto hours = field(0, 24);
    const auto minutes = field(3, 60);
    const auto seconds = field(6, 60);
    const auto hundredths = text.size() == 11 ? field(9, 100) : std::optional<long long>(0);
    if (!shaped || !hours || !minutes || !seconds || !hundredths) {
        throw UsageError("--clock: \"" + std::string(text) + "\" is not HH:MM:SS.cc");
    }
    // 12:34:56.78 gives (12 * 60 + 34) * 60 + 56 = 45,296 seconds, plus 78 * 10 = 780
    // milliseconds.
    return ((*hours * 60 + *minutes) * 60 + *seconds) * nanosecondsPerSecond +
           *hundredths * 10 * nanosecondsPerMillisecond;
}

Moment moment(std::string_view text, const std::string& option) {
    // Splitting at the first colon leaves later ones to the file name: "500:a:b.png" is 500 and
    // "a:b.png". An empty time is refused further on, by milliseconds().
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon + 1 == text.size()) {
        throw UsageError(option + ": \"" + std::string(text) + "\" is not MS:FILE");
    }
    const std::string_view time = text.substr(0, colon);
    Moment moment;
    moment.file = std::string(text.substr(colon + 1));
    if (time != "end") {
        moment.at = milliseconds(time, option);
    }
    return moment;
}

// "MS:LENGTH", both in milliseconds.
Interruption interruption(std::string_view text, const std::string& option) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        throw UsageError(option + ": \"" + std::string(text) + "\" is not MS:LENGTH");
    }
    // "100:" and "100:20:5" both fail here, since neither an empty text nor "20:5" is a whole
    // number.
    return {milliseconds(text.substr(0, colon), option),
            milliseconds(text.substr(colon + 1), option)};
}

// An option missing from this list is refused as unknown before parseRunnerOptions compares it by
// name, so a new one with a value has to be added in both places.
bool takesValue(std::string_view option) {
    for (const std::string_view known :
         {"--clock", "--daily", "--keys", "--until", "--shot", "--dump", "--tones", "--report",
          "--record", "--replay", "--resume", "--video", "--pause", "--stall"}) {
        if (option == known) {
            return true;
        }
    }
    return false;
}

// The recording holds the start time, the keys, pauses and stalls (but for what comes live after
// a resume) and whether the logo program ran.
void refuseWhatAReplayDecides(const RunnerOptions& options, const std::vector<std::string>& given) {
    if (options.replayFile.empty()) {
        return;
    }
    const std::string how = options.resume ? "--resume" : "--replay";
    if (options.program != Program::Game) {
        throw UsageError(how + " is for the game, which records its logo program too");
    }
    for (const std::string& option : given) {
        // Keys, pauses and stalls are let through for a resume, where they apply to the live part;
        // the start time is settled by the recording either way.
        const bool live = option == "--keys" || option == "--pause" || option == "--stall";
        if (option == "--clock" || option == "--daily" || (live && !options.resume)) {
            throw UsageError(option + " cannot go with " + how + ": the recording decides it");
        }
    }
    // Read from the field because --no-prelude takes no value and never enters `given`.
    if (!options.prelude) {
        throw UsageError("--no-prelude cannot go with " + how +
                         ": the recording says whether the logo program ran");
    }
}

// A daily game starts at its day's clock, and the game is what deals it.
void refuseClockWithDaily(const RunnerOptions& options, const std::vector<std::string>& given) {
    if (options.daily.empty()) {
        return;
    }
    if (options.program != Program::Game) {
        throw UsageError("--daily is for the game");
    }
    // The field can't answer this: --clock and --daily both set startTimeOfDay, and the later one
    // would silently win.
    if (std::find(given.begin(), given.end(), "--clock") != given.end()) {
        throw UsageError("--clock cannot go with --daily: the day decides the clock");
    }
}

}  // namespace

RunnerOptions parseRunnerOptions(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        throw UsageError("no program named (game or prelude)");
    }
    RunnerOptions options;
    std::vector<std::string> given;
    if (arguments[0] == "game") {
        options.program = Program::Game;
    } else if (arguments[0] == "prelude") {
        options.program = Program::Prelude;
    } else {
        throw UsageError("unknown program \"" + arguments[0] + "\" (game or prelude)");
    }
    for (std::size_t index = 1; index < arguments.size(); ++index) {
        const std::string& option = arguments[index];
        if (option == "--no-prelude") {
            if (options.program != Program::Game) {
                throw UsageError("--no-prelude is for the game only");
            }
            options.prelude = false;
            continue;
        }
        if (!takesValue(option)) {
            throw UsageError("unknown option \"" + option + "\"");
        }
        // Keeps the step to the next argument within the vector. Whatever stands there is taken as
        // the value, even if it looks like an option: "--keys --until" names a file "--until".
        if (index + 1 == arguments.size()) {
            throw UsageError(option + " needs a value");
        }
        const std::string& value = arguments[++index];
        if (option == "--clock") {
            options.startTimeOfDay = timeOfDay(value);
        } else if (option == "--daily") {
            const std::optional<daily::Day> day = daily::parseDay(value);
            if (!day) {
                throw UsageError("--daily: \"" + value + "\" is no day (YYYY-MM-DD)");
            }
            options.daily = value;
            options.startTimeOfDay = daily::startTimeOfDay(*day);
        } else if (option == "--keys") {
            options.keysFile = value;
        } else if (option == "--until") {
            options.until = milliseconds(value, option);
        } else if (option == "--shot") {
            // Shots, dumps, pauses and stalls add up when repeated, while a repeated --until or
            // --report keeps its last value.
            options.shots.push_back(moment(value, option));
        } else if (option == "--dump") {
            options.dumps.push_back(moment(value, option));
        } else if (option == "--tones") {
            options.tonesFile = value;
        } else if (option == "--report") {
            options.reportFile = value;
        } else if (option == "--record") {
            options.recordFile = value;
        } else if (option == "--replay" || option == "--resume") {
            // Both options fill replayFile, so this catches --replay with --resume in either
            // order, and also the same one twice.
            if (!options.replayFile.empty()) {
                throw UsageError("one recording at a time (--replay or --resume)");
            }
            options.replayFile = value;
            options.resume = option == "--resume";
        } else if (option == "--video") {
            const std::optional<VideoContainer> container = videoContainerFor(value);
            if (!container) {
                throw UsageError("--video: \"" + value +
                                 "\" names neither an .mp4 nor a .webm file");
            }
            options.video = RunnerOptions::Video{value, *container};
        } else if (option == "--pause") {
            options.pauses.push_back(interruption(value, option));
        } else if (option == "--stall") {
            options.stalls.push_back(interruption(value, option));
        }
        given.push_back(option);
    }
    refuseWhatAReplayDecides(options, given);
    refuseClockWithDaily(options, given);
    return options;
}

}  // namespace pinwheel::runner
