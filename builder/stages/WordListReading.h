// Reading the word list: its lines and what they hold, line by line as they
// come, from a file, standard input or memory.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ConversionProgress.h"
#include "Letters.h"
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
};

// Reads one word list line by line and keeps the tally of its lines.
class TWordListReader {
public:
    // Opens the word list of a source: a file, standard input or memory,
    // keeping only the words that keepOnly admits (all, if null). The
    // caller's stop is polled through progress between the blocks of a long
    // line read past.
    TWordListReader(const TWordListSource& source, const TLetterSet* keepOnly, const TConversionProgress& progress);

    // The longest word a dictionary can hold: one of n letters needs n
    // records. A longer line that may hold a word to keep ends reading as
    // soon as its first MaxWordLength + 1 bytes are read (Tally().TooLongLine),
    // from any source: memory follows this length, not the input's longest
    // line.
    static constexpr std::size_t MaxWordLength = format::MaxChildIndex;

    // Reads up to the next line that holds a word, valid until
    // the next call; false at the end of the list or at a line with a control
    // character. A failure to read is thrown at once. Polls the caller's
    // stop on the lines that hold no word (a long run of empty lines shows
    // nothing and adds nothing).
    // With returnBeforeWaiting, also false, with Waiting() true, when the
    // next line would have to wait for more input from a pipe that gives
    // nothing for WaitMilliseconds: a writer that keeps up is not waited
    // for.
    bool NextWord(std::string_view& word, TStopPoll& poll, bool returnBeforeWaiting = false);
    bool Waiting() const { return Waiting_; }
    static constexpr int WaitMilliseconds = 20;

    // The list's size when known (a file, or memory), else 0.
    std::uint64_t SizeHint() const { return Reader_.SizeHint(); }

    const TLineTally& Tally() const { return Tally_; }

    // Throws for a line with a control character, or one of a UTF-16 list
    // that cannot be decoded, once the lines before it are shown.
    void ThrowIfFailed() const;

private:
    // Holds a line of reader to MaxWordLength bytes and one more, reading
    // past the rest of a longer one that holds a letter KeepOnly leaves out.
    void LimitLines(TTextReader& reader) const;

    std::string WordListName_;
    TTextReader Reader_;
    TLineTally Tally_;
    bool Waiting_ = false;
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

inline bool TWordListReader::NextWord(std::string_view& word, TStopPoll& poll, bool returnBeforeWaiting) {
    Waiting_ = false;
    for (;;) {
        if (returnBeforeWaiting && Reader_.WouldWait(WaitMilliseconds)) {
            Waiting_ = true;
            return false;
        }
        if (Reader_.Eof()) break;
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
