// The conversion done literally, pair by pair and recursively, as a slow
// reference for tests: its bytes and notifications are the expected ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dictconv::support {

// The lines of a word list: CR, CR LF and LF end a line, byte 26 ends the
// input, a leading UTF-8 byte-order mark is skipped. Empty lines are kept.
std::vector<std::string> SplitLines(const std::string& bytes);

struct TReferenceResult {
    std::vector<std::uint8_t> Bytes;   // the dictionary file
    std::vector<std::string> Events;   // "S:text" for a status, "P:n" for progress
    std::int64_t Records = 0;          // records after the header
};

// Converts the lines of a word list (empty lines are skipped, control
// characters are the caller's business) by the literal algorithm.
TReferenceResult ReferenceConvert(const std::vector<std::string>& lines);

// Converts the bytes of a word list file.
TReferenceResult ReferenceConvertBytes(const std::string& wordList);

}  // namespace dictconv::support
