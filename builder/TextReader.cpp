// The reader of word-list lines: line splitting and buffering over the
// system file layer of common/, which holds the system calls of each
// platform, or over a caller's stream.
#include "TextReader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "Text.h"
#include "dictconv/Errors.h"

namespace dictconv::builder {

namespace {

constexpr std::size_t ReadBlockSize = std::size_t{1} << 20;

// Finds the first byte below 32 or equal to 127: a line end, byte 26 or a
// control character. Scans eight bytes at a time.
std::size_t FindSpecialByte(const unsigned char* data, std::size_t size) {
    constexpr std::uint64_t Ones = 0x0101010101010101ull;
    constexpr std::uint64_t Highs = 0x8080808080808080ull;
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= size; i += 8) {
            std::uint64_t x;
            std::memcpy(&x, data + i, 8);
            // A byte below 32 (its top bit clear), or a byte equal to 127.
            const std::uint64_t below32 = (x - Ones * 32) & ~x & Highs;
            const std::uint64_t del = x ^ (Ones * 127);
            const std::uint64_t is127 = (del - Ones) & ~del & Highs;
            const std::uint64_t hit = below32 | is127;
            if (hit != 0) {
                // The lowest flagged byte is exact; borrows only reach higher bytes.
                return i + static_cast<std::size_t>(std::countr_zero(hit) / 8);
            }
        }
    }
    for (; i < size; ++i) {
        if (data[i] < 32 || data[i] == 127) return i;
    }
    return size;
}

}  // namespace

TTextReader::~TTextReader() = default;

void TTextReader::Open(const std::string& fileName) {
    File_ = platform::TSystemFile::OpenForReading(fileName);
    SizeHint_ = File_.Size();
    Buffer_.resize(ReadBlockSize);
    Data_ = Buffer_.data();
    Start();
}

void TTextReader::OpenStandardInput() {
    File_ = platform::TSystemFile::StandardInput();
    SizeHint_ = File_.Size();
    Buffer_.resize(ReadBlockSize);
    Data_ = Buffer_.data();
    Start();
}

void TTextReader::OpenStream(TReadProc read, std::string name) {
    Stream_ = std::move(read);
    StreamName_ = std::move(name);
    Buffer_.resize(ReadBlockSize);
    Data_ = Buffer_.data();
    Start();
}

std::size_t TTextReader::ReadInput(unsigned char* into, std::size_t size) {
    if (!Stream_) return File_.Read(into, size);
    const std::size_t got = Stream_(reinterpret_cast<char*>(into), size);
    // A routine that claims more than it was given room for wrote past it.
    if (got > size) throw EIoError(100, StreamName_);
    return got;
}

void TTextReader::OpenWhole(const unsigned char* data, std::size_t size) {
    OpenMemory(data, size, true);
    SizeHint_ = size;
    if (size >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF))) {
        Utf16_ = true;
        BigEndian_ = data[0] == 0xFE;
        RawMemory_ = data + 2;
        RawMemoryLeft_ = size - 2;
        Buffer_.resize(ReadBlockSize);
        Data_ = Buffer_.data();
        Pos_ = End_ = 0;
        FileDone_ = false;
    }
}

void TTextReader::Start() {
    while (End_ < 2 && Fill()) {
    }
    if (End_ < 2 || !((Data_[0] == 0xFF && Data_[1] == 0xFE) || (Data_[0] == 0xFE && Data_[1] == 0xFF))) return;
    // The bytes after the mark are the first to decode.
    Utf16_ = true;
    BigEndian_ = Data_[0] == 0xFE;
    Raw_.resize(ReadBlockSize);
    RawEnd_ = End_ - 2;
    std::memcpy(Raw_.data(), Data_ + 2, RawEnd_);
    RawDone_ = FileDone_;
    FileDone_ = false;
    Pos_ = End_ = 0;
    // The decoded text is read as a UTF-8 list is: a mark of its own at its
    // start (U+FEFF, as converters write it after the UTF-16 mark) is skipped.
}

