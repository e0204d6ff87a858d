// Fuzz target: any bytes as a word list. The builder, line by line and read
// whole on several threads alike, must give the literal reference's bytes and
// notifications, or the error the reference predicts, and the library must
// read its dictionary back to exactly the list's words.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ReferenceDawg.h"
#include "TestFiles.h"
#include "dictconv/DictConv.h"
#include "dictconv/Format.h"

namespace dictconv::fuzz {

namespace {

// The reference recurses once per letter; longer lines are only converted.
constexpr std::size_t MaxComparedLine = 512;

// What one conversion gave: the dictionary or the error, and the notifications.
struct TOutcome {
    std::vector<std::uint8_t> Bytes;
    std::string Error;  // empty on success
    std::vector<std::string> Events;
    bool EventsKnown = true;  // the reference does not follow a refused numbering
};

// Stops the run with the reason, so that libFuzzer keeps the input.
[[noreturn]] void Fail(const char* what, const std::string& detail = "") {
    std::fprintf(stderr, "FuzzBuilder: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
    std::abort();
}

// The folder the word list and dictionary are written to, for the whole run.
const support::TScratchDir& Scratch() {
    static const support::TScratchDir dir;
    return dir;
}

// Converts with the builder, on one thread, or with parallel set on three.
TOutcome ConvertWithBuilder(const std::string& wordList, bool parallel) {
    const std::string listName = Scratch() / "words.txt";
    const std::string dictionaryName = Scratch() / "words.DAW";
    std::filesystem::remove(dictionaryName);
    support::WriteFile(listName, wordList);
    TOutcome outcome;
    TBuildOptions options;
    options.Threads = parallel ? 3 : 1;
    options.Status = [&](const std::string& text) { outcome.Events.push_back("S:" + text); };
    options.Progress = [&](std::int32_t percent) { outcome.Events.push_back("P:" + std::to_string(percent)); };
    try {
        ConvertFile(listName, dictionaryName, options);
        outcome.Bytes = support::ReadBytes(dictionaryName);
    } catch (const EBuildError& error) {
        outcome.Error = error.what();
    } catch (const EIoError& error) {
        Fail("a file operation failed", error.what());
    }
    const std::vector<std::string> left = Scratch().Entries();
    if (outcome.Error.empty() ? left != std::vector<std::string>{"words.DAW", "words.txt"}
                              : left != std::vector<std::string>{"words.txt"})
        Fail("the run left other files than the word list and its dictionary");
    return outcome;
}

// Finds the first line holding a control byte; returns its number from 1
// and sets the byte, or returns 0.
std::size_t FirstControlLine(const std::vector<std::string>& lines, unsigned& byte) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        for (const char c : lines[i]) {
            const auto b = static_cast<unsigned char>(c);
            if (b < 32 || b == 127) {
                byte = b;
                return i + 1;
            }
        }
    return 0;
}

// The notifications the reference makes up to the end of reading.
std::vector<std::string> ReadingEvents(const std::vector<std::string>& lines) {
    std::vector<std::string> events = support::ReferenceConvert(lines).Events;
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i] == "S:Updating counts") events.resize(i);
    return events;
}

TOutcome ConvertWithReference(const std::vector<std::string>& lines) {
    TOutcome outcome;
    unsigned byte = 0;
    if (const std::size_t bad = FirstControlLine(lines, byte); bad != 0) {
        char message[96];
        std::snprintf(message, sizeof message, "Line %zu of the word list contains the control character 0x%02X", bad,
                      byte);
        outcome.Error = message;
        outcome.Events = ReadingEvents({lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(bad - 1)});
        return outcome;
    }
    support::TReferenceResult result = support::ReferenceConvert(lines);
    if (result.Records > format::MaxChildIndex) {
        outcome.Error = "Dictionary too large: " + std::to_string(result.Records) + " records, the format holds at most " +
                        std::to_string(format::MaxChildIndex);
        outcome.EventsKnown = false;
        return outcome;
    }
    outcome.Bytes = std::move(result.Bytes);
    outcome.Events = std::move(result.Events);
    return outcome;
}

// Reads a dictionary back, checked, which must take it: its words in the
// order it gives them.
std::vector<std::string> ReadBackWords(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::string> words;
    try {
        const TDictionary dictionary = TDictionary::View(bytes, TCheck::Checked, "words.DAW");
        words = Words(dictionary);
        for (const std::string& word : words)
            if (!Has(dictionary, word)) Fail("the dictionary lists a word it does not have", word);
    } catch (const EFormatError& error) {
        Fail("the builder's dictionary is refused", error.what());
    }
    return words;
}

// The words a list holds: its non-empty lines with "A".."Z" folded, each
// once, in byte order.
std::vector<std::string> ListedWords(const std::vector<std::string>& lines) {
    std::set<std::string> words;
    for (std::string line : lines) {
        if (line.empty()) continue;
        for (char& c : line)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        words.insert(std::move(line));
    }
    return {words.begin(), words.end()};
}

