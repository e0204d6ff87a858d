// Reading the word list: its lines and what they hold. A list is read line
// by line as it comes, or, when large, read whole and split into lines in
// pieces on several threads, each piece's words grouped by first letter.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "ConversionProgress.h"
#include "Letters.h"
#include "PageAllocator.h"
#include "TextReader.h"
#include "dictconv/Build.h"
#include "dictconv/Format.h"

namespace dictconv::builder {

// The letters that the words to keep are made of (TBuildOptions::
// KeepOnlyLetters): single bytes, and whole UTF-8 sequences, "A".."Z" folded.
class TLetterSet {
public:
    explicit TLetterSet(std::string_view letters);

    bool Empty() const { return Empty_; }
    // Tells whether every letter of word is in the set.
    bool Admits(std::string_view word) const;
    // Tells whether a word that starts with these bytes may be made of the
    // set's letters: every letter of start is in the set, but for a last one
    // that start may cut short.
    bool MayAdmit(std::string_view start) const;

    // The length of the letter at text[at]: that of a valid UTF-8 sequence
    // that starts there, else 1.
    static std::size_t LetterLength(std::string_view text, std::size_t at);

private:
    bool Empty_ = true;
    std::array<bool, 256> Bytes_{};        // the letters of one byte, folded
    std::vector<std::string> Sequences_;   // the others, sorted
};

// What reading a stretch of lines saw; line numbers count from its start.
struct TLineTally {
    std::int64_t Lines = 0;
    std::int64_t EmptyLines = 0;
    std::int64_t Words = 0;
    std::int64_t LeftOut = 0;  // words left out by KeepOnly
    std::int64_t Longest = 0;
    std::int64_t FirstNonLetterLine = 0;
    std::string FirstNonLetterWord;
    // The line that ends reading with an error, 0 if none: one with a
    // control character (ControlChar), or one of a UTF-16 list that cannot
    // be decoded (Fault, FaultUnit).
    std::int64_t ControlLine = 0;
    // The line that ends reading as longer than a word can be, 0 if none.
    std::int64_t TooLongLine = 0;
    int ControlChar = -1;
    TTextFault Fault = TTextFault::None;
    std::uint16_t FaultUnit = 0;
    // When set, the words to keep; the others are counted and skipped.
    const TLetterSet* KeepOnly = nullptr;

    // Counts a line; true when it holds a word to add, false for an empty
    // line, a word left out, or a line with a control character or too long
    // a word (after which reading stops).
    bool Take(const TLine& line);
    // True once a line has ended reading.
    bool Ended() const { return ControlLine != 0 || TooLongLine != 0; }
    // Adds the tally of the lines that follow.
    void Append(const TLineTally& later);
};

// A piece of a word list read whole, split into lines by its own thread: its
// words by their folded first letter, and that letter of each word in order.
struct TPiece {
    using TWords = std::basic_string<char, std::char_traits<char>, TPageAllocator<char>>;

    std::size_t Begin = 0;
    std::size_t End = 0;
    TLineTally Tally;
    bool EndMark = false;               // byte 26 ended the input within the piece
    std::array<TWords, 256> Words;      // each ended by '\n'
    std::vector<std::uint8_t> Order;
};

// Reads one word list, either way, and keeps the tally of its lines.
class TWordListReader {
public:
    // Opens the word list of a source: a file, standard input or memory,
    // keeping only the words that keepOnly admits (all, if null). The
    // caller's stop is polled through progress between the blocks of a
    // whole read and of a long line read past.
    TWordListReader(const TWordListSource& source, const TLetterSet* keepOnly, const TConversionProgress& progress);

    // True when the list is to be read whole: on several threads, for a list
    // of known size of at least parallelFrom bytes and at most MaxWholeBytes.
    // Smaller lists, pipes, and lists so large that holding them whole (and
    // their words again, split) would cost more than their words' graph are
    // read line by line.
    bool ReadsWhole(unsigned threads, std::uint64_t parallelFrom) const;
    static constexpr std::uint64_t MaxWholeBytes = std::uint64_t{256} << 20;
    // (A UTF-16 list is always read line by line, as it is decoded.)

