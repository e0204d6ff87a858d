// Reading the word list, line by line or whole in pieces on several threads.
#include "WordListReading.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "TaskRunner.h"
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

void TLineTally::Append(const TLineTally& later) {
    if (FirstNonLetterLine == 0 && later.FirstNonLetterLine != 0) {
        FirstNonLetterLine = Lines + later.FirstNonLetterLine;
        FirstNonLetterWord = later.FirstNonLetterWord;
    }
    if (later.ControlLine != 0) {
        ControlLine = Lines + later.ControlLine;
        ControlChar = later.ControlChar;
        Fault = later.Fault;
        FaultUnit = later.FaultUnit;
    }
    if (later.TooLongLine != 0) TooLongLine = Lines + later.TooLongLine;
    Lines += later.Lines;
    EmptyLines += later.EmptyLines;
    Words += later.Words;
    LeftOut += later.LeftOut;
    Longest = std::max(Longest, later.Longest);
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
            CanReadAgain_ = false;
            break;
        case TWordListSource::TKind::Memory:
            InMemory_ = true;
            Memory_ = source.Bytes();
            Reader_.OpenWhole(reinterpret_cast<const unsigned char*>(Memory_.data()), Memory_.size());
            break;
        case TWordListSource::TKind::Stream:
            Reader_.OpenStream(source.Read(), source.Name());
            CanReadAgain_ = false;
            break;
    }
    // A dictionary file would fail at its first byte, a control character:
    // say what it is instead.
    if (!Reader_.IsUtf16() && IsDictionaryFile(Reader_.FirstBytes(), InMemory_ ? Memory_.size() : Reader_.SizeHint()))
        throw EBuildError("The word list is a dictionary file", WordListName_);
    LimitLines(Reader_);
    Reader_.PollBetweenBlocks([&progress] { progress.StopIfRequested(); });
}

void TWordListReader::LimitLines(TTextReader& reader) const {
    const TLetterSet* keepOnly = Tally_.KeepOnly;
    if (keepOnly == nullptr) reader.LimitLines(MaxWordLength);
    else reader.LimitLines(MaxWordLength, [keepOnly](std::string_view start) { return keepOnly->MayAdmit(start); });
}

bool TWordListReader::ReadsWhole(unsigned threads, std::uint64_t parallelFrom) const {
    return threads > 1 && Reader_.SizeHint() >= parallelFrom && Reader_.SizeHint() != 0 &&
           Reader_.SizeHint() <= MaxWholeBytes && !Reader_.IsUtf16();
}

std::vector<TPiece> TWordListReader::ReadPieces(unsigned threads, std::uint64_t parallelFrom,
                                                const TConversionProgress& progress) {
    // A list in memory is split where it is; any other is read whole first.
    TByteBuffer data;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(Memory_.data());
    std::size_t size = Memory_.size();
    if (!InMemory_) {
        try {
            Reader_.ReadAll(data);
        } catch (const EStopped&) {
            throw;
        } catch (...) {
            Failure_ = std::current_exception();
            data.resize(CompleteLinesLength(data.data(), data.size()));
        }
        bytes = data.data();
        size = data.size();
    }

    const std::size_t count = size < parallelFrom ? 1 : std::size_t{threads} * 4;
    std::vector<TPiece> pieces(count);
    // Each piece ends at the end of the line its share of the bytes ends in;
    // a share that ends within a line already taken leaves its piece empty,
    // without searching that line again.
    std::size_t begin = 0;
    for (std::size_t i = 0; i < count; ++i) {
        pieces[i].Begin = begin;
        const std::size_t share = size / count * (i + 1);
        if (i + 1 == count) begin = size;
        else if (share >= begin) begin = NextLineStart(bytes, size, share);
        pieces[i].End = begin;
    }
    RunTasks(count, threads, [&](std::size_t i) {
        TPiece& piece = pieces[i];
        piece.Tally.KeepOnly = Tally_.KeepOnly;
        TStopPoll poll(progress);
        TTextReader lines;
        lines.OpenMemory(bytes + piece.Begin, piece.End - piece.Begin, piece.Begin == 0);
        LimitLines(lines);
        while (!lines.Eof()) {
            poll.Step();
            const TLine line = lines.ReadLine();
            if (!piece.Tally.Take(line)) {
                if (piece.Tally.Ended()) return;
                continue;
            }
            const std::uint8_t letter = format::FoldLetter(static_cast<std::uint8_t>(line.Text[0]));
            piece.Order.push_back(letter);
            piece.Words[letter].append(line.Text).push_back('\n');
        }
        piece.EndMark = lines.EndMarkSeen();
    }, [] {});
    // Only the pieces up to the first that ends the input count.
    std::size_t used = 0;
    while (used < count) {
        const TPiece& piece = pieces[used++];
        Tally_.Append(piece.Tally);
        if (piece.EndMark || piece.Tally.Ended()) break;
    }
    pieces.resize(used);
    TByteBuffer().swap(data);
    if (!Tally_.Ended() && !Failure_) {
        try {
            Reader_.Close();
        } catch (...) {
            Failure_ = std::current_exception();
        }
    }
    return pieces;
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
    if (Failure_) std::rethrow_exception(Failure_);
}

}  // namespace dictconv::builder
