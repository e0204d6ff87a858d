// Test helpers for the queries: dictionary bytes from records, dictionaries
// of them, and the queries answered by scanning a word list.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dictconv/DictConv.h"
#include "dictconv/Format.h"

namespace dictconv::support {

// A dictionary file: the header and then the given records.
inline std::vector<std::uint8_t> FileOf(const std::vector<std::uint32_t>& records) {
    std::vector<std::uint8_t> bytes(4 * (records.size() + 1));
    format::StoreRecord(format::HeaderRecord, bytes.data());
    for (std::size_t i = 0; i < records.size(); ++i) format::StoreRecord(records[i], bytes.data() + 4 * (i + 1));
    return bytes;
}

// A record in the format's own terms.
inline std::uint32_t Node(char letter, std::uint32_t child, bool last, bool endOfWord) {
    return format::PackRecord(child, last, endOfWord, static_cast<std::uint8_t>(letter));
}

// A dictionary of its own bytes, checked as check says.
inline TDictionary DictionaryOf(const std::vector<std::uint8_t>& bytes, const std::string& name,
                                TCheck check = TCheck::Checked) {
    return TDictionary::Adopt(bytes, check, name);
}

// The text with "A".."Z" lower-cased by a table of its own, so that what
// the tests expect does not come from the reader's folding.
inline std::string Lowered(std::string_view text) {
    constexpr std::string_view Capitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    constexpr std::string_view Small = "abcdefghijklmnopqrstuvwxyz";
    std::string lowered(text);
    for (char& ch : lowered)
        if (const std::size_t at = Capitals.find(ch); at != std::string_view::npos) ch = Small[at];
    return lowered;
}

// Tells whether the letters of rack ("?" a blank) spell word.
inline bool SpellsFromRack(std::string_view word, std::string_view rack) {
    std::array<int, 256> left{};
    int blanks = 0;
    for (const char ch : Lowered(rack)) {
        if (ch == '?') ++blanks;
        else ++left[static_cast<std::uint8_t>(ch)];
    }
    for (const char ch : word) {
        if (left[static_cast<std::uint8_t>(ch)] > 0) --left[static_cast<std::uint8_t>(ch)];
        else if (blanks > 0) --blanks;
        else return false;
    }
    return true;
}

// Tells whether a pattern ends in a backslash with no byte after it to quote.
inline bool EndsInLoneBackslash(std::string_view pattern) {
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] == '\\' && ++i == pattern.size()) return true;
    return false;
}

// The pattern that matches word alone: a backslash before each "?", "*" and
// backslash of it.
inline std::string Escaped(std::string_view word) {
    std::string pattern;
    for (const char ch : word) {
        if (ch == '?' || ch == '*' || ch == '\\') pattern += '\\';
        pattern += ch;
    }
    return pattern;
}

// Tells whether the pattern ("?" one letter, "*" any run, a backslash and a
// byte that byte) matches word, by the table of which pattern prefixes match
// which word prefixes. A pattern that ends in a lone backslash matches nothing.
inline bool GlobMatches(std::string_view pattern, std::string_view word) {
    const std::string p = Lowered(pattern);
    std::vector<char> row(word.size() + 1, 0), next(word.size() + 1, 0);
    row[0] = 1;
    for (std::size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        bool quoted = false;
        if (c == '\\') {
            if (++i == p.size()) return false;
            c = p[i];
            quoted = true;
        }
        std::fill(next.begin(), next.end(), 0);
        for (std::size_t j = 0; j <= word.size(); ++j) {
            if (c == '*' && !quoted) next[j] = row[j] || (j > 0 && next[j - 1]);
            else if (j > 0) next[j] = row[j - 1] && ((c == '?' && !quoted) || c == word[j - 1]);
        }
        row.swap(next);
    }
    return row[word.size()] != 0;
}

// The words of a list that a query picks, in the list's order.
template <class TPredicate>
std::vector<std::string> Pick(const std::vector<std::string>& words, TPredicate predicate) {
    std::vector<std::string> picked;
    std::copy_if(words.begin(), words.end(), std::back_inserter(picked), predicate);
    return picked;
}

inline std::vector<std::string> Sorted(std::vector<std::string> words) {
    std::sort(words.begin(), words.end());
    return words;
}

}  // namespace dictconv::support
