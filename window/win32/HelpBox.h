// The Windows program's help box: the usage, what the program does, its
// options as a table whose second column starts at one place for every
// row, and the paragraphs after them, in a dialog of the system's font.
#pragma once

#include "Win32Handles.h"

#include <functional>
#include <string_view>

#include "WindowArguments.h"

namespace dictconv::window {

// The controls of the help box, by their identifiers: the option names of
// row r are HelpBoxNames + r, what the option does HelpBoxMeanings + r; the
// paragraphs, the usage first, HelpBoxParagraphs + their number.
inline constexpr int HelpBoxParagraphs = 1000;
inline constexpr int HelpBoxNames = 2000;
inline constexpr int HelpBoxMeanings = 3000;

// Shows help in a modal box captioned caption, with the information icon and
// OK (Enter and Escape close it too), owned by owner (may be null), centred
// on owner's monitor or the primary one. The names of an option are its
// short and long name and the name Windows programs give it ("-h, --help,
// /?"). extraParagraph, when not empty, goes before the exit status. Once
// the box shows, whenShown is called with it from inside its message loop
// (tests read it there and close it). Returns once the box is closed.
void ShowHelpBox(HWND owner, std::string_view caption, const WindowArguments::THelp& help,
                 std::string_view extraParagraph, const std::function<void(HWND)>& whenShown = {});

}  // namespace dictconv::window
