// Filling and writing the dictionary's records.
#include "RecordWriting.h"

#include <algorithm>

#include "TaskRunner.h"
#include "dictconv/Format.h"

namespace dictconv::builder {

TRecordWriter::TRecordWriter(const TNodeClasses& classes, const TNumbering& numbering)
    : Classes_(classes), Numbering_(numbering) {}

std::uint32_t TRecordWriter::NodeRecord(std::uint32_t nodeClass) const {
    const TClassKey& key = Classes_[nodeClass].Key;
    const std::uint32_t childIndex = key.ChildClass == 0 ? 0 : Numbering_.RecordOf(key.ChildClass);
    return format::PackRecord(childIndex, key.NextClass == 0, (key.Meta & format::EndOfWordBit) != 0,
                              static_cast<std::uint8_t>(key.Meta & format::LetterMask));
}

void TRecordWriter::WriteNodes(TDictionaryWriter& writer, TConversionProgress& progress, unsigned threads) {
    const auto& lists = Numbering_.ListOrder();
    if (lists.empty()) return;
    progress.ProgressTick();
    // The records go into one buffer, filled by several threads, each list at
    // its first record's number; the buffer is written in large pieces, with
    // the ticks of the lists each piece completes.
    constexpr std::size_t Size = format::RecordSize;
    TPageVector<std::uint8_t> records(static_cast<std::size_t>(Numbering_.Records()) * Size);
    constexpr std::size_t ListsPerTask = 1 << 14;
    // Fewer records than this are filled on the calling thread alone.
    constexpr std::size_t ParallelBytes = std::size_t{4} << 20;
    const std::size_t tasks = (lists.size() + ListsPerTask - 1) / ListsPerTask;
    RunTasks(tasks, records.size() < ParallelBytes ? 1 : threads, [&](std::size_t task) {
        TStopPoll poll(progress);
        const std::size_t end = std::min(lists.size(), (task + 1) * ListsPerTask);
        for (std::size_t i = task * ListsPerTask; i < end; ++i) {
            poll.Step();
            std::uint8_t* out = records.data() + std::size_t{lists[i].First - 1} * Size;
            for (std::uint32_t id = lists[i].HeadClass; id != 0; id = Classes_[id].Key.NextClass, out += Size)
                format::StoreRecord(NodeRecord(id), out);
        }
    }, [] {});
    constexpr std::size_t Piece = std::size_t{1} << 20;
    std::size_t written = 0;
    for (std::size_t i = 0; i + 1 < lists.size(); ++i) {
        progress.ProgressTick();
        const std::size_t end = std::size_t{lists[i + 1].First - 1} * Size;
        if (end - written >= Piece) {
            writer.Write(records.data() + written, end - written);
            written = end;
        }
    }
    writer.Write(records.data() + written, records.size() - written);
}

}  // namespace dictconv::builder
