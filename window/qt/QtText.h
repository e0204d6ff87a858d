// The Qt window's texts and the window core's: names, status texts.
#pragma once

#include <QString>

#include <string>

namespace dictconv::window {

// Converts between the window's texts and the core's names: the platform's
// encoding for file names on POSIX, UTF-8 on Windows.
std::string CoreName(const QString& text);
QString FromCoreName(const std::string& name);
// Converts a status text, or a line of the summary that holds a line of the
// word list as read, for the window.
QString FromStatusText(const std::string& text);

}  // namespace dictconv::window
