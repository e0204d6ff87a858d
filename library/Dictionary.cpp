// Dictionaries opened from files or standard input, bytes viewed and bytes
// taken over: each checked by the reader's validation, then walked by
// cursors and searched by the reader's walks over the same bytes.
#include "dictconv/Dictionary.h"

#include <mutex>
#include <optional>
#include <span>
#include <utility>

#include "DawgValidation.h"
#include "Internal.h"
#include "LetterIndex.h"
#include "SystemFile.h"
#include "SystemMap.h"
#include "WordCounts.h"
#include "dictconv/Errors.h"
#include "dictconv/Format.h"

namespace dictconv {

namespace {

// No more than the largest dictionary file and one byte is read, enough to
// tell that a file is too large.
constexpr std::size_t Limit = reader::MaxDictionaryBytes + 1;

}  // namespace

struct TDictionary::TImpl {
    platform::TMappedFile File;          // the file, when one was opened
    std::vector<std::uint8_t> Adopted;   // the bytes taken over, when they were
    std::span<const std::uint8_t> Bytes;
    std::string Name;
    bool Checked = false;
    reader::TValidatedFile Layout;               // found once Bytes is in place
    TLetterIndex Letters;                        // made once the layout is found
    TWordCounts Counts;                          // made by WordCounts
    std::once_flag Counted;

    // Checks impl's bytes as check says and finds their layout.
    static std::unique_ptr<TImpl> Prepared(std::unique_ptr<TImpl> impl, TCheck check) {
        impl->Checked = check == TCheck::Checked;
        impl->Layout = impl->Checked ? reader::ValidateDictionary(impl->Bytes, impl->Name)
                                     : reader::LocateDictionary(impl->Bytes, impl->Name);
        impl->Letters = TLetterIndex(impl->Root());
        return impl;
    }

    // The records after the header.
    std::uint32_t Records() const noexcept { return static_cast<std::uint32_t>(Layout.Records); }

    // The first node of the top-level list; no node when there is none.
    TCursor Root() const noexcept {
        if (Layout.TopLevel > Records()) return TCursor();
        return TCursor(Bytes.data(), Records(), Layout.TopLevel);
    }

