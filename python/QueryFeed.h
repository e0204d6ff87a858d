// A query that sends its words to a sink, run on a thread of its own and
// handed over in batches, so that its caller takes the words one at a time:
// the first word as soon as it is found, the rest as they are asked for,
// never more than a few batches held.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace dictconv::python {

// Words one after the other in one buffer.
class TWordBatch {
public:
    void Add(std::string_view word) {
        Text_.append(word);
        Ends_.push_back(Text_.size());
    }
    void Clear() noexcept {
        Text_.clear();
        Ends_.clear();
    }
    std::size_t Count() const noexcept { return Ends_.size(); }
    std::size_t Bytes() const noexcept { return Text_.size(); }
    bool Empty() const noexcept { return Ends_.empty(); }
    // The word at index, valid until the batch changes.
    std::string_view Word(std::size_t index) const noexcept {
        const std::size_t start = index == 0 ? 0 : Ends_[index - 1];
        return std::string_view(Text_).substr(start, Ends_[index] - start);
    }
    void Swap(TWordBatch& other) noexcept {
        Text_.swap(other.Text_);
        Ends_.swap(other.Ends_);
    }

private:
    std::string Text_;
    std::vector<std::size_t> Ends_;
};

// Runs a query on a thread and hands its words over. The query gets a sink
// for its words; once the feed is cancelled, the sink throws to end it. The
// thread holds the feed until the query has ended, and nobody waits for it:
// neither a caller that lets go of the feed nor one that cancels it waits
// for a search to reach its next word.
class TQueryFeed {
    struct TKey {
        explicit TKey() = default;
    };

public:
    using TSink = std::function<void(std::string_view word)>;
    using TQuery = std::function<void(const TSink& sink)>;

    // The most words and bytes a batch holds before it is handed over (a
    // batch always takes at least one word, however long).
    static constexpr std::size_t BatchWords = 4096;
    static constexpr std::size_t BatchBytes = 64 * 1024;

    // Starts query on a thread of its own.
    static std::shared_ptr<TQueryFeed> Start(TQuery query);

    // A feed of query, whose thread Start starts.
    TQueryFeed(TKey, TQuery query);
    TQueryFeed(const TQueryFeed&) = delete;
    TQueryFeed& operator=(const TQueryFeed&) = delete;
    ~TQueryFeed();

    // Waits for words and moves those found into batch (which it empties
    // first); leaves it empty once the query has ended and every word has
    // been taken, or once the feed is cancelled. Throws what the query
    // threw, once, after its words. Throws std::logic_error in a process
    // forked from the one that started the query, where its thread does
    // not run.
    void Take(TWordBatch& batch);

    // Tells the query to end at its next word (a search between two words
    // runs on until its next word or its end) and drops the words found;
    // Take gives no word after it.
    void Cancel();

private:
    struct TCancelled {};

    void Run();
    // The query's sink: adds word to Ready, waiting while it is full.
    void Put(std::string_view word);
    bool InOtherProcess() const noexcept;

    // What the two threads share, under its Mutex. A process forked from
    // this one has a copy of it that the query's thread, which does not
    // run there, may have held or waited on at the fork: such a copy is
    // never destroyed (pthread_cond_destroy would wait for that waiter
    // forever), only let go.
    struct TShared {
        std::mutex Mutex;
        std::condition_variable Changed;
        TWordBatch Ready;          // found, not yet taken
        bool Waiting = false;      // Take waits for a word
        bool Done = false;         // the query has ended
        bool Cancelled = false;
        std::exception_ptr Error;  // what the query threw, once Done
    };

    TQuery Query_;  // the query's thread's, until it ends
    std::unique_ptr<TShared> Shared_;
    // The process that started the thread.
    pid_t Process_;
};

}  // namespace dictconv::python
