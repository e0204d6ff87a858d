// The window's rules for typed names and dropped files.
#include "WindowRules.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "SystemPaths.h"
#include "dictconv/Format.h"

namespace dictconv::window {

namespace {

// Compares two names letter by letter with A-Z and a-z taken as one.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return format::FoldLetter(static_cast<std::uint8_t>(x)) == format::FoldLetter(static_cast<std::uint8_t>(y));
           });
}

}  // namespace

std::string TypedFileName(const std::string& typed, std::string_view defaultExtension,
                          const std::function<bool(const std::string&)>& exists,
                          const std::function<std::vector<std::string>(const std::string&)>& filesIn) {
    if (typed.empty() || (exists ? exists(typed) : FileExists(typed))) return typed;
    // The dot must be in the file name itself, not in a folder's.
    std::size_t i = typed.size();
    while (i > 0 && typed[i - 1] != '.' && typed[i - 1] != '\\' && typed[i - 1] != '/') --i;
    const bool hasExtension = i > 0 && typed[i - 1] == '.';
    const bool namesAFolder = i == typed.size() && !hasExtension;
    if (hasExtension || namesAFolder) return typed;
    std::string name = typed;
    name += '.';
    name += defaultExtension;
    // On a system whose names tell cases apart, "words" still finds the one
    // "words.txt" its folder holds.
    const std::string folder = typed.substr(0, i);
    const std::string_view wanted = std::string_view(name).substr(i);
    std::string found;
    for (const std::string& file : filesIn ? filesIn(folder) : FilesIn(folder)) {
        if (!EqualIgnoringCase(file, wanted)) continue;
        if (!found.empty()) return name;
        found = file;
    }
    return found.empty() ? name : folder + found;
}

bool FileExists(const std::string& name) { return platform::IsExistingFile(name); }

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    const std::filesystem::path path = folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder);
    for (std::filesystem::directory_iterator entry(path, error), end; !error && entry != end; entry.increment(error)) {
        std::error_code typeError;
        if (entry->is_regular_file(typeError)) names.push_back(entry->path().filename().string());
    }
    return names;
}

bool IsDictionaryName(std::string_view name) {
    constexpr std::string_view extension = ".DAW";
    const std::string_view fileName = name.substr(platform::NameStart(std::string(name)));
    return fileName.size() >= extension.size() &&
           EqualIgnoringCase(fileName.substr(fileName.size() - extension.size()), extension);
}

}  // namespace dictconv::window
