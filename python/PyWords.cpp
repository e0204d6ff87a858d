// The words of a query, taken one at a time: from a walk as they are asked
// for, from a search's first batch, then from its thread.
#include "PyWords.h"

#include <utility>

#include "Arguments.h"
#include "Unlocked.h"

namespace dictconv::python {

namespace {

// Thrown by the sink of a search run on the caller's thread once its answer
// passes one batch.
struct TBatchFull {};

}  // namespace

TPyWords::TPyWords(TKey, py::object owner) : Owner_(std::move(owner)), Dictionary_(&Owner_.cast<TPyDictionary&>()) {}

TPyWords::~TPyWords() { StopFeed(); }

template <class TStep>
void TPyWords::Named(TStep&& step) const {
    try {
        std::forward<TStep>(step)();
    } catch (const EFormatError& error) {
        // Bytes opened unchecked that are no dictionary: named as the queries name them.
        throw EFormatError(Dictionary_->Name(), error.Reason());
    }
}

std::unique_ptr<TPyWords> TPyWords::Walk(py::object owner, TCursor list, std::string prefix, bool prefixIsWord,
                                         const TWalkRange& range) {
    auto words = std::make_unique<TPyWords>(TKey(), std::move(owner));
    words->Dictionary_->Get();
    words->Walking_ = true;
    words->Prefix_ = std::move(prefix);
    words->PrefixFirst_ = prefixIsWord;
    TWordWalker& walker = words->Walker_;
    words->Named([&] {
        if (!range.From)
            walker.Start(list, words->Prefix_);
        else if (range.After)
            walker.StartAfter(list, *range.From, words->Prefix_);
        else
            walker.StartAt(list, *range.From, words->Prefix_);
    });
    if (range.To) walker.StopBefore(*range.To);
    words->HasWord_ = words->Fetch();
    words->Primed_ = true;
    return words;
}

std::unique_ptr<TPyWords> TPyWords::Search(py::object owner, TSearch search) {
    auto words = std::make_unique<TPyWords>(TKey(), std::move(owner));
    words->Search_ = std::move(search);
    const std::shared_ptr<const TDictionary> dictionary = words->Dictionary_->Shared();
    TWordBatch& batch = words->Batch_;
    bool full = false;
    // A small answer is found whole here; a larger one is found again on a
    // thread, which sends the words after this first batch.
    Unlocked([&] {
        try {
            words->Search_(*dictionary, [&batch](std::string_view word) {
                if (batch.Count() >= TQueryFeed::BatchWords || batch.Bytes() >= TQueryFeed::BatchBytes)
                    throw TBatchFull();
                batch.Add(word);
            });
        } catch (const TBatchFull&) {
            full = true;
        } catch (...) {
            // A search that fails before its first word fails the call; one
            // that fails later, after the words it found.
            if (batch.Empty()) throw;
            words->Error_ = std::current_exception();
        }
    });
    if (full) words->Feed(batch.Count());
    words->HasWord_ = words->Fetch();
    words->Primed_ = true;
    return words;
}

void TPyWords::Feed(std::size_t skip) {
    Feed_ = TQueryFeed::Start(
        [dictionary = Dictionary_->Shared(), search = Search_, skip](const TWordSink& sink) {
            std::size_t seen = 0;
            search(*dictionary, [&](std::string_view word) {
                if (seen < skip) {
                    ++seen;
                    return;
                }
                sink(word);
            });
        });
    Dictionary_->Watch(Feed_);
}

py::str TPyWords::Next() {
    if (Ended_) throw py::stop_iteration();
    Dictionary_->Get();
    try {
        if (!Primed_) HasWord_ = Fetch();
        Primed_ = false;
    } catch (...) {
        Close();
        throw;
    }
    if (!HasWord_) {
        Close();
        throw py::stop_iteration();
    }
    return WordText(Word_);
}

void TPyWords::Close() {
    Ended_ = true;
    HasWord_ = false;
    StopFeed();
    Batch_.Clear();
    Taken_ = 0;
    Error_ = nullptr;
}

bool TPyWords::Fetch() { return Walking_ ? FetchWalked() : FetchFound(); }

bool TPyWords::FetchWalked() {
    if (PrefixFirst_) {
        PrefixFirst_ = false;
        Word_ = Prefix_;
        return true;
    }
    bool found = false;
    Named([&] { found = Walker_.Next(); });
    if (!found) return false;
    Word_ = Walker_.Word();
    return true;
}

bool TPyWords::FetchFound() {
    if (Taken_ < Batch_.Count()) {
        Word_ = Batch_.Word(Taken_++);
        return true;
    }
    if (Feed_) {
        Unlocked([this] { Feed_->Take(Batch_); });
        Taken_ = 0;
        if (!Batch_.Empty()) {
            Word_ = Batch_.Word(Taken_++);
            return true;
        }
        StopFeed();
        return false;
    }
    if (Error_) std::rethrow_exception(std::exchange(Error_, nullptr));
    return false;
}

void TPyWords::StopFeed() {
    if (!Feed_) return;
    Feed_->Cancel();
    Feed_.reset();
}

}  // namespace dictconv::python
