#pragma once

// The headless runner's command line:
//
//   headless PROGRAM [options]        PROGRAM: game or prelude
//     --clock HH:MM:SS.cc    time of day at the start (default 12:00:00.00)
//     --daily YYYY-MM-DD     game only: that day's daily game, started at its clock
//                            (platform/daily_game.h) and recorded as it
//     --keys FILE            key script (key_script.h)
//     --until MS             end the run at virtual millisecond MS if the program still runs
//                            (default: a minute after the last scripted key)
//     --shot MS:FILE.png     the screen at MS as a PNG; "end" for MS: as the program ends
//     --dump MS:FILE         the same moment, raw: the pixel indices, then 768 components 0..63
//     --tones FILE           one line per tone as it sounded: start in µs, sound ticks, Hz
//     --report FILE          JSON: exit status, virtual milliseconds, fatal message or null, and
//                            how often each service operation was called
//     --no-prelude           game only: start no logo program
//     --record FILE          write the run's recording
//     --replay FILE          game only: replay a recording (its start time, keys and files)
//     --resume FILE          game only: replay a recording at once, then go on live with
//                            --keys, whose times count from there
//     --video FILE.mp4|FILE.webm   the run as a video with its sound (run_video.h)
//     --pause MS:LENGTH      the machine paused at virtual MS for LENGTH ms of real time, as a
//                            player pauses it (nothing of the run changes; it is noted)
//     --stall MS:LENGTH      the host stalls at virtual MS for LENGTH ms

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "video_container.h"

namespace pinwheel::runner {

enum class Program { Game, Prelude };

// A moment of the run: a virtual time, or the program's end.
struct Moment {
    std::optional<Nanoseconds> at;  // empty: the end
    std::string file;
};

// Something that happens to the machine or its host at a virtual time, for a while.
struct Interruption {
    Nanoseconds at = 0;
    Nanoseconds length = 0;
};

struct RunnerOptions {
    Program program = Program::Game;
    Nanoseconds startTimeOfDay = 12 * 3600 * nanosecondsPerSecond;
    std::string daily;  // the day of a daily game, "YYYY-MM-DD"; empty: none
    std::string keysFile;
    std::optional<Nanoseconds> until;
    std::vector<Moment> shots;
    std::vector<Moment> dumps;
    std::string tonesFile;
    std::string reportFile;
    bool prelude = true;
    std::string recordFile;
    std::string replayFile;  // with `resume`, replayed at once and then on live
    bool resume = false;
    struct Video {
        std::string file;
        VideoContainer container = VideoContainer::Mp4;
    };
    std::optional<Video> video;
    std::vector<Interruption> pauses;
    std::vector<Interruption> stalls;
};

// A command line that cannot be run; what() says what is wrong with it, in one line.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

RunnerOptions parseRunnerOptions(const std::vector<std::string>& arguments);

inline constexpr const char* runnerUsage =
    "usage: headless game|prelude [--clock HH:MM:SS.cc | --daily YYYY-MM-DD] [--keys FILE] "
    "[--until MS] "
    "[--shot MS:FILE.png] [--dump MS:FILE] [--tones FILE] [--report FILE] [--no-prelude] "
    "[--record FILE] [--replay FILE | --resume FILE] [--video FILE.mp4|FILE.webm] "
    "[--pause MS:LENGTH] [--stall MS:LENGTH]";

}  // namespace pinwheel::runner
