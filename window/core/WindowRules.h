// The converter window's rules for names that need no window: a name typed
// into a file dialog, whether a file exists, the files of a folder, which
// names are dictionaries.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dictconv::window {

// The name to take for typed, a name typed into a file dialog (its folder
// already joined): typed itself when a file of that name exists, or when its
// file name has a dot; otherwise the one file of its folder named typed, "."
// and defaultExtension in any case ("words" finds "words.txt" for "TXT"),
// or else typed with "." and defaultExtension appended. exists and filesIn
// (the names of the files in a folder, given with its separator) default
// to the file system's.
std::string TypedFileName(const std::string& typed, std::string_view defaultExtension,
                          const std::function<bool(const std::string&)>& exists = {},
                          const std::function<std::vector<std::string>(const std::string&)>& filesIn = {});

// True when name names an existing file that is not a folder.
bool FileExists(const std::string& name);
// The names of the files (not the folders) in folder, none when it cannot
// be read.
std::vector<std::string> FilesIn(const std::string& folder);

// True when name's file name ends in ".DAW", in any case: a dictionary.
bool IsDictionaryName(std::string_view name);

}  // namespace dictconv::window
