// The texts of a build that every front end shows alike: the phase texts the
// status routine receives, in the order a build goes through them, and the
// words of a finished build's summary, with the warning about words with
// bytes outside a-z.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dictconv/Build.h"
#include "dictconv/Export.h"

namespace dictconv {

namespace PhaseTexts {

inline constexpr char UpdatingCounts[] = "Updating counts";
inline constexpr char CombiningNodes[] = "Combining nodes";
inline constexpr char WritingDictionary[] = "Writing dictionary";
inline constexpr char ComputingOffsets[] = "Computing offsets";
inline constexpr char WritingNodes[] = "Writing nodes";
inline constexpr char ConversionComplete[] = "Conversion complete.";

// The phases after the word list's lines, in the order a build goes through
// them; the last ends it.
inline constexpr std::array<std::string_view, 6> InOrder = {UpdatingCounts,   CombiningNodes, WritingDictionary,
                                                            ComputingOffsets, WritingNodes,   ConversionComplete};

}  // namespace PhaseTexts

namespace SummaryTexts {

// "Wrote DICTIONARY", then the figures, each with its label.
inline constexpr char Wrote[] = "Wrote";
inline constexpr char Words[] = "Words:";
inline constexpr char Duplicates[] = "Duplicates:";
inline constexpr char TrieNodes[] = "Trie nodes:";
inline constexpr char Records[] = "Records:";
inline constexpr char Bytes[] = "Bytes:";
inline constexpr char Seconds[] = "Seconds:";
// The line after the warning.
inline constexpr char NonLetterHint[] = "(a stray space or apostrophe is the usual cause)";
// The line after the figures of a list that held no word.
inline constexpr char NoWords[] = "The word list holds no words.";

// The most bytes of a word that SummaryLines quotes: a longer one is cut
// before a UTF-8 sequence the cut would split.
inline constexpr std::size_t LongestQuotedWord = 256;

}  // namespace SummaryTexts

// 'N words hold bytes outside "a"-"z"; the first is line L: "WORD"', for
// count words, the first of them word on line.
DICTCONV_API std::string NonLetterWarning(std::int64_t count, std::int64_t line, std::string_view word);

// The summary of a build that wrote dictionaryName, as the converter window
// shows it: "Wrote NAME", then "Words: N, Duplicates: N, Records: N, Bytes:
// N", NoWords when the list held no word, and when words hold bytes outside
// a-z "Warning: " and the warning (its word cut to LongestQuotedWord bytes),
// then the hint.
DICTCONV_API std::vector<std::string> SummaryLines(const TBuildStats& stats, const std::string& dictionaryName);

}  // namespace dictconv
