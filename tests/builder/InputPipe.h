// Standard input from a pipe that a thread of the test writes and then holds
// open, for the cases where a conversion must end without reading to the
// end of its input. POSIX only.
#pragma once

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace dictconv::builder {

class TInputPipe {
public:
    // Puts a pipe in place of standard input and writes bytes to it; the
    // pipe stays open until the object goes, or at the latest after a
    // minute, so that a reader that waits for more cannot wait forever.
    explicit TInputPipe(std::string bytes) : Bytes_(std::move(bytes)), Saved_(::dup(0)) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        ::dup2(fds[0], 0);
        ::close(fds[0]);
        Writer_ = std::thread([this, fd = fds[1]] {
            // A reader that stops early makes the write fail, not the test end.
            sigset_t pipeSignal;
            sigemptyset(&pipeSignal);
            sigaddset(&pipeSignal, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
            for (std::size_t at = 0; at < Bytes_.size();) {
                const ssize_t n = ::write(fd, Bytes_.data() + at, Bytes_.size() - at);
                if (n <= 0) break;
                at += static_cast<std::size_t>(n);
            }
            std::unique_lock lock(Mutex_);
            if (!Done_.wait_for(lock, std::chrono::minutes(1), [this] { return Released_; })) TimedOut_ = true;
            ::close(fd);
        });
    }
    // Gives standard input back, which closes the pipe's reading end: a
    // write still waiting for room then fails.
    ~TInputPipe() {
        {
            std::lock_guard lock(Mutex_);
            Released_ = true;
        }
        Done_.notify_all();
        ::dup2(Saved_, 0);
        ::close(Saved_);
        if (Writer_.joinable()) Writer_.join();
    }
    TInputPipe(const TInputPipe&) = delete;
    TInputPipe& operator=(const TInputPipe&) = delete;

    // True when the writer had to close the pipe by itself: the reader
    // waited for the end of the input.
    bool ClosedByItself() {
        std::lock_guard lock(Mutex_);
        return TimedOut_;
    }

private:
    std::string Bytes_;
    int Saved_;
    std::thread Writer_;
    std::mutex Mutex_;
    std::condition_variable Done_;
    bool Released_ = false;
    bool TimedOut_ = false;
};

}  // namespace dictconv::builder
