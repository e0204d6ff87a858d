// Building the sorted words into node classes, on one thread or in parts.
#include "ClassBuilding.h"

#include <atomic>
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
    // Adds the words of spans to graph, ticking through tick; with release,
    // frees each segment once its words are added.
    const auto build = [&](TSortedGraphBuilder& graph, const std::vector<TSpan>& spans, TStopPoll& poll,
                           const auto& tick, bool release) {
        std::string last;  // the last word of the span before
        for (std::size_t k = 0; k < spans.size(); ++k) {
            const TSpan& span = spans[k];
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
            if (release && (k + 1 == spans.size() || spans[k + 1].Segment != span.Segment))
                words.ReleaseBefore(span.Segment + 1);
        }
    };
    TStopPoll poll(progress);
    // Room for a class every eighth node to start with: far fewer classes
    // than nodes, as a rule.
    TSortedGraphBuilder graph(dictionaryName, static_cast<std::size_t>(nodeCount / 8));
    if (threads <= 1 || parts.size() <= 1 || nodeCount < ParallelNodes) {
        std::vector<TSpan> all;
        for (const TPart& part : parts) all.insert(all.end(), part.Spans.begin(), part.Spans.end());
        build(graph, all, poll, [&](std::int64_t nodes) { progress.ProgressTicksUpTo(nodes); }, true);
    } else {
        std::vector<std::unique_ptr<TSortedGraphBuilder>> partGraphs(parts.size());
        std::vector<std::atomic<bool>> done(parts.size());
        std::size_t adopted = 0;
        const auto adoptReady = [&] {
            while (adopted < parts.size() && done[adopted].load(std::memory_order_acquire)) {
                graph.Adopt(*partGraphs[adopted], poll);
                partGraphs[adopted].reset();
                ++adopted;
                progress.ProgressTicksUpTo(graph.NodeCount);
            }
        };
        RunTasks(parts.size(), threads, [&](std::size_t i) {
            auto part = std::make_unique<TSortedGraphBuilder>(dictionaryName, 0, true);
            TStopPoll partPoll(progress);
            build(*part, parts[i].Spans, partPoll, [](std::int64_t) {}, false);
            part->FinishPart(partPoll);
            partGraphs[i] = std::move(part);
            done[i].store(true, std::memory_order_release);
        }, adoptReady);
        adoptReady();
    }
    words = TSortedWordSet();
    TNodeClasses classes = graph.Finish(poll);
    progress.ProgressTicksUpTo(nodeCount);
    return classes;
}


}  // namespace dictconv::builder
