// Reading the word list line by line.
#include "WordListReading.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "Text.h"
#include "dictconv/Errors.h"
#include "dictconv/Format.h"

namespace dictconv::builder {

namespace {

// The records that tell a dictionary file from a word list, at most: a word
// list that starts with the header's bytes fails at its first byte anyway,
// so that only the message depends on them.
constexpr std::size_t RecordsLookedAt = 1024;

// Tells whether the first bytes of a word list are those of a dictionary
// file: its header, and after it whole records (as many as size, when it is
// known, holds) each of which keeps the rules of a dictionary's records: a
// child index within the file, a letter that no word list line would hold
// as a control character or a capital, the end of a word or a child list.
bool IsDictionaryFile(std::span<const unsigned char> first, std::uint64_t size) {
    if (first.size() < format::RecordSize || format::LoadRecord(first.data()) != format::HeaderRecord) return false;
    if (size != 0 && size % format::RecordSize != 0) return false;
    const std::uint64_t records = size / format::RecordSize;  // the header too
    const std::size_t shown = std::min(first.size() / format::RecordSize, RecordsLookedAt + 1);
    for (std::size_t r = 1; r < shown; ++r) {
        const std::uint32_t value = format::LoadRecord(first.data() + r * format::RecordSize);
        const std::uint8_t letter = format::LetterOf(value);
        if (size != 0 && format::ChildOf(value) >= records) return false;
        if (letter < 32 || letter == 127 || (letter >= 'A' && letter <= 'Z')) return false;
        if (format::ChildOf(value) == 0 && !format::EndsWord(value)) return false;
    }
    return true;
}

}  // namespace

TLetterSet::TLetterSet(std::string_view letters) {
    for (std::size_t at = 0; at < letters.size();) {
        const std::size_t length = LetterLength(letters, at);
        if (length == 1) Bytes_[format::FoldLetter(static_cast<std::uint8_t>(letters[at]))] = true;
        else Sequences_.emplace_back(letters.substr(at, length));
        at += length;
        Empty_ = false;
    }
    std::sort(Sequences_.begin(), Sequences_.end());
    Sequences_.erase(std::unique(Sequences_.begin(), Sequences_.end()), Sequences_.end());
}

std::size_t TLetterSet::LetterLength(std::string_view text, std::size_t at) {
    const std::size_t length = common::DecodeUtf8(text, at).Length;
    return length == 0 ? 1 : length;
}

bool TLetterSet::Admits(std::string_view word) const {
    for (std::size_t at = 0; at < word.size();) {
        const std::uint8_t c = static_cast<std::uint8_t>(word[at]);
        if (c < 0x80) {
            if (!Bytes_[format::FoldLetter(c)]) return false;
            ++at;
            continue;
        }
        const std::size_t length = LetterLength(word, at);
        if (length == 1 ? !Bytes_[c]
                        : !std::binary_search(Sequences_.begin(), Sequences_.end(), word.substr(at, length)))
            return false;
        at += length;
    }
    return true;
}

bool TLetterSet::MayAdmit(std::string_view start) const {
    // A lead byte among the last three bytes may begin a letter that start
    // cuts short: the letters before it decide.
    for (std::size_t back = 1; back <= 3 && back <= start.size(); ++back) {
        const std::uint8_t c = static_cast<std::uint8_t>(start[start.size() - back]);
        if (c >= 0xC2 && c <= 0xF4) {
            const std::size_t length = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            if (length > back) return Admits(start.substr(0, start.size() - back));
            break;
        }
        if ((c & 0xC0) != 0x80) break;
    }
    return Admits(start);
}

TWordListReader::TWordListReader(const TWordListSource& source, const TLetterSet* keepOnly,
                                 const TConversionProgress& progress)
    : WordListName_(source.Name()) {
    if (keepOnly != nullptr && !keepOnly->Empty()) Tally_.KeepOnly = keepOnly;
    switch (source.Kind()) {
        case TWordListSource::TKind::File:
            Reader_.Open(source.Name());
            break;
        case TWordListSource::TKind::StandardInput:
            Reader_.OpenStandardInput();
            break;
        case TWordListSource::TKind::Memory:
            Reader_.OpenWhole(reinterpret_cast<const unsigned char*>(source.Bytes().data()), source.Bytes().size());
            break;
        case TWordListSource::TKind::Stream:
            Reader_.OpenStream(source.Read(), source.Name());
            break;
    }
    // A dictionary file would fail at its first byte, a control character:
    // say what it is instead.
    if (IsDictionaryFile(Reader_.FirstBytes(), Reader_.SizeHint()))
        throw EBuildError("The word list is a dictionary file", WordListName_);
    LimitLines(Reader_);
    Reader_.PollBetweenBlocks([&progress] { progress.StopIfRequested(); });
}

void TWordListReader::LimitLines(TTextReader& reader) const {
    const TLetterSet* keepOnly = Tally_.KeepOnly;
    if (keepOnly == nullptr) reader.LimitLines(MaxWordLength);
    else reader.LimitLines(MaxWordLength, [keepOnly](std::string_view start) { return keepOnly->MayAdmit(start); });
}

void TWordListReader::ThrowIfFailed() const {
    if (Tally_.ControlLine != 0) {
        const long long line = Tally_.ControlLine;
        char message[112];
        switch (Tally_.Fault) {
            case TTextFault::None:
                std::snprintf(message, sizeof message, "Line %lld of the word list contains the control character 0x%02X",
                              line, static_cast<unsigned>(Tally_.ControlChar));
                break;
            case TTextFault::UnpairedSurrogate:
                std::snprintf(message, sizeof message,
                              "Line %lld of the word list contains the unpaired UTF-16 surrogate 0x%04X", line,
                              static_cast<unsigned>(Tally_.FaultUnit));
                break;
            case TTextFault::OddFinalByte:
                std::snprintf(message, sizeof message,
                              "Line %lld of the word list ends in the middle of a UTF-16 character", line);
                break;
        }
        throw EBuildError(message, WordListName_);
    }
}

}  // namespace dictconv::builder
