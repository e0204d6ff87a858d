// Reading the word list, line by line or whole in pieces on several threads.
#include "WordListReading.h"

#include <algorithm>
#include <cstdio>

#include "DawgErrors.h"
#include "Letters.h"
#include "TaskRunner.h"

void TLineTally::Append(const TLineTally& later) {
    if (FirstNonLetterLine == 0 && later.FirstNonLetterLine != 0) {
        FirstNonLetterLine = Lines + later.FirstNonLetterLine;
        FirstNonLetterWord = later.FirstNonLetterWord;
    }
    if (later.ControlLine != 0) {
        ControlLine = Lines + later.ControlLine;
        ControlChar = later.ControlChar;
    }
    Lines += later.Lines;
    EmptyLines += later.EmptyLines;
    Words += later.Words;
    Longest = std::max(Longest, later.Longest);
}

TWordListReader::TWordListReader(const std::string& wordListName) : WordListName_(wordListName) {
    Reader_.Open(wordListName);
}

bool TWordListReader::ReadsWhole(unsigned threads, std::uint64_t parallelFrom) const {
    return threads > 1 && Reader_.SizeHint() >= parallelFrom && Reader_.SizeHint() != 0 &&
           Reader_.SizeHint() <= MaxWholeBytes;
}

std::vector<TPiece> TWordListReader::ReadPieces(unsigned threads, std::uint64_t parallelFrom,
                                                const TConversionProgress& progress) {
    MakeDawgIo::TByteBuffer data;
    try {
        Reader_.ReadAll(data);
    } catch (...) {
        Failure_ = std::current_exception();
        data.resize(MakeDawgIo::CompleteLinesLength(data.data(), data.size()));
    }

    const std::size_t count = data.size() < parallelFrom ? 1 : std::size_t{threads} * 4;
    std::vector<TPiece> pieces(count);
    // Each piece ends at the end of the line its share of the bytes ends in;
    // a share that ends within a line already taken leaves its piece empty,
    // without searching that line again.
    std::size_t begin = 0;
    for (std::size_t i = 0; i < count; ++i) {
        pieces[i].Begin = begin;
        const std::size_t share = data.size() / count * (i + 1);
        if (i + 1 == count) begin = data.size();
        else if (share >= begin) begin = MakeDawgIo::NextLineStart(data.data(), data.size(), share);
        pieces[i].End = begin;
    }
    RunTasks(count, threads, [&](std::size_t i) {
        TPiece& piece = pieces[i];
        TStopPoll poll(progress);
        MakeDawgIo::TTextReader lines;
        lines.OpenMemory(data.data() + piece.Begin, piece.End - piece.Begin, piece.Begin == 0);
        while (!lines.Eof()) {
            poll.Step();
            const MakeDawgIo::TLine line = lines.ReadLine();
            if (!piece.Tally.Take(line)) {
                if (piece.Tally.ControlLine != 0) return;
                continue;
            }
            const std::uint8_t letter = FoldLetter(static_cast<std::uint8_t>(line.Text[0]));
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
        if (piece.EndMark || piece.Tally.ControlLine != 0) break;
    }
    pieces.resize(used);
    MakeDawgIo::TByteBuffer().swap(data);
    if (Tally_.ControlLine == 0 && !Failure_) {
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
        char message[96];
        std::snprintf(message, sizeof message, "Line %lld of the word list contains the control character 0x%02X",
                      static_cast<long long>(Tally_.ControlLine), static_cast<unsigned>(Tally_.ControlChar));
        throw EConvertError(message, WordListName_);
    }
    if (Failure_) std::rethrow_exception(Failure_);
}
