// Building the sorted words into node classes, on one thread or in parts.
#include "ClassBuilding.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "FrontCodedWords.h"
#include "TaskRunner.h"

namespace dictconv::builder {

namespace {

// A graph of fewer nodes is built on one thread: the parts would not repay
// their adoption.
constexpr std::int64_t ParallelNodes = 1 << 18;

}  // namespace

TNodeClasses BuildClasses(TSortedWordSet words, std::unique_ptr<TSortedGraphBuilder> built, std::int64_t nodeCount,
                          unsigned threads, TConversionProgress& progress, const std::string& dictionaryName) {
    if (built) {
        TStopPoll poll(progress);
        progress.ProgressTicksUpTo(nodeCount);
        return built->Finish(poll);
    }
    const std::vector<TSortedWordSet::TSegment>& segments = words.Segments();
    struct TSpan {
        std::size_t Segment;
        std::size_t Begin;
        std::size_t End;
    };
    struct TPart {
        std::vector<TSpan> Spans;
    };
    std::vector<TPart> parts;
    int lead = -1;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const auto& leads = segments[i].Words.Leads();
        for (std::size_t k = 0; k < leads.size(); ++k) {
            const std::size_t end = k + 1 < leads.size() ? leads[k + 1].Offset : segments[i].Words.Bytes();
            if (leads[k].Byte != lead) parts.emplace_back();
            lead = leads[k].Byte;
            parts.back().Spans.push_back(TSpan{i, leads[k].Offset, end});
        }
    }
    // Adds the words of spans to graph, ticking through tick, and calls
    // read(k) once the words of spans[k] are added.
    const auto build = [&](TSortedGraphBuilder& graph, const std::vector<TSpan>& spans, TStopPoll& poll,
                           const auto& tick, const auto& read) {
        std::string last;  // the last word of the span before
        for (std::size_t k = 0; k < spans.size(); ++k) {
            const TSpan& span = spans[k];
            if (segments[span.Segment].InFile) words.Load(span.Segment);
            TFrontCodedWords::TReader reader(segments[span.Segment].Words, span.Begin, span.End);
            bool first = true;
            while (reader.Next()) {
                const std::string_view word = reader.Word();
                std::uint32_t shared = reader.Shared();
                if (first) {
                    shared = CommonPrefix(last, word);
                    first = false;
                }
                graph.AddNextWord(shared, word, poll);
                tick(graph.NodeCount);
            }
            last = reader.Word();
            read(k);
        }
    };
    TStopPoll poll(progress);
    // Room for a class every eighth node to start with: far fewer classes
    // than nodes, as a rule.
    TSortedGraphBuilder graph(dictionaryName, static_cast<std::size_t>(nodeCount / 8));
    if (threads <= 1 || parts.size() <= 1 || nodeCount < ParallelNodes) {
        std::vector<TSpan> all;
        for (const TPart& part : parts) all.insert(all.end(), part.Spans.begin(), part.Spans.end());
        // Each segment is freed once its words are added.
        build(graph, all, poll, [&](std::int64_t nodes) { progress.ProgressTicksUpTo(nodes); }, [&](std::size_t k) {
            if (k + 1 == all.size() || all[k + 1].Segment != all[k].Segment) words.Release(all[k].Segment);
        });
    } else {
        // The parts are taken in byte order, and one starts only while fewer
        // than the threads are built and not yet adopted, so that the
        // memory of the parts waiting for one slow part stays bounded. A
        // segment is freed once every part that reads it has read it.
        const std::size_t ahead = threads;
        std::vector<std::unique_ptr<TSortedGraphBuilder>> partGraphs(parts.size());
        std::vector<std::atomic<bool>> done(parts.size());
        std::vector<std::atomic<std::uint32_t>> readers(segments.size());
        for (const TPart& part : parts)
            for (const TSpan& span : part.Spans) readers[span.Segment].fetch_add(1, std::memory_order_relaxed);
        std::atomic<std::size_t> adopted{0};
        std::atomic<bool> abandoned{false};  // a part failed, or the adoption did
        std::mutex adoptedLock;
        std::condition_variable adoptedChanged;
        const auto adoptReady = [&] {
            try {
                for (std::size_t next = adopted.load(); next < parts.size() && done[next].load(std::memory_order_acquire);
                     ++next) {
                    graph.Adopt(*partGraphs[next], poll);
                    partGraphs[next].reset();
                    {
                        const std::lock_guard<std::mutex> guard(adoptedLock);
                        adopted.store(next + 1);
                    }
                    adoptedChanged.notify_all();
                    progress.ProgressTicksUpTo(graph.NodeCount);
                }
            } catch (...) {
                {
                    const std::lock_guard<std::mutex> guard(adoptedLock);
                    abandoned.store(true);
                }
                adoptedChanged.notify_all();
                throw;
            }
        };
        RunTasks(parts.size(), threads, [&](std::size_t i) {
            TStopPoll partPoll(progress);
            {
                std::unique_lock<std::mutex> lock(adoptedLock);
                while (i >= adopted.load() + ahead && !abandoned.load()) {
                    adoptedChanged.wait_for(lock, std::chrono::milliseconds(10));
                    lock.unlock();
                    partPoll.Check();
                    lock.lock();
                }
            }
            if (abandoned.load()) return;
            try {
                auto part = std::make_unique<TSortedGraphBuilder>(dictionaryName, 0, true);
                const std::vector<TSpan>& spans = parts[i].Spans;
                build(*part, spans, partPoll, [](std::int64_t) {}, [&](std::size_t k) {
                    if (readers[spans[k].Segment].fetch_sub(1, std::memory_order_acq_rel) == 1)
                        words.Release(spans[k].Segment);
                });
                part->FinishPart(partPoll);
                partGraphs[i] = std::move(part);
                done[i].store(true, std::memory_order_release);
            } catch (...) {
                {
                    const std::lock_guard<std::mutex> guard(adoptedLock);
                    abandoned.store(true);
                }
                adoptedChanged.notify_all();
                throw;
            }
        }, adoptReady);
        adoptReady();
    }
    words = TSortedWordSet();
    TNodeClasses classes = graph.Finish(poll);
    progress.ProgressTicksUpTo(nodeCount);
    return classes;
}


}  // namespace dictconv::builder
