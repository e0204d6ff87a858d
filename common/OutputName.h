// The dictionary file name that goes with a word list: one routine for the
// makedawg program and the converter window alike. Header only.
#pragma once

#include <string>
#include <string_view>

namespace dictconv::common {

// Returns wordListName with the part after the last dot of its file name
// replaced by "DAW", or with ".DAW" appended when the file name has no dot.
// Both "\" and "/" end the search for the dot, so a dot in a folder name is
// never taken: "C:/Lists.old/words" gives "C:/Lists.old/words.DAW".
inline std::string DefaultDictionaryName(std::string_view wordListName) {
    std::size_t i = wordListName.size();
    while (i > 0 && wordListName[i - 1] != '.' && wordListName[i - 1] != '\\' && wordListName[i - 1] != '/') --i;
    std::string name(wordListName);
    if (i == 0 || wordListName[i - 1] != '.') return name + ".DAW";
    name.resize(i);
    return name + "DAW";
}

}  // namespace dictconv::common
