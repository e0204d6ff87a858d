// The version the library was built as.
#include "dictconv/Version.h"

namespace dictconv {

const char* LibraryVersion() noexcept { return DICTCONV_VERSION_STRING; }

}  // namespace dictconv
