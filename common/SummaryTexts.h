// The words of a finished conversion's summary, the same in makedawg and in
// the converter window, and the warning about words with bytes outside a-z.
// Header only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dictconv::common {

namespace SummaryTexts {

// "Wrote DICTIONARY", then the figures, each with its label.
inline constexpr char Wrote[] = "Wrote";
inline constexpr char Words[] = "Words:";
inline constexpr char Duplicates[] = "Duplicates:";
inline constexpr char TrieNodes[] = "Trie nodes:";
inline constexpr char Records[] = "Records:";
inline constexpr char Bytes[] = "Bytes:";
inline constexpr char Seconds[] = "Seconds:";

// 'N words hold bytes outside "a"-"z"; the first is line L: "WORD"', for
// Count words, the first of them Word on line Line.
inline std::string NonLetterWarning(std::int64_t Count, std::int64_t Line, std::string_view Word) {
    std::string text = std::to_string(Count);
    text += Count == 1 ? " word holds" : " words hold";
    text += " bytes outside \"a\"-\"z\"; the first is line ";
    text += std::to_string(Line);
    text += ": \"";
    text += Word;
    text += '"';
    return text;
}
// The line after the warning.
inline constexpr char NonLetterHint[] = "(a stray space or apostrophe is the usual cause)";

}  // namespace SummaryTexts

}  // namespace dictconv::common
