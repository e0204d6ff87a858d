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
#include "FileIo.h"
#include "Letters.h"
#include "PageAllocator.h"

// What reading a stretch of lines saw; line numbers count from its start.
struct TLineTally {
    std::int64_t Lines = 0;
    std::int64_t EmptyLines = 0;
    std::int64_t Words = 0;
    std::int64_t Longest = 0;
    std::int64_t FirstNonLetterLine = 0;
    std::string FirstNonLetterWord;
    std::int64_t ControlLine = 0;  // the line with a control character, 0 if none
    int ControlChar = -1;

    // Counts a line; true when it holds a word to add, false for an empty
    // line or one with a control character (after which reading stops).
    bool Take(const MakeDawgIo::TLine& line);
    // Adds the tally of the lines that follow.
    void Append(const TLineTally& later);
};

// A piece of a word list read whole, split into lines by its own thread: its
// words by their folded first letter, and that letter of each word in order.
struct TPiece {
    using TWords = std::basic_string<char, std::char_traits<char>, MakeDawgMemory::TPageAllocator<char>>;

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
    // Opens the word list.
    explicit TWordListReader(const std::string& wordListName);

    // True when the list is to be read whole: on several threads, for a list
    // of known size of at least parallelFrom bytes and at most MaxWholeBytes.
    // Smaller lists, pipes, and lists so large that holding them whole (and
    // their words again, split) would cost more than their words' graph are
    // read line by line.
    bool ReadsWhole(unsigned threads, std::uint64_t parallelFrom) const;
    static constexpr std::uint64_t MaxWholeBytes = std::uint64_t{256} << 20;

    // Line by line: reads up to the next line that holds a word, valid until
    // the next call; false at the end of the list or at a line with a control
    // character. A failure to read is thrown at once.
    bool NextWord(std::string_view& word);

    // Whole: reads the rest of the list and splits it into lines in pieces on
    // several threads. Only the pieces up to the end of the input count.
    // After a failure to read, the lines complete before it are taken, as
    // line-by-line reading would have taken them, and the failure waits for
    // ThrowIfFailed.
    std::vector<TPiece> ReadPieces(unsigned threads, std::uint64_t parallelFrom, const TConversionProgress& progress);

    // True when the list can be opened and read again from its start: a
    // file of known size, not a pipe.
    bool CanReadAgain() const { return Reader_.SizeHint() != 0; }

    const TLineTally& Tally() const { return Tally_; }

    // Closes the list before its end, for reading it again; a failure to
    // close is thrown as any other.
    void Close() { Reader_.Close(); }

    // Throws for a line with a control character, then for a failure to read
    // that ReadPieces kept: the order in which line-by-line reading meets them.
    void ThrowIfFailed() const;

private:
    std::string WordListName_;
    MakeDawgIo::TTextReader Reader_;
    TLineTally Tally_;
    std::exception_ptr Failure_;
};

// Inline: called once a line.
inline bool TLineTally::Take(const MakeDawgIo::TLine& line) {
    ++Lines;
    if (line.ControlChar >= 0) {
        ControlLine = Lines;
        ControlChar = line.ControlChar;
        return false;
    }
    if (line.Text.empty()) {
        ++EmptyLines;
        return false;
    }
    ++Words;
    Longest = std::max<std::int64_t>(Longest, static_cast<std::int64_t>(line.Text.size()));
    // The trie counts such words; only the first is looked for here.
    if (FirstNonLetterLine == 0 && std::any_of(line.Text.begin(), line.Text.end(), [](char c) {
            return !IsLetter(FoldLetter(static_cast<std::uint8_t>(c)));
        })) {
        FirstNonLetterLine = Lines;
        FirstNonLetterWord = std::string(line.Text);
    }
    return true;
}

inline bool TWordListReader::NextWord(std::string_view& word) {
    while (!Reader_.Eof()) {
        const MakeDawgIo::TLine line = Reader_.ReadLine();
        if (Tally_.Take(line)) {
            word = line.Text;
            return true;
        }
        if (Tally_.ControlLine != 0) return false;
    }
    Reader_.Close();
    return false;
}
