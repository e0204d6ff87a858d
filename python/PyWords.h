// The words of a query as a Python iterator: a walk below a list, taken a
// word at a time as the caller asks, or a search (anagrams, patterns) whose
// answer is kept whole while it is small and otherwise comes from a thread
// of its own, a batch at a time. Either way the call finds the first word,
// so that a query that cannot be asked fails there, and no more than a few
// batches of words are held.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "PyDictionary.h"
#include "QueryFeed.h"
#include "dictconv/DictConv.h"

namespace dictconv::python {

namespace py = pybind11;

// Where a walk starts and stops, by the words below its list (without the
// prefix): from the first word on, from the first that is From or comes
// after it (after From, with After), to the end or to the last word before
// To.
struct TWalkRange {
    std::optional<std::string> From;
    bool After = false;
    std::optional<std::string> To;
};

class TPyWords {
    struct TKey {
        explicit TKey() = default;
    };

public:
    // A search: sends the words of its answer to the sink, in byte order,
    // the same words each time it runs.
    using TSearch = std::function<void(const TDictionary& dictionary, const TWordSink& sink)>;

    // The words below list in range, each behind prefix, after prefix itself
    // when prefixIsWord. owner is the Python Dictionary.
    static std::unique_ptr<TPyWords> Walk(py::object owner, TCursor list, std::string prefix, bool prefixIsWord,
                                          const TWalkRange& range = {});
    // The words of search over owner's dictionary.
    static std::unique_ptr<TPyWords> Search(py::object owner, TSearch search);

    // Made by Walk and Search.
    TPyWords(TKey, py::object owner);
    // Word_ views the object's own buffers: it stays where it is made.
    TPyWords(const TPyWords&) = delete;
    TPyWords& operator=(const TPyWords&) = delete;
    // Tells a search's thread to end.
    ~TPyWords();

    // The next word; py::stop_iteration after the last one, ValueError once
    // the dictionary is closed.
    py::str Next();
    // Ends the iteration (and a search's thread) before its end.
    void Close();

private:

    // Runs a step of the walk, its format errors naming the dictionary.
    template <class TStep>
    void Named(TStep&& step) const;
    // Moves Word_ to the next word of the source; false at its end.
    bool Fetch();
    bool FetchWalked();
    bool FetchFound();
    // Starts the search's thread, to send the words after the first skip.
    void Feed(std::size_t skip);
    void StopFeed();

    py::object Owner_;
    TPyDictionary* Dictionary_;
    bool Ended_ = false;    // Next gives no word any more
    bool Primed_ = false;   // Word_ holds the next word to give (when HasWord_)
    bool HasWord_ = false;
    std::string_view Word_;  // in Prefix_, Walker_ or Batch_

    // A walk.
    TWordWalker Walker_;
    bool Walking_ = false;
    std::string Prefix_;    // the prefix, to give first
    bool PrefixFirst_ = false;

    // A search: its words in Batch_ from Taken_ on, from the feed when it
    // runs, and what the search threw after them.
    TSearch Search_;
    TWordBatch Batch_;
    std::size_t Taken_ = 0;
    std::shared_ptr<TQueryFeed> Feed_;
    std::exception_ptr Error_;
};

}  // namespace dictconv::python
