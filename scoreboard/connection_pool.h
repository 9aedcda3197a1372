#pragma once

// A few connections to a store, shared by the threads of the server: a thread borrows one for a
// call and gives it back; when all are lent, it waits for one.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace pinwheel::scoreboard {

template <typename Connection>
class ConnectionPool {
  public:
    ConnectionPool(std::size_t size, const std::function<std::unique_ptr<Connection>()>& open) {
        for (std::size_t index = 0; index < size; ++index) {
            idle_.push_back(open());
        }
    }

    // Runs `work` with a connection of the pool, and answers what it answers.
    template <typename Work>
    auto with(Work&& work) {
        std::unique_ptr<Connection> connection = take();
        struct GiveBack {
            ConnectionPool& pool;
            std::unique_ptr<Connection>& connection;
            ~GiveBack() { pool.giveBack(std::move(connection)); }
        } giveBack{*this, connection};
        return work(*connection);
    }

  private:
    std::unique_ptr<Connection> take() {
        std::unique_lock lock(mutex_);
        available_.wait(lock, [&] { return !idle_.empty(); });
        std::unique_ptr<Connection> connection = std::move(idle_.back());
        idle_.pop_back();
        return connection;
    }
    void giveBack(std::unique_ptr<Connection> connection) {
        {
            std::lock_guard lock(mutex_);
            idle_.push_back(std::move(connection));
        }
        available_.notify_one();
    }

    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace pinwheel::scoreboard
