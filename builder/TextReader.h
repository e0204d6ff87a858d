// The builder's reader of word-list lines: block-buffered over the system
// file layer or a caller's stream, or over bytes in memory, UTF-16 read as
// its UTF-8 text. Every file operation is tested at once and raises
// EIoError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "PageAllocator.h"
#include "SystemFile.h"
#include "dictconv/Build.h"
#include "dictconv/Errors.h"

namespace dictconv::builder {


// Why a line of a UTF-16 word list cannot be read as text.
enum class TTextFault : std::uint8_t {
    None,
    UnpairedSurrogate,  // a surrogate without its other half
    OddFinalByte,       // the input ends in the middle of a 16-bit unit
};

// One line of the word list, valid until the next call of ReadLine.
struct TLine {
    std::string_view Text;  // with a control character or a fault: the bytes before it
    int ControlChar = -1;   // first byte 0..31 or 127 in the line, -1 if none
    TTextFault Fault = TTextFault::None;  // reading ends with this line when set
    std::uint16_t FaultUnit = 0;          // the unpaired surrogate
    // The line is longer than the reader's limit (LimitLines): Text holds its
    // first limit + 1 bytes. Reading ends with it unless Skipped: the rest
    // was read past, unkept, since no line that starts so is kept.
    bool TooLong = false;
    bool Skipped = false;
};

// Reads a text file line by line. A line ends at CR, CR LF or LF; byte 26
// ends the input; a UTF-8 byte-order mark at the start is skipped. A
// control character ends the input too: its line is returned up to it,
// and nothing after it is read.
//
// Input that starts with a UTF-16 byte-order mark (FF FE, or FE FF) is
// UTF-16, little- or big-endian: its text is read as UTF-8, to which every
// rule above then applies, line numbers counting the lines of that text. An
// unpaired surrogate or an odd final byte ends the input with a line that
// carries the fault. Any other input is read as bytes.
//
// A line holds at most the limit that LimitLines sets, and one byte more:
// memory follows that limit, not the longest line of the input.
class TTextReader {
public:
    // Tells whether a line that starts with these bytes may be kept.
    using TMayKeep = std::function<bool(std::string_view start)>;

    TTextReader() = default;
    TTextReader(const TTextReader&) = delete;
    TTextReader& operator=(const TTextReader&) = delete;
    ~TTextReader();

    void Open(const std::string& fileName);
    // Reads the process's standard input (see TSystemFile::StandardInput).
    void OpenStandardInput();
    // Reads what read gives, a block at a time, until it gives nothing;
    // name is the stream's in errors.
    void OpenStream(TReadProc read, std::string name);
    // Reads a whole word list held in memory, which must stay unchanged while
    // it is read; SizeHint() is its size.
    void OpenWhole(const unsigned char* data, std::size_t size);
    // Reads lines from bytes in memory instead of a file: a piece of a word
    // list that starts at a line's start (atStart: the list's very start).
    void OpenMemory(const unsigned char* data, std::size_t size, bool atStart);
    // Limits the lines read from now on to maxLength bytes. A longer line is
    // returned TooLong as soon as maxLength + 1 of its bytes are read,
    // without reading the rest of it, and ends the input, as a control
    // character does; but when mayKeep says that no line starting so is
    // kept, its rest is read past without being held (Skipped; a control
    // character there is reported as in any line), and reading goes on.
    void LimitLines(std::size_t maxLength, TMayKeep mayKeep = {});
    // Calls poll, which may throw, before each block that reading past the
    // rest of a long line reads: a loop that reads on without returning a
    // line.
    void PollBetweenBlocks(std::function<void()> poll) { Poll_ = std::move(poll); }
    // True when no byte is left or the next byte is 26. May read ahead.
    bool Eof();
    // Reads the next line; call only when Eof() is false.
    TLine ReadLine();
    // True when nothing is buffered and reading more would still wait for
    // a writer after milliseconds: a pipe or terminal with nothing to read.
    bool WouldWait(int milliseconds) const {
        if (Pos_ != End_ || FileDone_ || !File_.IsOpen()) return false;
        if (Utf16_ && (RawMemory_ != nullptr || RawDone_ || RawEnd_ - RawPos_ >= 2)) return false;
        return File_.ReadWouldWait(milliseconds);
    }
    void Close();
    // The file's size when known at opening, else 0; a hint for reserving memory.
    std::uint64_t SizeHint() const { return SizeHint_; }
    // The bytes read at opening, before any line: the input's first bytes
    // (all of them in memory; of a file or a stream, a block or what a pipe
    // had).
    std::span<const unsigned char> FirstBytes() const { return {Data_ + Pos_, End_ - Pos_}; }

private:
    // Reads the first bytes, to tell UTF-16 input by its mark.
    void Start();
    // Reads more input into the buffer; returns false at the end of the file.
    bool Fill();
    // Fill for UTF-16 input: decodes more of it into the buffer as UTF-8.
    bool FillUtf16();
    // Reads raw bytes of the input: from the file, or from memory.
    std::size_t ReadRaw(unsigned char* into, std::size_t size);
    // Reads from the file or the stream.
    std::size_t ReadInput(unsigned char* into, std::size_t size);
    void SetFault(TTextFault fault, std::uint16_t unit);
    // Gives the last line of the input the fault that ended it, once.
    void TakeFault(TLine& line);
    // Ends a line that passed the limit: its first bytes from start on are
    // its last held ones.
    TLine CutLine(std::size_t start, std::size_t take);
    // The line whose last bytes are last: those alone, or, when it spans
    // refills, LongLine_ with them appended.
    std::string_view LineOf(bool spans, std::string_view last);
    // Reads past the rest of a line, up to its end or to what ends the input.
    void SkipRestOfLine(TLine& line);

    platform::TSystemFile File_;
    TReadProc Stream_;         // read in place of File_ when set
    std::string StreamName_;
    bool AtStart_ = true;
    bool EndSeen_ = false;     // byte 26 reached
    bool ControlSeen_ = false; // a control character reached
    bool LimitSeen_ = false;   // a line passed the limit, and ended the input
    bool FileDone_ = false;    // the system reported the end of the file
    std::uint64_t SizeHint_ = 0;
    std::vector<unsigned char> Buffer_;
    const unsigned char* Data_ = nullptr;  // the bytes read from: Buffer_, or memory
    std::size_t Pos_ = 0;
    std::size_t End_ = 0;
    std::string LongLine_;     // a line that spans buffer refills
    // No line is held longer than this; by default none is too long.
    std::size_t MaxLineLength_ = std::numeric_limits<std::size_t>::max() - 1;
    TMayKeep MayKeep_;
    std::function<void()> Poll_;

    // UTF-16 input: the raw bytes, decoded into Buffer_ as they are needed.
    bool Utf16_ = false;
    bool BigEndian_ = false;
    const unsigned char* RawMemory_ = nullptr;  // a list in memory: its bytes not yet decoded
    std::size_t RawMemoryLeft_ = 0;
    std::vector<unsigned char> Raw_;
    std::size_t RawPos_ = 0;
    std::size_t RawEnd_ = 0;
    bool RawDone_ = false;
    std::uint16_t High_ = 0;   // a high surrogate waiting for its low half
    TTextFault Fault_ = TTextFault::None;
    std::uint16_t FaultUnit_ = 0;
    bool FaultReported_ = false;
};

}  // namespace dictconv::builder