    // The word counts, made on the first call that numbers or counts words
    // (opening stays a pass over the records and a walk with a byte a
    // record) by a walk that takes any bytes.
    const TWordCounts& WordCounts() {
        std::call_once(Counted, [this] {
            Counts = TWordCounts::Count(Bytes.data(), Records());
        });
        return Counts;
    }
};

TDictionary::TDictionary() noexcept = default;
TDictionary::TDictionary(std::unique_ptr<TImpl> impl) noexcept : Impl_(std::move(impl)) {}
TDictionary::TDictionary(TDictionary&& other) noexcept = default;
TDictionary& TDictionary::operator=(TDictionary&& other) noexcept = default;
TDictionary::~TDictionary() = default;

TDictionary TDictionary::Open(const std::string& fileName, TCheck check) {
    auto impl = std::make_unique<TImpl>();
    impl->File = platform::TMappedFile::Open(fileName, Limit);
    reader::CheckDictionaryFileSize(impl->File.Bytes().size(), fileName);
    impl->Bytes = impl->File.Bytes();
    impl->Name = fileName;
    return TDictionary(TImpl::Prepared(std::move(impl), check));
}

TDictionary TDictionary::OpenStandardInput(TCheck check) {
    std::vector<std::uint8_t> bytes = platform::ReadWholeStandardInput(Limit);
    reader::CheckDictionaryFileSize(bytes.size(), StandardInputName);
    return Adopt(std::move(bytes), check, StandardInputName);
}

TDictionary TDictionary::View(const std::uint8_t* data, std::size_t size, TCheck check, std::string name) {
    return View(std::span<const std::uint8_t>(data, size), check, std::move(name));
}

TDictionary TDictionary::View(std::span<const std::uint8_t> bytes, TCheck check, std::string name) {
    auto impl = std::make_unique<TImpl>();
    impl->Bytes = bytes;
    impl->Name = std::move(name);
    return TDictionary(TImpl::Prepared(std::move(impl), check));
}

TDictionary TDictionary::Adopt(std::vector<std::uint8_t> bytes, TCheck check, std::string name) {
    auto impl = std::make_unique<TImpl>();
    impl->Adopted = std::move(bytes);
    impl->Bytes = impl->Adopted;
    impl->Name = std::move(name);
    return TDictionary(TImpl::Prepared(std::move(impl), check));
}

TCursor TDictionary::Root() const noexcept { return Impl_ ? Impl_->Root() : TCursor(); }

std::uint32_t TDictionary::RecordCount() const noexcept { return Impl_ ? Impl_->Records() : 0; }

std::span<const std::uint8_t> TDictionary::Bytes() const noexcept {
    return Impl_ ? Impl_->Bytes : std::span<const std::uint8_t>();
}

const std::uint8_t* TDictionary::Data() const noexcept { return Impl_ ? Impl_->Bytes.data() : nullptr; }

std::size_t TDictionary::Size() const noexcept { return Impl_ ? Impl_->Bytes.size() : 0; }

TCursor TDictionary::CursorAt(std::uint32_t index) const noexcept {
    if (!Impl_ || index == 0 || index > RecordCount()) return TCursor();
    return TCursor(Impl_->Bytes.data(), RecordCount(), index);
}

namespace {

constexpr std::uint64_t Saturated = ~std::uint64_t{0};

std::uint64_t Plus(std::uint64_t a, std::uint64_t b) noexcept { return a > Saturated - b ? Saturated : a + b; }

}  // namespace

std::uint64_t TDictionary::WordCount() const {
    const TCursor root = Root();
    return root ? Impl_->WordCounts().From(root.Index()) : 0;
}

std::uint64_t TDictionary::WordCount(TCursor node) const {
    if (!node || !Impl_ || node.Records_ != Impl_->Bytes.data()) return 0;
    return Plus(node.EndsWord() ? 1 : 0, Impl_->WordCounts().From(node.Child().Index()));
}

std::optional<std::uint64_t> TDictionary::NumberOf(std::string_view word) const {
    const TCursor root = Root();
    if (word.empty() || !root) return std::nullopt;
    const TWordCounts& counts = Impl_->WordCounts();
    std::uint64_t number = 0;
    TCursor list = root;
    for (std::size_t i = 0;; ++i) {
        const TCursor node = list.Find(FoldLetter(static_cast<std::uint8_t>(word[i])));
        if (!node) return std::nullopt;
        // The words of the list before node's letter.
        const std::uint64_t from = counts.From(list.Index());
        const std::uint64_t rest = counts.From(node.Index());
        number = Plus(number, from > rest ? from - rest : 0);
        if (i + 1 == word.size()) {
            if (!node.EndsWord()) return std::nullopt;
            return number;
        }
        if (node.EndsWord()) number = Plus(number, 1);
        list = node.Child();
    }
}

bool TDictionary::WordAt(std::uint64_t number, std::string& word) const {
    word.clear();
    TCursor list = Root();
    if (!list || number >= Impl_->WordCounts().From(list.Index())) return false;
    const TWordCounts& counts = Impl_->WordCounts();
    std::uint64_t left = number;  // the words still to pass
    // No word of a valid dictionary is longer than its records.
    for (std::uint32_t depth = 0; list && depth < RecordCount(); ++depth) {
        TCursor node = list;
        for (; node; node = node.Next()) {
            const std::uint64_t here = Plus(node.EndsWord() ? 1 : 0, counts.From(node.Child().Index()));
            if (left < here) break;
            left -= here;
        }
        if (!node) break;
        word.push_back(static_cast<char>(node.Letter()));
        if (node.EndsWord()) {
            if (left == 0) return true;
            --left;
        }
        list = node.Child();
    }
    word.clear();
    return false;
}


const std::string& TDictionary::Name() const noexcept {
    static const std::string NoName;
    return Impl_ ? Impl_->Name : NoName;
}

bool TDictionary::IsMapped() const noexcept { return Impl_ && Impl_->File.IsMapped(); }

bool TDictionary::IsChecked() const noexcept { return Impl_ && Impl_->Checked; }

const TLetterIndex& TDictionaryAccess::Letters(const TDictionary& dictionary) {
    static const TLetterIndex None;
    return dictionary.Impl_ ? dictionary.Impl_->Letters : None;
}

const reader::TValidatedFile& TDictionaryAccess::Layout(const TDictionary& dictionary) {
    static const reader::TValidatedFile Empty;
    return dictionary.Impl_ ? dictionary.Impl_->Layout : Empty;
}

}  // namespace dictconv
