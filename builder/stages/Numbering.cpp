// Numbering the stored lists' records.
#include "Numbering.h"

#include <algorithm>
#include <vector>

#include "dictconv/Errors.h"
#include "dictconv/Format.h"

namespace dictconv::builder {

// Numbers a list, given by the class of its first node, with consecutive
// record numbers; a node of it whose class's stored list it is gives the
// class its number.
void TNumbering::NumberList(const TNodeClasses& classes, std::uint32_t headClass) {
    const auto first = static_cast<std::uint32_t>(std::min<std::int64_t>(NextIndex, 0xFFFFFFFF));
    for (std::uint32_t id = headClass; id != 0; id = classes.Key(id).NextClass()) {
        const std::int64_t number = NextIndex++;
        // Numbers beyond the format's range are refused before anything uses
        // them; until then they need only stay non-negative.
        if (classes.HeadClass(id) == headClass)
            Index_[id - 1] = static_cast<std::int32_t>(std::min<std::int64_t>(number, 0x7FFFFFFF));
    }
    if (ListOrder_.size() % Stride == 0) StrideFirst_.push_back(first);
    ListOrder_.push_back(headClass);
}

// The top-level list takes the last numbers even when it was reached (and
// numbered) as a child list before.
void TNumbering::ComputeOffsets(const TNodeClasses& classes, TConversionProgress& progress,
                                const std::string& dictionaryName) {
    Index_.assign(classes.Count, -1);
    ListOrder_.clear();
    StrideFirst_.clear();
    // Every list stored holds a class's representative, and the top-level
    // list may be stored twice: room for that many, of which only the pages
    // written count.
    ListOrder_.reserve(std::size_t{classes.Count} + 1);
    if (classes.RootClass != 0) {
        progress.ProgressTick();
        std::vector<std::uint32_t> cursors{classes.RootClass};
        while (!cursors.empty()) {
            const std::uint32_t id = cursors.back();
            if (id == 0) {
                cursors.pop_back();
                continue;
            }
            const TClassKey key = classes.Key(id);
            cursors.back() = key.NextClass();
            const std::uint32_t child = key.ChildClass();
            if (child == 0 || Index_[child - 1] >= 0) continue;
            progress.ProgressTick();
            const std::uint32_t headClass = classes.HeadClass(child);
            NumberList(classes, headClass);
            cursors.push_back(headClass);
        }
        NumberList(classes, classes.RootClass);
    }
    if (Records() > format::MaxChildIndex)
        throw EBuildError("Dictionary too large: " + std::to_string(Records()) +
                                " records, the format holds at most " + std::to_string(format::MaxChildIndex),
                            dictionaryName);
}

}  // namespace dictconv::builder
