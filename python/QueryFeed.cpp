// A query's words handed from its thread to the caller, batch by batch.
#include "QueryFeed.h"

#include <unistd.h>

#include <stdexcept>
#include <thread>
#include <utility>

namespace dictconv::python {

// Passes words from a detached thread to a caller through one Ready batch guarded by a mutex. Run
// drives the query, whose sink Put blocks while Ready is full; Take swaps the batch out and wakes
// it. Cancel sets a flag that makes the next Put throw, which Run swallows before marking the feed
// done.
TQueryFeed::TQueryFeed(TKey, TQuery query)
    : Query_(std::move(query)), Shared_(std::make_unique<TShared>()), Process_(::getpid()) {}

std::shared_ptr<TQueryFeed> TQueryFeed::Start(TQuery query) {
    auto feed = std::make_shared<TQueryFeed>(TKey(), std::move(query));
    std::thread([self = feed] { self->Run(); }).detach();
    return feed;
}

TQueryFeed::~TQueryFeed() {
    if (InOtherProcess()) static_cast<void>(Shared_.release());
}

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
    TShared& shared = *Shared_;
    const std::lock_guard lock(shared.Mutex);
    shared.Error = std::move(error);
    shared.Done = true;
    shared.Changed.notify_all();
}

void TQueryFeed::Put(std::string_view word) {
    TShared& shared = *Shared_;
    std::unique_lock lock(shared.Mutex);
    // An empty Ready passes both limits, and the size is tested before adding: at 65535 bytes a
    // 10-byte word still goes in, making 65545.
    shared.Changed.wait(lock, [&shared] {
        return shared.Cancelled || (shared.Ready.Count() < BatchWords && shared.Ready.Bytes() < BatchBytes);
    });
    if (shared.Cancelled) throw TCancelled();
    shared.Ready.Add(word);
    if (shared.Waiting) shared.Changed.notify_all();
}

void TQueryFeed::Take(TWordBatch& batch) {
    if (InOtherProcess())
        throw std::logic_error("the words of a query cannot be taken in a process forked from the one that asked it");
    batch.Clear();
    TShared& shared = *Shared_;
    std::unique_lock lock(shared.Mutex);
    shared.Waiting = true;
    shared.Changed.wait(lock, [&shared] { return shared.Cancelled || shared.Done || !shared.Ready.Empty(); });
    shared.Waiting = false;
    if (shared.Cancelled) return;
    if (!shared.Ready.Empty()) {
        shared.Ready.Swap(batch);
        shared.Changed.notify_all();
        return;
    }
    // Reached only with Done set and Ready empty, so the error follows the last word; the exchange
    // makes a later Take return empty.
    if (shared.Error) std::rethrow_exception(std::exchange(shared.Error, nullptr));
}

void TQueryFeed::Cancel() {
    // A forked copy of the mutex may stay locked forever, so it is not touched here.
    if (InOtherProcess()) return;
    TShared& shared = *Shared_;
    const std::lock_guard lock(shared.Mutex);
    shared.Cancelled = true;
    shared.Ready.Clear();
    shared.Changed.notify_all();
}

bool TQueryFeed::InOtherProcess() const noexcept { return ::getpid() != Process_; }

}  // namespace dictconv::python
