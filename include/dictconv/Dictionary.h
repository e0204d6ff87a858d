// A dictionary file opened for walking: a file mapped into memory where the
// system allows it (read whole where it does not), bytes the caller keeps,
// or bytes the dictionary takes over; validated on opening unless the caller
// says the bytes need no check.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dictconv/Cursor.h"
#include "dictconv/Export.h"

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
// through cursors (Root) and the queries of Queries.h. Moved, not copied; a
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

    // Views bytes that the caller keeps alive and unchanged while the
    // dictionary and its cursors are in use; name is used in messages only.
    // Throws EFormatError when the bytes are no dictionary file.
    static TDictionary View(std::span<const std::uint8_t> bytes, TCheck check = TCheck::Checked,
                            std::string name = {});

    // Takes over bytes (e.g. a build's), checked as check says; name is used
    // in messages only. Throws EFormatError when they are no dictionary file.
    static TDictionary Adopt(std::vector<std::uint8_t> bytes, TCheck check = TCheck::Checked, std::string name = {});

    // The first node of the top-level list, whose letters begin the words;
    // no node when the dictionary holds no word.
    TCursor Root() const noexcept;

    // The records after the header.
    std::uint32_t RecordCount() const noexcept;
    // The file's bytes, the header included.
    std::span<const std::uint8_t> Bytes() const noexcept;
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
