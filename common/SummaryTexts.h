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
// count words, the first of them the given word on the given line.
inline std::string NonLetterWarning(std::int64_t count, std::int64_t line, std::string_view word) {
    std::string text = std::to_string(count);
    text += count == 1 ? " word holds" : " words hold";
    text += " bytes outside \"a\"-\"z\"; the first is line ";
    text += std::to_string(line);
    text += ": \"";
    text += word;
    text += '"';
    return text;
}
// The line after the warning.
inline constexpr char NonLetterHint[] = "(a stray space or apostrophe is the usual cause)";

}  // namespace SummaryTexts

}  // namespace dictconv::common
