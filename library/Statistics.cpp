// The figures of a dictionary, worked out by the reader.
#include "dictconv/Statistics.h"

#include "DawgStatistics.h"
#include "Internal.h"

namespace dictconv {

TDictionaryStats Statistics(const TDictionary& dictionary) {
    return reader::Statistics(dictionary.Bytes(), TDictionaryAccess::Layout(dictionary));
}

}  // namespace dictconv
