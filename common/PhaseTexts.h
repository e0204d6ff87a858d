// The builder's phase texts, shown in this order by every conversion; the
// front ends recognise the phases by them.
#pragma once

#include <array>
#include <string_view>

namespace dictconv::common {

namespace PhaseTexts {

inline constexpr char UpdatingCounts[] = "Updating counts";
inline constexpr char CombiningNodes[] = "Combining nodes";
inline constexpr char WritingDictionary[] = "Writing dictionary";
inline constexpr char ComputingOffsets[] = "Computing offsets";
inline constexpr char WritingNodes[] = "Writing nodes";
inline constexpr char ConversionComplete[] = "Conversion complete.";

// The phases in the order a conversion goes through them.
inline constexpr std::array<std::string_view, 6> InOrder = {UpdatingCounts,   CombiningNodes, WritingDictionary,
                                                            ComputingOffsets, WritingNodes,   ConversionComplete};

}  // namespace PhaseTexts

}  // namespace dictconv::common