    // The longest word a dictionary can hold: one of n letters needs n
    // records. A longer line that may hold a word to keep ends reading as
    // soon as its first MaxWordLength + 1 bytes are read (Tally().TooLongLine),
    // in either way of reading: memory follows this length, not the input's
    // longest line.
    static constexpr std::size_t MaxWordLength = format::MaxChildIndex;

    // Line by line: reads up to the next line that holds a word, valid until
    // the next call; false at the end of the list or at a line with a control
    // character. A failure to read is thrown at once. Polls the caller's
    // stop on the lines that hold no word (a long run of empty lines shows
    // nothing and adds nothing).
    bool NextWord(std::string_view& word, TStopPoll& poll);

    // Whole: reads the rest of the list and splits it into lines in pieces on
    // several threads. Only the pieces up to the end of the input count.
    // After a failure to read, the lines complete before it are taken, as
    // line-by-line reading would have taken them, and the failure waits for
    // ThrowIfFailed. Polls the caller's stop between the blocks it reads.
    std::vector<TPiece> ReadPieces(unsigned threads, std::uint64_t parallelFrom, const TConversionProgress& progress);

    // True when the list can be opened and read again from its start: a
    // file of known size, not a pipe, or bytes in memory.
    bool CanReadAgain() const { return CanReadAgain_ && Reader_.SizeHint() != 0; }

    const TLineTally& Tally() const { return Tally_; }

    // Closes the list before its end, for reading it again; a failure to
    // close is thrown as any other.
    void Close() { Reader_.Close(); }

    // Throws for a line with a control character, then for a failure to read
    // that ReadPieces kept: the order in which line-by-line reading meets them.
    void ThrowIfFailed() const;

private:
    // Holds a line of reader to MaxWordLength bytes and one more, reading
    // past the rest of a longer one that holds a letter KeepOnly leaves out.
    void LimitLines(TTextReader& reader) const;

    std::string WordListName_;
    TTextReader Reader_;
    bool CanReadAgain_ = true;                // false for standard input and streams
    bool InMemory_ = false;                   // the list is Memory_, read in place
    std::string_view Memory_;
    TLineTally Tally_;
    std::exception_ptr Failure_;
};

// Inline: called once a line.
inline bool TLineTally::Take(const TLine& line) {
    ++Lines;
    if (line.ControlChar >= 0 || line.Fault != TTextFault::None) {
        ControlLine = Lines;
        ControlChar = line.ControlChar;
        Fault = line.Fault;
        FaultUnit = line.FaultUnit;
        return false;
    }
    if (line.TooLong && !line.Skipped) {
        TooLongLine = Lines;
        return false;
    }
    if (line.Text.empty()) {
        ++EmptyLines;
        return false;
    }
    if (line.Skipped || (KeepOnly != nullptr && !KeepOnly->Admits(line.Text))) {
        ++LeftOut;
        return false;
    }
    ++Words;
    Longest = std::max<std::int64_t>(Longest, static_cast<std::int64_t>(line.Text.size()));
    // The trie counts such words; only the first is looked for here.
    if (FirstNonLetterLine == 0 && std::any_of(line.Text.begin(), line.Text.end(), [](char c) {
            return !common::IsLetter(format::FoldLetter(static_cast<std::uint8_t>(c)));
        })) {
        FirstNonLetterLine = Lines;
        FirstNonLetterWord = std::string(line.Text);
    }
    return true;
}

inline bool TWordListReader::NextWord(std::string_view& word, TStopPoll& poll) {
    while (!Reader_.Eof()) {
        const TLine line = Reader_.ReadLine();
        if (Tally_.Take(line)) {
            word = line.Text;
            return true;
        }
        if (Tally_.Ended()) return false;
        poll.Step();
    }
    Reader_.Close();
    return false;
}

}  // namespace dictconv::builder
