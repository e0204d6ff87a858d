// Validation of a dictionary file's bytes: every rule that the builder's
// output keeps, checked once when a file is opened. Internal to the reader.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dictconv/Format.h"

namespace dictconv::reader {

// Where a valid file's parts are.
struct TValidatedFile {
    std::int64_t Records = 0;       // node records after the header
    std::uint32_t TopLevel = 1;     // the top-level list's first record, Records + 1 when there is none
};

// Checks, in this order: the size, the header, that the last record ends a
// list; then record by record, the first record that breaks one of these
// rules: its child index lies within the file, its letter is no capital
// "A".."Z" and no control character (bytes 0..31 and 127, which no word
// holds), it ends a word or has a child list, and its letter comes after the
// letter of the record before it in its list; then that no record lies on a
// cycle; then that every record is reachable from the top-level list or lies
// in an earlier copy of it (which the builder writes when a child list is a
// tail of the top-level list). Takes time and memory linear in the size: a
// pass over the records, and one walk of the graph with a byte a record.
// Throws EFormatError naming fileName and the first rule broken.
TValidatedFile ValidateDictionary(std::span<const std::uint8_t> bytes, const std::string& fileName);

// Checks the size, the header and that the last record ends a list, the
// first rules of ValidateDictionary, in constant time (and finds the
// top-level list): for bytes that were checked before. Throws
// EFormatError as ValidateDictionary does.
TValidatedFile LocateDictionary(std::span<const std::uint8_t> bytes, const std::string& fileName);

// The most bytes a dictionary file holds: the header and the most records.
inline constexpr std::uint64_t MaxDictionaryBytes = (std::uint64_t{format::MaxChildIndex} + 1) * format::RecordSize;

// Refuses a file of more bytes than a dictionary file can hold, before its
// bytes are read. Throws EFormatError.
void CheckDictionaryFileSize(std::uint64_t size, const std::string& fileName);

}  // namespace dictconv::reader
