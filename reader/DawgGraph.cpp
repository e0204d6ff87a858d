// The depth-first walk of the record graph, with an explicit stack.
#include "DawgGraph.h"

#include "dictconv/Format.h"

namespace dictconv::reader {

std::uint32_t DepthFirst(const TGraph& graph, std::uint32_t root, std::uint8_t done, std::vector<std::uint8_t>& colour,
                         std::vector<std::uint32_t>* order) {
    if (colour[root] != White) return 0;
    struct TFrame {
        std::uint32_t Record;
        int Edge;  // 0: child list next, 1: next record, 2: done
    };
    std::vector<TFrame> stack;
    colour[root] = Grey;
    stack.push_back({root, 0});
    while (!stack.empty()) {
        const std::uint32_t r = stack.back().Record;
        const int edge = stack.back().Edge++;
        const std::uint32_t value = graph.Value(r);
        std::uint32_t next = 0;
        if (edge == 0) {
            next = format::ChildOf(value);
        } else if (edge == 1) {
            next = format::IsLast(value) ? 0 : r + 1;
        } else {
            colour[r] = done;
            if (order != nullptr) order->push_back(r);
            stack.pop_back();
            continue;
        }
        if (next == 0 || next >= colour.size() || colour[next] > Grey) continue;
        if (colour[next] == Grey) return next;
        colour[next] = Grey;
        stack.push_back({next, 0});
    }
    return 0;
}

}  // namespace dictconv::reader
