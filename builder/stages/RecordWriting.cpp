// Filling and writing the dictionary's records.
#include "RecordWriting.h"

#include <algorithm>

#include "TaskRunner.h"
#include "dictconv/Format.h"

namespace dictconv::builder {

// Packs each node class into one record and writes the records in the order the numbering set.
// WriteNodes calls NodeRecord for every node of every numbered list, so both the classes and the
// numbering must be complete beforehand and must outlive the writer, which holds only references
// to them.
TRecordWriter::TRecordWriter(const TNodeClasses& classes, const TNumbering& numbering)
    : Classes_(classes), Numbering_(numbering) {}

std::uint32_t TRecordWriter::NodeRecord(std::uint32_t nodeClass) const {
    const TClassKey key = Classes_.Key(nodeClass);
    const std::uint32_t childIndex = key.ChildClass() == 0 ? 0 : Numbering_.RecordOf(key.ChildClass());
    return format::PackRecord(childIndex, key.NextClass() == 0, key.EndOfWord(), key.Letter());
}

void TRecordWriter::WriteNodes(TDictionaryWriter& writer, TConversionProgress& progress, unsigned threads) {
    const auto& lists = Numbering_.ListOrder();
    if (lists.empty()) return;
    progress.ProgressTick();
    // The records go out a piece at a time, each piece filled by several
    // threads, a stretch of lists each from its first record on, and
    // written with the ticks of the lists it completes: the records are
    // never held whole.
    constexpr std::size_t Size = format::RecordSize;
    constexpr std::size_t Stride = TNumbering::Stride;
    constexpr std::size_t PieceRecords = std::size_t{1} << 20;
    // Fewer records than this are filled on the calling thread alone.
    constexpr std::size_t ParallelRecords = std::size_t{1} << 20;
    const auto records = static_cast<std::size_t>(Numbering_.Records());
    const unsigned fillThreads = records < ParallelRecords ? 1 : threads;
    const std::size_t strides = (lists.size() + Stride - 1) / Stride;
    // The record number after stretch k's records.
    const auto endOf = [&](std::size_t k) {
        return k + 1 < strides ? std::size_t{Numbering_.StrideFirst(k + 1)} : records + 1;
    };
    TPageVector<std::uint8_t> piece(std::min(records, PieceRecords) * Size);
    for (std::size_t begin = 0; begin < strides;) {
        // The stretches of the piece: as many as fit, and at least one.
        const std::size_t first = Numbering_.StrideFirst(begin);
        std::size_t end = begin + 1;
        while (end < strides && endOf(end) - first <= PieceRecords) ++end;
        const std::size_t bytes = (endOf(end - 1) - first) * Size;
        if (piece.size() < bytes) piece.resize(bytes);
        RunTasks(end - begin, fillThreads, [&](std::size_t task) {
            TStopPoll poll(progress);
            const std::size_t k = begin + task;
            std::uint8_t* out = piece.data() + (std::size_t{Numbering_.StrideFirst(k)} - first) * Size;
            const std::size_t listEnd = std::min(lists.size(), (k + 1) * Stride);
            for (std::size_t i = k * Stride; i < listEnd; ++i) {
                poll.Step();
                for (std::uint32_t id = lists[i]; id != 0; id = Classes_.Key(id).NextClass(), out += Size)
                    format::StoreRecord(NodeRecord(id), out);
            }
        }, [] {});
        // The last list's tick came first.
        const std::size_t listEnd = std::min(lists.size() - 1, end * Stride);
        for (std::size_t i = begin * Stride; i < listEnd; ++i) progress.ProgressTick();
        writer.Write(piece.data(), bytes);
        begin = end;
    }
}

}  // namespace dictconv::builder
