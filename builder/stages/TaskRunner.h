// Runs a stage's independent tasks on several threads.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace dictconv::builder {

// Threads that are joined when the object goes, as std::jthread's are (the
// WebAssembly build's standard library has no std::jthread).
struct TJoiningThreads {
    std::vector<std::thread> Threads;

    TJoiningThreads() = default;
    TJoiningThreads(const TJoiningThreads&) = delete;
    TJoiningThreads& operator=(const TJoiningThreads&) = delete;
    ~TJoiningThreads() {
        for (std::thread& thread : Threads) thread.join();
    }
};

// Runs task(i) for every i below count on up to threads threads while the
// calling thread calls idle() now and then (on one thread the tasks run on
// the calling thread itself); passes on the first exception of a task or of
// idle() once every thread has ended.
template <typename TTask, typename TIdle>
void RunTasks(std::size_t count, unsigned threads, TTask task, TIdle idle) {
    std::atomic<std::size_t> nextTask{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto work = [&] {
        for (std::size_t i; (i = nextTask.fetch_add(1)) < count;) {
            try {
                task(i);
            } catch (...) {
                const std::lock_guard<std::mutex> guard(failureLock);
                if (!failure) failure = std::current_exception();
                nextTask.store(count);
            }
        }
    };
    const auto workers = static_cast<unsigned>(std::min<std::size_t>(threads, count));
    if (workers <= 1) {
        work();
    } else {
        std::atomic<unsigned> running{workers};
        TJoiningThreads pool;
        for (unsigned t = 0; t < workers; ++t) pool.Threads.emplace_back([&] {
            work();
            running.fetch_sub(1);
        });
        try {
            while (running.load() > 0) {
                idle();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        } catch (...) {
            nextTask.store(count);  // no further task starts; the pool's threads are joined on the way out
            throw;
        }
    }
    idle();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace dictconv::builder
