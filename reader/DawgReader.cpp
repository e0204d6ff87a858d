// The dictionary reader: the file read whole, its bytes validated, and the
// word folding that the queries share with their callers. The validation is
// in DawgValidation.cpp, the queries in DawgQueries.cpp, the figures in
// DawgStatistics.cpp.
#include "DawgReader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <utility>

#include "DawgErrors.h"
#include "DawgFormat.h"
#include "DawgValidation.h"
#include "FileIo.h"
#include "Letters.h"

std::string FoldWord(std::string_view word) {
    std::string folded(word);
    for (char& ch : folded) ch = static_cast<char>(FoldLetter(static_cast<std::uint8_t>(ch)));
    return folded;
}

TDawgReader::TDawgReader(std::span<const std::uint8_t> bytes, std::string fileName)
    : Bytes_(bytes), FileName_(std::move(fileName)) {
    const TValidatedFile file = ValidateDictionary(Bytes_, FileName_);
    RecordCount_ = file.Records;
    TopLevel_ = file.TopLevel;
}

// The only part of the reader that touches the file system.
TDawgReader TDawgReader::Open(const std::string& fileName) {
    std::error_code error;
    if (std::filesystem::is_directory(fileName, error)) throw EInOutError(5, fileName);
    struct TCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    errno = 0;
    const std::unique_ptr<std::FILE, TCloser> file(std::fopen(fileName.c_str(), "rb"));
    if (!file) {
#ifdef _WIN32
        const int systemError = static_cast<int>(_doserrno);
#else
        const int systemError = errno;
#endif
        throw EInOutError(systemError == 0 ? 2 : MakeDawgIo::MapSystemError(systemError), fileName);
    }
    // Reads no more than the largest dictionary file and one byte, enough to
    // tell that a file is too large.
    constexpr std::size_t Limit = static_cast<std::size_t>(MaxRecords + 1) * DawgFormat::RecordSize;
    std::vector<std::uint8_t> bytes;
    std::size_t used = 0;
    while (used <= Limit) {
        bytes.resize(std::min(Limit + 1, std::max<std::size_t>(used * 2, 1 << 16)));
        const std::size_t got = std::fread(bytes.data() + used, 1, bytes.size() - used, file.get());
        used += got;
        if (got == 0) break;
    }
    if (std::ferror(file.get())) throw EInOutError(100, fileName);
    if (used > Limit)
        throw EDawgFormatError(fileName, "it is larger than a dictionary file can be (" + std::to_string(MaxRecords) +
                                             " records after the header)");
    bytes.resize(used);
    TDawgReader reader(std::span<const std::uint8_t>(bytes), fileName);
    reader.Owned_ = std::move(bytes);
    reader.Bytes_ = std::span<const std::uint8_t>(reader.Owned_);
    return reader;
}