// A list that starts with a UTF-16 mark, as the builder reads it: its text
// in UTF-8 up to the first unit that cannot be decoded, and what that unit
// is ("" when every unit could be).
struct TDecoded {
    std::string Text;
    std::string Fault;  // "surrogate XXXX" or "odd byte"
};

bool IsUtf16(const std::string& list) {
    return list.size() >= 2 && ((list[0] == '\xFF' && list[1] == '\xFE') || (list[0] == '\xFE' && list[1] == '\xFF'));
}

TDecoded DecodeUtf16(const std::string& list) {
    const bool big = list[0] == '\xFE';
    std::vector<std::uint32_t> units;
    for (std::size_t i = 2; i + 1 < list.size(); i += 2) {
        const std::uint32_t a = static_cast<std::uint8_t>(list[i]);
        const std::uint32_t b = static_cast<std::uint8_t>(list[i + 1]);
        units.push_back(big ? a << 8 | b : b << 8 | a);
    }
    TDecoded decoded;
    const auto append = [&](std::uint32_t c) {
        std::string bytes;
        if (c < 0x80) bytes = {static_cast<char>(c)};
        else if (c < 0x800) bytes = {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
            bytes = {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
                     static_cast<char>(0x80 | (c & 0x3F))};
        else
            bytes = {static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | (c >> 12 & 0x3F)),
                     static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
        decoded.Text += bytes;
    };
    char hex[16];
    for (std::size_t i = 0; i < units.size(); ++i) {
        const std::uint32_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            append(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            std::snprintf(hex, sizeof hex, "%04X", u);
            decoded.Fault = std::string("surrogate ") + hex;
            return decoded;
        } else {
            append(u);
        }
    }
    if (list.size() % 2 != 0) decoded.Fault = "odd byte";
    return decoded;
}

// The lines of decoded UTF-16 text, read as a byte list is: the text's own
// mark (U+FEFF right after the UTF-16 one) is skipped as at the start of a
// UTF-8 list, and a further one is a letter.
std::vector<std::string> TextLines(const std::string& text) { return support::SplitLines(text); }

// The reference's outcome for a UTF-16 list: that of its text, unless a
// fault comes before the text ends, by byte 26 or a control character.
TOutcome ConvertUtf16WithReference(const std::string& list) {
    const TDecoded decoded = DecodeUtf16(list);
    const std::vector<std::string> lines = TextLines(decoded.Text);
    unsigned byte = 0;
    if (decoded.Fault.empty() || decoded.Text.find('\x1A') != std::string::npos || FirstControlLine(lines, byte) != 0)
        return ConvertWithReference(lines);
    // The fault is on the line after the last complete one.
    const bool complete = decoded.Text.empty() || decoded.Text.back() == '\r' || decoded.Text.back() == '\n';
    const std::size_t line = complete || lines.empty() ? lines.size() + 1 : lines.size();
    TOutcome outcome;
    outcome.Error = "Line " + std::to_string(line) + " of the word list " +
                    (decoded.Fault == "odd byte" ? std::string("ends in the middle of a UTF-16 character")
                                                 : "contains the unpaired UTF-16 " + decoded.Fault.substr(0, 9) +
                                                       " 0x" + decoded.Fault.substr(10));
    outcome.Events = ReadingEvents({lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(line - 1)});
    return outcome;
}

}  // namespace

int TestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string wordList(reinterpret_cast<const char*>(data), size);
    // A UTF-16 list is compared as its text.
    const bool utf16 = IsUtf16(wordList);
    const std::vector<std::string> lines =
        utf16 ? TextLines(DecodeUtf16(wordList).Text) : support::SplitLines(wordList);
    const TOutcome built = ConvertWithBuilder(wordList, false);
    const TOutcome threaded = ConvertWithBuilder(wordList, true);
    if (threaded.Error != built.Error || threaded.Events != built.Events || threaded.Bytes != built.Bytes)
        Fail("reading whole on several threads gives another outcome than reading line by line");

    std::size_t longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, line.size());
    if (longest <= MaxComparedLine) {
        const TOutcome expected = utf16 ? ConvertUtf16WithReference(wordList) : ConvertWithReference(lines);
        if (built.Error != expected.Error) Fail("the error differs from the reference's", built.Error + " / " + expected.Error);
        if (expected.EventsKnown && built.Events != expected.Events) Fail("the notifications differ from the reference's");
        if (built.Bytes != expected.Bytes) Fail("the dictionary differs from the reference's");
    }
    if (built.Error.empty() && ReadBackWords(built.Bytes) != ListedWords(lines))
        Fail("the reader does not read the word list back, in byte order");
    return 0;
}

}  // namespace dictconv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return dictconv::fuzz::TestOneInput(data, size);
}
