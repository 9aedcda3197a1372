/*
 * Turns the scoreboard's command line into one ServerOptions, read from left to right, so that a
 * repeated option overwrites the value it set before. Numbers, the store and the listening address
 * pass through small parsers, and a text they cannot take ends the parse with an OptionError;
 * folders and the runner's path are kept as given. Defaults come from the struct's initialisers,
 * from the caller's folders and, for the store, from the environment. What depends on several
 * options, or on one being absent, is settled after the loop.
 */
#include "server_options.h"

#include <charconv>

namespace pinwheel::scoreboard {

namespace {

constexpr std::string_view sqlitePrefix = "sqlite:";
constexpr std::string_view postgresqlPrefix = "postgresql:";
constexpr int largestPort = 65'535;
constexpr int mostWorkers = 1'024;
constexpr int highestRate = 1'000'000;

// The text must be a number to its last character: "60x" parses as 60 but stops at the x, so it
// gives nothing. So do an empty text, a plus sign or a leading space, and a number too big for
// int. "-1" does parse, and it is the range that refuses it where `lowest` is 0.
std::optional<int> wholeNumber(std::string_view text, int lowest, int highest) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        value < lowest || value > highest) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

StoreAddress parseStoreAddress(const std::string& text) {
    // A bare "sqlite:" has no path, so the size test lets it fall through to the throw.
    if (text.starts_with(sqlitePrefix) && text.size() > sqlitePrefix.size()) {
        return {StoreAddress::Kind::Sqlite, text.substr(sqlitePrefix.size())};
    }
    if (text.starts_with("postgresql://")) {
        return {StoreAddress::Kind::Postgresql, text};  // a URI, as libpq takes it
    }
    if (text.starts_with(postgresqlPrefix)) {
        return {StoreAddress::Kind::Postgresql, text.substr(postgresqlPrefix.size())};
    }
    throw OptionError("--db " + text + " names no store (sqlite:PATH or postgresql:CONNINFO)");
}

namespace {

// ADDRESS:PORT, an IPv6 address in brackets.
void listenAddress(const std::string& text, ServerOptions& options) {
    // The last colon parts the two, since an IPv6 address has colons of its own: "[::1]:8040"
    // splits into "[::1]" and "8040", and the host then loses its brackets.
    const std::size_t colon = text.rfind(':');
    std::string host = colon == std::string::npos ? "" : text.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    // A text ending in its colon leaves an empty port, which wholeNumber refuses.
    const std::optional<int> port =
        colon == std::string::npos
            ? std::nullopt
            : wholeNumber(std::string_view(text).substr(colon + 1), 0, largestPort);
    if (host.empty() || !port) {
        throw OptionError("--listen " + text + " is not ADDRESS:PORT");
    }
    options.host = host;
    options.port = *port;
}

// An unset, empty or relative variable is passed over, as a relative one would move the store with
// the working directory. With no usable XDG_DATA_HOME and HOME=/home/player the answer is
// /home/player/.local/share/pinwheel-scoreboard/scoreboard.sqlite. The path is just put together
// here; openSqliteStore makes its folders.
std::string defaultStorePath(const char* (*environment)(const char*)) {
    const char* dataHome = environment("XDG_DATA_HOME");
    std::string base;
    if (dataHome != nullptr && dataHome[0] == '/') {
        base = dataHome;
    } else if (const char* home = environment("HOME"); home != nullptr && home[0] == '/') {
        base = std::string(home) + "/.local/share";
    } else {
        throw OptionError("no store named, and neither XDG_DATA_HOME nor HOME to put one in");
    }
    return base + "/pinwheel-scoreboard/scoreboard.sqlite";
}

}  // namespace

const char* const serverUsage =
    "usage: scoreboard [--db sqlite:PATH | --db postgresql:CONNINFO] [--listen ADDRESS:PORT]\n"
    "                  [--page DIR] [--rate N] [--verify-only] [--workers N] [--runner PATH]\n"
    "                  [--data DIR] [--help]\n"
    "  --db sqlite:PATH          the store in an SQLite file (default:\n"
    "                            $XDG_DATA_HOME/pinwheel-scoreboard/scoreboard.sqlite)\n"
    "  --db postgresql:CONNINFO  the store in PostgreSQL (a libpq connection string or URI)\n"
    "  --listen ADDRESS:PORT     where to answer (default 127.0.0.1:8040)\n"
    "  --page DIR                serve the built page from DIR at /\n"
    "  --rate N                  submissions a minute from one address (default 60, 0: none)\n"
    "  --verify-only             answer nothing: only verify what the store holds\n"
    "  --workers N               replays at once (default: the machine's processors; 0: none,\n"
    "                            for an HTTP server whose store --verify-only workers verify)\n"
    "  --runner PATH             the headless runner (default: headless beside scoreboard)\n"
    "  --data DIR                the game's data files (default: the checkout's data/)\n"
    "  --help                    this text";

ServerOptions parseServerOptions(const std::vector<std::string>& arguments,
                                 const char* (*environment)(const char*),
                                 const std::string& executableFolder,
                                 const std::string& defaultData) {
    ServerOptions options;
    options.runner = executableFolder + "/headless";
    options.dataFolder = defaultData;
    bool storeGiven = false;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& option = arguments[index];
        // Ends the parse at once: later arguments are not looked at, and no default store is
        // sought, so help works without HOME. `store.where` may then be empty, so a caller has to
        // look at `help` before it uses the rest.
        if (option == "--help") {
            options.help = true;
            return options;
        }
        if (option == "--verify-only") {
            options.verifyOnly = true;
            continue;
        }
        // This list and the chain below must agree: the chain's last branch stands for --data, so
        // an option added here without a branch of its own would set the data folder.
        const bool takesValue = option == "--db" || option == "--listen" || option == "--page" ||
                                option == "--rate" || option == "--workers" ||
                                option == "--runner" || option == "--data";
        if (!takesValue) {
            throw OptionError("unknown option \"" + option + "\"");
        }
        if (index + 1 == arguments.size()) {
            throw OptionError(option + " needs a value");
        }
        // Steps over the value, whatever it looks like: in "--page --help" the folder is "--help".
        const std::string& value = arguments[++index];
        if (option == "--db") {
            options.store = parseStoreAddress(value);
            storeGiven = true;
        } else if (option == "--listen") {
            listenAddress(value, options);
        } else if (option == "--page") {
            options.pageFolder = value;
        } else if (option == "--rate") {
            const std::optional<int> rate = wholeNumber(value, 0, highestRate);
            if (!rate) {
                throw OptionError("--rate " + value + " is no number of submissions a minute");
            }
            options.ratePerMinute = *rate;
        } else if (option == "--workers") {
            const std::optional<int> workers = wholeNumber(value, 0, mostWorkers);
            if (!workers) {
                throw OptionError("--workers " + value + " is no number from 0 to " +
                                  std::to_string(mostWorkers));
            }
            options.workers = *workers;
        } else if (option == "--runner") {
            options.runner = value;
        } else {
            options.dataFolder = value;
        }
    }
    // Checked after the loop because the two options may come in either order. Without --workers
    // the optional is empty, which does not equal 0, so --verify-only alone passes.
    if (options.verifyOnly && options.workers == 0) {
        throw OptionError("--verify-only with --workers 0 would do nothing");
    }
    // The environment is asked this late so that a missing HOME is an error just for those who
    // named no store.
    if (!storeGiven) {
        options.store = {StoreAddress::Kind::Sqlite, defaultStorePath(environment)};
    }
    return options;
}

}  // namespace pinwheel::scoreboard
