// The converter window's rules for names that need no window: a name typed
// into a file dialog, whether a file exists.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace dictconv::window {

// The name to take for typed, a name typed into a file dialog (its folder
// already joined): typed itself when a file of that name exists, or when its
// file name has a dot; otherwise typed with "." and defaultExtension
// appended. exists defaults to a check of the file system.
std::string TypedFileName(const std::string& typed, std::string_view defaultExtension,
                          const std::function<bool(const std::string&)>& exists = {});

// True when name names an existing file that is not a folder.
bool FileExists(const std::string& name);

}  // namespace dictconv::window
