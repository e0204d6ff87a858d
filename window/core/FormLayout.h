// Where the window's controls go for a client size: the design's size
// (423 x 212) is the smallest; wider, the two fields and the progress bar
// stretch, the Select buttons keep to the right edge and Convert to the
// middle of the progress bar, as the design has it; taller, the status bar
// keeps to the bottom. Everything else stays where the design puts it. And
// where the window goes on a screen too small for the design's place.
// The summary of a completed conversion, when shown, takes a strip of its
// own under the status bar, one row a line; the window grows by its height.
#pragma once

namespace dictconv::window {

namespace FormLayout {

// A control's place in client coordinates.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

// The window's first place on the screen, and its client size as designed,
// which is also the smallest it takes.
inline constexpr int FormLeft = 292;
inline constexpr int FormTop = 134;
inline constexpr int FormClientWidth = 423;
inline constexpr int FormClientHeight = 212;
// Its outer size as designed, frame and caption included.
inline constexpr int FormOuterWidth = 431;
inline constexpr int FormOuterHeight = 239;

// ProgressLabel grows to the right from its left edge with its text; this is
// its width while empty.
inline constexpr int EmptyLabelWidth = 3;

// Every control's place.
struct TLayout {
    TRect Label1;
    TRect Label2;
    TRect ProgressLabel;  // its width for an empty text
    TRect InputFileField;
    TRect InputSelectButton;
    TRect OutputFileField;
    TRect OutputSelectButton;
    TRect Button1;
    TRect StatusBar1;  // its one panel fills it
    TRect ProgressBar1;
    TRect Summary;  // under the status bar; empty without summary lines
    friend constexpr bool operator==(const TLayout&, const TLayout&) = default;
};

// The height of one line of the summary in MS Sans Serif 8 pt; a view whose
// font sets its lines further apart gives its own line height.
inline constexpr int SummaryLineHeight = 13;
// The height of the strip under the status bar that holds summaryLines lines
// of summary, lineHeight apart; 0 for none.
int SummaryHeight(int summaryLines, int lineHeight = SummaryLineHeight);

// The window's place for its outer frame, of frame's size at the place
// frame asks for (FormLeft, FormTop scaled as the window is), on a screen
// whose work area (the screen less its task bars) is workArea: where it
// asks when it fits, else moved the least that brings it onto the work
// area; when it is larger than that, its top left corner is kept on it, so
// that the caption and the fields can be reached.
TRect PlaceOnScreen(const TRect& frame, const TRect& workArea);

// The places for a client area of clientWidth x clientHeight, with a strip
// for summaryLines lines of summary, lineHeight apart, under the status bar;
// a size below the smallest (423 x 212, plus that strip's height) is laid
// out as the smallest.
TLayout ForClientSize(int clientWidth, int clientHeight, int summaryLines = 0, int lineHeight = SummaryLineHeight);

}  // namespace FormLayout

}  // namespace dictconv::window
