// The window's rules for typed names.
#include "WindowRules.h"

#include "SystemPaths.h"

namespace dictconv::window {

std::string TypedFileName(const std::string& typed, std::string_view defaultExtension,
                          const std::function<bool(const std::string&)>& exists) {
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
    return name;
}

bool FileExists(const std::string& name) { return platform::IsExistingFile(name); }

}  // namespace dictconv::window
