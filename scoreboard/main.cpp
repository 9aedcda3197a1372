// scoreboard: the scoreboard server. High scores proven by replay: it takes recordings over
// HTTP, stores them, verifies each with the headless runner in a sandbox, and answers with the
// tables (docs/scoreboard.md). See server_options.h for the command line.

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "http_api.h"
#include "open_store.h"
#include "replay_sandbox.h"
#include "server_options.h"
#include "store_error.h"
#include "verifiers.h"

namespace pinwheel::scoreboard {

namespace {

constexpr int usageStatus = 2;
constexpr int failureStatus = 1;

std::string executableFolder() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : self.parent_path().string();
}

std::string storeName(const StoreAddress& address) {
    // A connection string may hold a password: only its kind is said.
    return address.kind == StoreAddress::Kind::Sqlite ? "sqlite:" + address.where : "postgresql";
}

// SIGINT and SIGTERM end the server in order: it stops answering, lets each verifier finish the
// replay it is at, and closes the store.
sigset_t endingSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

int run(const ServerOptions& options) {
    const sigset_t signals = endingSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // every thread made from here on too
    std::unique_ptr<Store> store = openStore(options.store);
    const ReplaySandbox sandbox(
        {options.runner, options.dataFolder, std::filesystem::temp_directory_path().string(), {}});
    FinishBoard board;
    const int workers = options.workers.value_or(
        static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    std::unique_ptr<HttpApi> api;
    std::optional<int> port;
    if (!options.verifyOnly) {
        api = std::make_unique<HttpApi>(*store, board,
                                        ApiSettings{options.ratePerMinute, options.pageFolder});
        port = api->bind(options.host, options.port);
        if (!port) {
            return failureStatus;
        }
    }
    const Verifiers verifiers(*store, sandbox, board, workers);
    const bool ipv6 = options.host.find(':') != std::string::npos;
    if (api) {
        std::cout << "scoreboard: serving http://" << (ipv6 ? "[" : "") << options.host
                  << (ipv6 ? "]" : "") << ":" << *port << "/ (" << storeName(options.store) << ", "
                  << workers << " verifiers)" << std::endl;
    } else {
        std::cout << "scoreboard: verifying for " << storeName(options.store) << " (" << workers
                  << " verifiers)" << std::endl;
    }
    std::thread signalWatcher([&] {
        int received = 0;
        sigwait(&signals, &received);
        if (api) {
            api->stop();
        }
    });
    if (api) {
        api->serve();
    }
    signalWatcher.join();
    return 0;
}

}  // namespace

}  // namespace pinwheel::scoreboard

int main(int argc, char** argv) {
    using namespace pinwheel::scoreboard;
    try {
        const ServerOptions options = parseServerOptions(
            {argv + 1, argv + argc},
            [](const char* name) -> const char* { return std::getenv(name); }, executableFolder(),
            PINWHEEL_DATA_DIR);
        if (options.help) {
            std::cout << serverUsage << '\n';
            return 0;
        }
        return run(options);
    } catch (const OptionError& error) {
        std::cerr << "scoreboard: " << error.what() << " (scoreboard --help tells the options)\n";
        return usageStatus;
    } catch (const StoreError& error) {
        std::cerr << "scoreboard: " << error.what() << '\n';
        return failureStatus;
    } catch (const std::runtime_error& error) {
        std::cerr << "scoreboard: " << error.what() << '\n';
        return failureStatus;
    }
}
