// The dictionary reader: the file read whole, its bytes validated, and the
// word folding that the queries share with their callers. The validation is
// in DawgValidation.cpp, the queries in DawgQueries.cpp, the figures in
// DawgStatistics.cpp.
#include "DawgReader.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "DawgErrors.h"
#include "DawgValidation.h"
#include "SystemFile.h"
#include "dictconv/Format.h"

namespace dictconv::reader {

std::string FoldWord(std::string_view word) {
    std::string folded(word);
    for (char& ch : folded) ch = static_cast<char>(format::FoldLetter(static_cast<std::uint8_t>(ch)));
    return folded;
}

TDawgReader::TDawgReader(std::span<const std::uint8_t> bytes, std::string fileName, TCheck check)
    : Bytes_(bytes), FileName_(std::move(fileName)) {
    const TValidatedFile file =
        check == TCheck::Full ? ValidateDictionary(Bytes_, FileName_) : LocateDictionary(Bytes_, FileName_);
    RecordCount_ = file.Records;
    TopLevel_ = file.TopLevel;
}

namespace {

// No more than the largest dictionary file and one byte is read, enough to
// tell that a file is too large.
constexpr std::size_t Limit = static_cast<std::size_t>(TDawgReader::MaxRecords + 1) * format::RecordSize;

}  // namespace

// With ReadStandardInput the only part of the reader that touches the file
// system.
TDawgReader TDawgReader::Open(const std::string& fileName) {
    return FromBytes(platform::ReadWholeFile(fileName, Limit + 1), fileName);
}

TDawgReader TDawgReader::ReadStandardInput() {
    return FromBytes(platform::ReadWholeStandardInput(Limit + 1), platform::StandardInputName);
}

TDawgReader TDawgReader::FromBytes(std::vector<std::uint8_t> bytes, const std::string& fileName) {
    CheckDictionaryFileSize(bytes.size(), fileName);
    TDawgReader reader(std::span<const std::uint8_t>(bytes), fileName);
    reader.Owned_ = std::move(bytes);
    reader.Bytes_ = std::span<const std::uint8_t>(reader.Owned_);
    return reader;
}

}  // namespace dictconv::reader
