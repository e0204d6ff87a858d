// The depth-first walk of the record graph, a list at a time: one frame for
// each list entered, which reads the list's records in turn and enters the
// child list of each before going on to the next record.
#include "DawgGraph.h"

#include "dictconv/Format.h"

namespace dictconv::reader {

std::uint32_t DepthFirst(const TGraph& graph, std::uint32_t root, std::uint8_t done, std::vector<std::uint8_t>& colour,
                         std::vector<std::uint32_t>* order, TCycles cycles) {
    if (root >= colour.size() || colour[root] != White) return 0;
    // A frame reads its list from First to the record before At; those
    // records are Grey, on the walk's path, as a walk record by record along
    // child and next links holds them. It ends at the list's end or at a
    // record already done, the rest of the list with it.
    struct TFrame {
        std::uint32_t First;
        std::uint32_t At;
    };
    std::vector<TFrame> stack;
    const std::size_t size = colour.size();
    // Enters the list at record: marks it Grey and gives its frame.
    stack.push_back({root, root});
    for (;;) {
        TFrame& frame = stack.back();
        const std::uint32_t record = frame.At;
        const bool inList =
            record < size && (record == frame.First || !format::IsLast(graph.Value(record - 1)));
        if (inList && colour[record] == Grey && record != frame.First && cycles == TCycles::Stop) return record;
        if (inList && colour[record] == White) {
            colour[record] = Grey;
            frame.At = record + 1;
            const std::uint32_t child = format::ChildOf(graph.Value(record));
            if (child == 0 || child >= size || colour[child] > Grey) continue;
            if (colour[child] == Grey) {
                if (cycles == TCycles::Stop) return child;
                continue;  // counted as no further records
            }
            stack.push_back({child, child});
            continue;
        }
        // The frame's records are done, from the list's last one read back to
        // its first: each after the record that follows it.
        for (std::uint32_t r = record; r-- > frame.First;) {
            colour[r] = done;
            if (order != nullptr) order->push_back(r);
        }
        stack.pop_back();
        if (stack.empty()) return 0;
    }
}

}  // namespace dictconv::reader
