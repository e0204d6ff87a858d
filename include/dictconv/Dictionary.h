// A dictionary file opened for walking: a file mapped into memory where the
// system allows it (read whole where it does not), bytes the caller keeps,
// or bytes the dictionary takes over; validated on opening unless the caller
// says the bytes need no check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dictconv/Cursor.h"
#include "dictconv/Export.h"

#if __cplusplus >= 202002L
#include <span>
#endif

namespace dictconv {

// How much of a dictionary's bytes is checked when it is opened.
enum class TCheck {
    // Every rule of a dictionary file as a build writes it, the rules of
    // "dawg check": the size and header, for every record a child index
    // within the file, a letter that is no capital and no control character,
    // the end of a word or a child list, ascending letters in each list; no
    // cycle; every record reachable from the top-level list or in an earlier
    // copy of it. Takes time and memory linear in the size.
    Checked,
    // The size, the header and the last record only, in constant time: for
    // files the caller made or checked before. Every cursor step still stays
    // inside the bytes; on bytes that break the other rules the answers are
    // unspecified, but every walk and query ends (see TWordWalker and
    // TWordSink).
    Unchecked,
};

// A dictionary: the 4-byte node records of a .DAW file, walked in place
// through cursors (Root) and the queries of Queries.h. Its words are
// numbered from 0 in byte order, the order in which they are walked
// (NumberOf, WordAt), from a table of one count a record (4 bytes, 8 where
// a count passes 2^31 - 1) made once, in time linear in the records, by the
// first call that needs it (so that opening stays the check alone). Moved,
// not copied; a
// moved-from dictionary is empty. Every member is safe to call from several
// threads at once.
class DICTCONV_API TDictionary {
public:
    // The most records after the header that a dictionary can hold.
    static constexpr std::uint32_t MaxRecords = format::MaxChildIndex;

    // An empty dictionary: no words, no bytes.
    TDictionary() noexcept;
    TDictionary(TDictionary&& other) noexcept;
    TDictionary& operator=(TDictionary&& other) noexcept;
    TDictionary(const TDictionary&) = delete;
    TDictionary& operator=(const TDictionary&) = delete;
    ~TDictionary();

    // Opens the file fileName (a UTF-8 name) and checks it as check says.
    // The file is mapped into memory, read-only, where the system allows
    // (a regular file on Linux or Windows), else read whole; a mapped file
    // must not be changed while it is open. Throws EIoError when the file
    // cannot be opened or read, EFormatError when its bytes are no
    // dictionary file (also when it is larger than one can be).
    static TDictionary Open(const std::string& fileName, TCheck check = TCheck::Checked);

    // Reads the process's standard input to its end (in binary mode) and
    // checks it as Open does; errors name "standard input". Throws as Open
    // does.
    static TDictionary OpenStandardInput(TCheck check = TCheck::Checked);

    // Views the size bytes from data on, which the caller keeps alive and unchanged while the
    // dictionary and its cursors are in use; name is used in messages only.
    // Throws EFormatError when the bytes are no dictionary file.
    static TDictionary View(const std::uint8_t* data, std::size_t size, TCheck check = TCheck::Checked,
                            std::string name = {});
    // Views the bytes of a vector, as the pointer form does.
    static TDictionary View(const std::vector<std::uint8_t>& bytes, TCheck check = TCheck::Checked,
                            std::string name = {}) {
        return View(bytes.data(), bytes.size(), check, std::move(name));
    }
#if __cplusplus >= 202002L
    // Views the bytes of a span, as the pointer form does.
    static TDictionary View(std::span<const std::uint8_t> bytes, TCheck check = TCheck::Checked,
                            std::string name = {});
#endif

    // Takes over bytes (e.g. a build's), checked as check says; name is used
    // in messages only. Throws EFormatError when they are no dictionary file.
    static TDictionary Adopt(std::vector<std::uint8_t> bytes, TCheck check = TCheck::Checked, std::string name = {});

    // The first node of the top-level list, whose letters begin the words;
    // no node when the dictionary holds no word.
    TCursor Root() const noexcept;

    // The cursor at the node of record index (1..RecordCount()), as
    // TCursor::Index gives it: a node kept as a number, a cursor again. No
    // node for 0 or past the records.
    TCursor CursorAt(std::uint32_t index) const noexcept;

    // The words of the dictionary. On a dictionary opened unchecked that
    // holds more than 2^64 - 2 words (only bytes made to do so can), this
    // and the word numbers stay at 2^64 - 1.
    std::uint64_t WordCount() const;
    // The words that end at node or below it: its own, when it ends one, and
    // those below its child list; 0 at no node or a node of another
    // dictionary.
    std::uint64_t WordCount(TCursor node) const;
    // The number of word, "A".."Z" folded: how many words come before it in
    // byte order. None when it is not in the dictionary.
    std::optional<std::uint64_t> NumberOf(std::string_view word) const;
    // Puts the word numbered number into word and tells true; false, word
    // left empty, when number is WordCount() or more.
    bool WordAt(std::uint64_t number, std::string& word) const;
    // The word numbered number; none when number is WordCount() or more.
    std::optional<std::string> WordAt(std::uint64_t number) const {
        std::string word;
        if (!WordAt(number, word)) return std::nullopt;
        return word;
    }

    // The records after the header.
    std::uint32_t RecordCount() const noexcept;
    // The file's bytes, the header included: the first, and how many.
    const std::uint8_t* Data() const noexcept;
    std::size_t Size() const noexcept;
#if __cplusplus >= 202002L
    // The file's bytes, the header included.
    std::span<const std::uint8_t> Bytes() const noexcept;
#endif
    // The name given when opening (the file name), for messages.
    const std::string& Name() const noexcept;
    // Tells whether the bytes are a file mapped into memory.
    bool IsMapped() const noexcept;
    // Tells whether the bytes were checked in full when opened.
    bool IsChecked() const noexcept;

private:
    struct TImpl;
    friend struct TDictionaryAccess;  // the library's own queries
    explicit TDictionary(std::unique_ptr<TImpl> impl) noexcept;

    std::unique_ptr<TImpl> Impl_;
};

}  // namespace dictconv
