// The letters of makedawg's --letters option: a set such as "a-z'" turned
// into the letters it names, for TConvertOptions::KeepOnlyLetters.
#pragma once

#include <string>
#include <string_view>

namespace dictconv::cli {

// Returns every letter of set, one after another. A letter is a UTF-8
// sequence (é), or a single byte where the bytes make none (the Latin-1
// byte E9). "X-Y" stands for X, Y and every letter between them: between
// their bytes when both are single bytes, else between their code points
// (à-ÿ); a "-" first or last stands for itself. Letters of code points come
// first and single bytes above 7F last, in ascending order, so that no two
// of those ever read as one UTF-8 sequence. Throws EUsageError for an empty
// set, a range whose end comes before its start, and a range from a single
// byte above 7F to a UTF-8 letter or back.
std::string ExpandLetterSet(std::string_view set);

}  // namespace dictconv::cli
