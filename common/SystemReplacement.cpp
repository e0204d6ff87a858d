// The parts of replacement files that are alike on every platform.
#include "SystemReplacement.h"

#include <algorithm>
#include <random>
#include <string_view>

#include "SystemPaths.h"
#include "Text.h"

namespace dictconv::platform {

std::string TemporaryName(const std::string& target) {
    constexpr std::size_t MaxKept = 32;
    static constexpr char Digits[] = "0123456789abcdef";
    const std::size_t start = NameStart(target);
    // Never cut a UTF-8 sequence apart: Windows could not convert the rest.
    const std::size_t kept = common::CutLength(std::string_view(target).substr(start), MaxKept);
    std::random_device device;
    std::uint32_t value = device();
    std::string name = target.substr(0, start + kept) + ".~";
    for (int i = 0; i < 8; ++i, value >>= 4) name += Digits[value & 15];
    return name + ".tmp";
}

}  // namespace dictconv::platform
