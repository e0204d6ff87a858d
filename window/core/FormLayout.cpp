// Where the window's controls go for a client size.
#include "FormLayout.h"

#include <algorithm>

namespace dictconv::window {

namespace FormLayout {

namespace {
constexpr int StatusBarHeight = 17;
constexpr int LabelHeight = 13;
// Room around the summary's lines: above and below, and at either side.
constexpr int SummaryMarginY = 3;
constexpr int SummaryMarginX = 6;
}  // namespace

int SummaryHeight(int summaryLines, int lineHeight) {
    return summaryLines <= 0 ? 0 : summaryLines * lineHeight + 2 * SummaryMarginY;
}

TRect PlaceOnScreen(const TRect& frame, const TRect& workArea) {
    // Along one axis: the start that keeps [start, start + size) within
    // [low, low + room), as near the one asked for as can be.
    const auto place = [](int start, int size, int low, int room) {
        return std::max(std::min(start, low + room - size), low);
    };
    return {place(frame.Left, frame.Width, workArea.Left, workArea.Width),
            place(frame.Top, frame.Height, workArea.Top, workArea.Height), frame.Width, frame.Height};
}

TLayout ForClientSize(int clientWidth, int clientHeight, int summaryLines, int lineHeight) {
    const int summary = SummaryHeight(summaryLines, lineHeight);
    const int width = std::max(clientWidth, FormClientWidth);
    const int height = std::max(clientHeight, FormClientHeight + summary);
    // What the window has beyond the design's width.
    const int wider = width - FormClientWidth;
    TLayout layout;
    layout.Label1 = {24, 27, 93, LabelHeight};
    layout.Label2 = {23, 61, 95, LabelHeight};
    layout.ProgressLabel = {120, 104, EmptyLabelWidth, LabelHeight};
    layout.InputFileField = {120, 24, 193 + wider, 21};
    layout.InputSelectButton = {320 + wider, 26, 57, 17};
    layout.OutputFileField = {120, 56, 193 + wider, 21};
    layout.OutputSelectButton = {320 + wider, 56, 57, 17};
    // Centred over the progress bar, which stretches by all of wider.
    layout.Button1 = {160 + wider / 2, 160, 89, 25};
    layout.StatusBar1 = {0, height - summary - StatusBarHeight, width, StatusBarHeight};
    layout.ProgressBar1 = {80, 136, 249 + wider, 17};
    if (summary > 0)
        layout.Summary = {SummaryMarginX, height - summary + SummaryMarginY, width - 2 * SummaryMarginX,
                          summaryLines * lineHeight};
    return layout;
}

}  // namespace FormLayout

}  // namespace dictconv::window