std::size_t TTextReader::ReadRaw(unsigned char* into, std::size_t size) {
    if (RawMemory_ == nullptr) return ReadInput(into, size);
    const std::size_t got = std::min(size, RawMemoryLeft_);
    std::memcpy(into, RawMemory_, got);
    RawMemory_ += got;
    RawMemoryLeft_ -= got;
    return got;
}

void TTextReader::SetFault(TTextFault fault, std::uint16_t unit) {
    Fault_ = fault;
    FaultUnit_ = unit;
    FileDone_ = true;
}

bool TTextReader::FillUtf16() {
    if (FileDone_) return false;
    if (Pos_ == End_) Pos_ = End_ = 0;
    if (Raw_.empty()) Raw_.resize(ReadBlockSize);
    const std::size_t before = End_;
    unsigned char* out = Buffer_.data();
    // Room for the longest UTF-8 sequence, four bytes.
    while (End_ + 4 <= Buffer_.size()) {
        if (RawEnd_ - RawPos_ < 2) {
            if (!RawDone_) {
                // What is decoded is returned first: a pipe may have no more yet.
                if (End_ > before) break;
                std::memmove(Raw_.data(), Raw_.data() + RawPos_, RawEnd_ - RawPos_);
                RawEnd_ -= RawPos_;
                RawPos_ = 0;
                const std::size_t got = ReadRaw(Raw_.data() + RawEnd_, Raw_.size() - RawEnd_);
                if (got == 0) RawDone_ = true;
                RawEnd_ += got;
                continue;
            }
            if (High_ != 0) SetFault(TTextFault::UnpairedSurrogate, High_);
            else if (RawEnd_ > RawPos_) SetFault(TTextFault::OddFinalByte, 0);
            FileDone_ = true;
            break;
        }
        const unsigned char* unit = Raw_.data() + RawPos_;
        const std::uint32_t u = BigEndian_ ? (std::uint32_t{unit[0]} << 8 | unit[1]) : (std::uint32_t{unit[1]} << 8 | unit[0]);
        RawPos_ += 2;
        std::uint32_t c = u;
        if (High_ != 0) {
            if (u < 0xDC00 || u > 0xDFFF) {
                SetFault(TTextFault::UnpairedSurrogate, High_);
                break;
            }
            c = 0x10000 + ((std::uint32_t{High_} - 0xD800) << 10) + (u - 0xDC00);
            High_ = 0;
        } else if (u >= 0xD800 && u <= 0xDBFF) {
            High_ = static_cast<std::uint16_t>(u);
            continue;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            SetFault(TTextFault::UnpairedSurrogate, static_cast<std::uint16_t>(u));
            break;
        }
        End_ += common::EncodeUtf8(c, out + End_);
    }
    return End_ > before;
}

void TTextReader::OpenMemory(const unsigned char* data, std::size_t size, bool atStart) {
    Data_ = data;
    Pos_ = 0;
    End_ = size;
    FileDone_ = true;
    AtStart_ = atStart;
}

bool TTextReader::Fill() {
    if (Utf16_) return FillUtf16();
    if (FileDone_) return false;
    // Keeps nothing: callers only refill once the buffer is used up, except at
    // the start, where the byte-order mark check wants three bytes together.
    if (Pos_ == End_) Pos_ = End_ = 0;
    const std::size_t got = ReadInput(Buffer_.data() + End_, Buffer_.size() - End_);
    if (got == 0) {
        FileDone_ = true;
        return Pos_ < End_;
    }
    End_ += got;
    return true;
}

bool TTextReader::Eof() {
    if (AtStart_) {
        AtStart_ = false;
        while (End_ < 3 && Fill()) {
        }
        if (End_ >= 3 && Data_[0] == 0xEF && Data_[1] == 0xBB && Data_[2] == 0xBF) Pos_ = 3;
    }
    if (EndSeen_ || ControlSeen_ || LimitSeen_) return true;
    // A fault not yet reported still has its line to come.
    if (Pos_ == End_ && !Fill()) return Fault_ == TTextFault::None || FaultReported_;
    if (Data_[Pos_] == 26) EndSeen_ = true;
    return EndSeen_;
}

