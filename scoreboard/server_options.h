#pragma once

// The scoreboard's command line:
//
//   scoreboard [OPTION]...
//     --db sqlite:PATH           the store in an SQLite file (the default:
//                                $XDG_DATA_HOME/pinwheel-scoreboard/scoreboard.sqlite, else
//                                ~/.local/share/pinwheel-scoreboard/scoreboard.sqlite)
//     --db postgresql:CONNINFO   the store in PostgreSQL (a libpq connection string or URI)
//     --listen ADDRESS:PORT      where to answer (default 127.0.0.1:8040; [::1]:8040 for IPv6)
//     --page DIR                 serve the built page from DIR at /
//     --rate N                   submissions a minute from one address (default 60; 0: none)
//     --verify-only              no HTTP: only verify what the store holds
//     --workers N                replays at once (default: the machine's processors; 0: none,
//                                an HTTP server whose store verify-only workers verify)
//     --runner PATH              the headless runner (default: headless beside scoreboard)
//     --data DIR                 the game's data files (default: the checkout's data/)
//     --help                     this text

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pinwheel::scoreboard {

struct StoreAddress {
    enum class Kind { Sqlite, Postgresql };
    Kind kind = Kind::Sqlite;
    std::string where;  // the file's path, or the connection string
};

struct ServerOptions {
    StoreAddress store;
    std::string host = "127.0.0.1";
    int port = 8040;
    std::optional<std::string> pageFolder;
    int ratePerMinute = 60;
    bool verifyOnly = false;
    std::optional<int> workers;  // none: the machine's processors
    std::string runner;
    std::string dataFolder;
    bool help = false;
};

class OptionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// `environment` answers a variable's value, or nullptr (the default store's folder);
// `executableFolder` is where the runner is looked for by default.
ServerOptions parseServerOptions(const std::vector<std::string>& arguments,
                                 const char* (*environment)(const char*),
                                 const std::string& executableFolder,
                                 const std::string& defaultData);

// "sqlite:PATH", "postgresql:CONNINFO" or a "postgresql://" URI.
StoreAddress parseStoreAddress(const std::string& text);

extern const char* const serverUsage;

}  // namespace pinwheel::scoreboard
