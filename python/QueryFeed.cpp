// A query's words handed from its thread to the caller, batch by batch.
#include "QueryFeed.h"

#include <unistd.h>

#include <stdexcept>
#include <utility>

namespace dictconv::python {

TQueryFeed::TQueryFeed(TQuery query) : Query_(std::move(query)), Process_(::getpid()), Thread_([this] { Run(); }) {}

TQueryFeed::~TQueryFeed() { Cancel(); }

void TQueryFeed::Run() {
    std::exception_ptr error;
    try {
        Query_([this](std::string_view word) { Put(word); });
    } catch (const TCancelled&) {
    } catch (...) {
        error = std::current_exception();
    }
    // What the query holds (the dictionary it reads) goes as soon as it ends.
    Query_ = nullptr;
    const std::lock_guard lock(Mutex_);
    Error_ = std::move(error);
    Done_ = true;
    Changed_.notify_all();
}

void TQueryFeed::Put(std::string_view word) {
    std::unique_lock lock(Mutex_);
    Changed_.wait(lock, [this] {
        return Cancelled_ || (Ready_.Count() < BatchWords && Ready_.Bytes() < BatchBytes);
    });
    if (Cancelled_) throw TCancelled();
    Ready_.Add(word);
    if (Waiting_) Changed_.notify_all();
}

void TQueryFeed::Take(TWordBatch& batch) {
    if (InOtherProcess())
        throw std::logic_error("the words of a query cannot be taken in a process forked from the one that asked it");
    batch.Clear();
    std::unique_lock lock(Mutex_);
    Waiting_ = true;
    Changed_.wait(lock, [this] { return Cancelled_ || Done_ || !Ready_.Empty(); });
    Waiting_ = false;
    if (Cancelled_) return;
    if (!Ready_.Empty()) {
        Ready_.Swap(batch);
        Changed_.notify_all();
        return;
    }
    if (Error_) std::rethrow_exception(std::exchange(Error_, nullptr));
}

void TQueryFeed::RequestCancel() {
    if (InOtherProcess()) return;
    const std::lock_guard lock(Mutex_);
    Cancelled_ = true;
    Ready_.Clear();
    Changed_.notify_all();
}

void TQueryFeed::Cancel() {
    RequestCancel();
    if (!Thread_.joinable()) return;
    // A forked child has the thread's handle but not the thread: it lets
    // the handle go instead of waiting for a thread that never ends there.
    if (InOtherProcess())
        Thread_.detach();
    else
        Thread_.join();
}

bool TQueryFeed::InOtherProcess() const noexcept { return ::getpid() != Process_; }

}  // namespace dictconv::python
