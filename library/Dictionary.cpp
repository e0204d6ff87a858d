// Dictionaries opened from files, bytes viewed and bytes taken over: each
// checked by the reader's validation, then walked by cursors and answered by
// the reader's queries over the same bytes.
#include "dictconv/Dictionary.h"

#include <array>
#include <optional>
#include <utility>

#include "DawgReader.h"
#include "DawgValidation.h"
#include "Internal.h"
#include "SystemMap.h"
#include "dictconv/Errors.h"
#include "dictconv/Format.h"

namespace dictconv {

struct TDictionary::TImpl {
    platform::TMappedFile File;          // the file, when one was opened
    std::vector<std::uint8_t> Adopted;   // the bytes taken over, when they were
    std::span<const std::uint8_t> Bytes;
    std::string Name;
    bool Checked = false;
    std::optional<reader::TDawgReader> Reader;   // made once Bytes is in place

    // Checks impl's bytes as check says and makes its reader.
    static std::unique_ptr<TImpl> Prepared(std::unique_ptr<TImpl> impl, TCheck check) {
        impl->Checked = check == TCheck::Checked;
        impl->Reader.emplace(impl->Bytes, impl->Name,
                             impl->Checked ? reader::TDawgReader::TCheck::Full : reader::TDawgReader::TCheck::Layout);
        return impl;
    }
};

TDictionary::TDictionary() noexcept = default;
TDictionary::TDictionary(std::unique_ptr<TImpl> impl) noexcept : Impl_(std::move(impl)) {}
TDictionary::TDictionary(TDictionary&& other) noexcept = default;
TDictionary& TDictionary::operator=(TDictionary&& other) noexcept = default;
TDictionary::~TDictionary() = default;

TDictionary TDictionary::Open(const std::string& fileName, TCheck check) {
    return Translated([&] {
        // No more than the largest dictionary file and one byte, enough to
        // tell that a file is too large.
        constexpr std::size_t Limit = (std::size_t{MaxRecords} + 1) * format::RecordSize;
        auto impl = std::make_unique<TImpl>();
        impl->File = platform::TMappedFile::Open(fileName, Limit + 1);
        reader::CheckDictionaryFileSize(impl->File.Bytes().size(), fileName);
        impl->Bytes = impl->File.Bytes();
        impl->Name = fileName;
        return TDictionary(TImpl::Prepared(std::move(impl), check));
    });
}

TDictionary TDictionary::View(std::span<const std::uint8_t> bytes, TCheck check, std::string name) {
    return Translated([&] {
        auto impl = std::make_unique<TImpl>();
        impl->Bytes = bytes;
        impl->Name = std::move(name);
        return TDictionary(TImpl::Prepared(std::move(impl), check));
    });
}

TDictionary TDictionary::Adopt(std::vector<std::uint8_t> bytes, TCheck check, std::string name) {
    return Translated([&] {
        auto impl = std::make_unique<TImpl>();
        impl->Adopted = std::move(bytes);
        impl->Bytes = impl->Adopted;
        impl->Name = std::move(name);
        return TDictionary(TImpl::Prepared(std::move(impl), check));
    });
}

TCursor TDictionary::Root() const noexcept {
    if (!Impl_) return TCursor();
    const reader::TDawgReader& reader = *Impl_->Reader;
    const auto records = static_cast<std::uint32_t>(reader.RecordCount());
    if (reader.TopLevelList() > records) return TCursor();
    return TCursor(Impl_->Bytes.data(), records, reader.TopLevelList());
}

std::uint32_t TDictionary::RecordCount() const noexcept {
    return Impl_ ? static_cast<std::uint32_t>(Impl_->Reader->RecordCount()) : 0;
}

std::span<const std::uint8_t> TDictionary::Bytes() const noexcept {
    return Impl_ ? Impl_->Bytes : std::span<const std::uint8_t>();
}

const std::string& TDictionary::Name() const noexcept {
    static const std::string NoName;
    return Impl_ ? Impl_->Name : NoName;
}

bool TDictionary::IsMapped() const noexcept { return Impl_ && Impl_->File.IsMapped(); }

bool TDictionary::IsChecked() const noexcept { return Impl_ && Impl_->Checked; }

const reader::TDawgReader& TDictionaryAccess::Reader(const TDictionary& dictionary) {
    if (dictionary.Impl_) return *dictionary.Impl_->Reader;
    static constexpr std::array<std::uint8_t, 4> Header = {0x00, 0x00, 0x03, 0x00};
    static const reader::TDawgReader Empty(Header, std::string());
    return Empty;
}

}  // namespace dictconv