void TTextReader::LimitLines(std::size_t maxLength, TMayKeep mayKeep) {
    MaxLineLength_ = std::min(maxLength, std::numeric_limits<std::size_t>::max() - 1);
    MayKeep_ = std::move(mayKeep);
}

std::string_view TTextReader::LineOf(bool spans, std::string_view last) {
    if (!spans) return last;
    LongLine_.append(last);
    return LongLine_;
}

TLine TTextReader::ReadLine() {
    TLine line;
    if (ControlSeen_ || LimitSeen_) return line;
    bool spans = false;
    LongLine_.clear();
    for (;;) {
        if (Pos_ == End_ && !Fill()) break;  // the last line needs no line end
        const std::size_t start = Pos_;
        // The line is looked at no further than one byte past the limit.
        const std::size_t room = MaxLineLength_ - (spans ? LongLine_.size() : 0) + 1;
        const std::size_t p = start + FindSpecialByte(Data_ + start, std::min(End_ - start, room));
        if (p - start == room) return CutLine(start, room);
        const unsigned char b = p < End_ ? Data_[p] : 0;
        if (p < End_ && b != 13 && b != 10 && b != 26) {
            // A control character decides the line: the input ends here, and
            // the rest of the line, which could be endless, is not read.
            line.ControlChar = b;
            ControlSeen_ = true;
            Pos_ = p;
            line.Text = LineOf(spans, std::string_view(reinterpret_cast<const char*>(Data_ + start), p - start));
            return line;
        }
        if (p == End_) {
            LongLine_.append(reinterpret_cast<const char*>(Data_ + start), p - start);
            spans = true;
            Pos_ = End_;
            continue;
        }
        const std::string_view text(reinterpret_cast<const char*>(Data_ + start), p - start);
        if (b == 26) {
            EndSeen_ = true;
            Pos_ = p;
        } else {
            Pos_ = p + 1;
            if (b == 13) {
                if (Pos_ == End_) {
                    // Looking for the LF of a CR LF pair refills the buffer.
                    if (!spans) {
                        LongLine_.assign(text);
                        spans = true;
                    } else {
                        LongLine_.append(text);
                    }
                    if (Fill() && Data_[Pos_] == 10) ++Pos_;
                    line.Text = LongLine_;
                    return line;
                }
                if (Data_[Pos_] == 10) ++Pos_;
            }
        }
        line.Text = LineOf(spans, text);
        return line;
    }
    line.Text = LongLine_;
    TakeFault(line);
    return line;
}

void TTextReader::TakeFault(TLine& line) {
    if (Fault_ != TTextFault::None && !FaultReported_) {
        line.Fault = Fault_;
        line.FaultUnit = FaultUnit_;
        FaultReported_ = true;
    }
}

TLine TTextReader::CutLine(std::size_t start, std::size_t take) {
    TLine line;
    line.TooLong = true;
    // Held apart from the buffer, which reading past the rest refills.
    LongLine_.append(reinterpret_cast<const char*>(Data_ + start), take);
    Pos_ = start + take;
    if (MayKeep_ && !MayKeep_(LongLine_)) {
        line.Skipped = true;
        SkipRestOfLine(line);
    } else {
        LimitSeen_ = true;
    }
    line.Text = LongLine_;
    return line;
}

void TTextReader::SkipRestOfLine(TLine& line) {
    for (;;) {
        if (Pos_ == End_) {
            if (Poll_) Poll_();
            if (!Fill()) {
                TakeFault(line);
                return;
            }
        }
        const std::size_t p = Pos_ + FindSpecialByte(Data_ + Pos_, End_ - Pos_);
        Pos_ = p;
        if (p == End_) continue;
        const unsigned char b = Data_[p];
        if (b == 26) {
            EndSeen_ = true;
        } else if (b != 13 && b != 10) {
            line.ControlChar = b;
            ControlSeen_ = true;
        } else {
            ++Pos_;
            if (b == 13 && (Pos_ < End_ || Fill()) && Data_[Pos_] == 10) ++Pos_;
        }
        return;
    }
}

void TTextReader::Close() { File_.Close(); }

}  // namespace dictconv::builder
