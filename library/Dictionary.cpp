// Dictionaries opened from files or standard input, bytes viewed and bytes
// taken over: each checked by the reader's validation, then walked by
// cursors and searched by the reader's walks over the same bytes.
#include "dictconv/Dictionary.h"

#include <utility>

#include "DawgValidation.h"
#include "Internal.h"
#include "SystemFile.h"
#include "SystemMap.h"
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
    reader::TValidatedFile Layout;       // found once Bytes is in place

    // Checks impl's bytes as check says and finds their layout.
    static std::unique_ptr<TImpl> Prepared(std::unique_ptr<TImpl> impl, TCheck check) {
        impl->Checked = check == TCheck::Checked;
        impl->Layout = impl->Checked ? reader::ValidateDictionary(impl->Bytes, impl->Name)
                                     : reader::LocateDictionary(impl->Bytes, impl->Name);
        return impl;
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

TCursor TDictionary::Root() const noexcept {
    if (!Impl_) return TCursor();
    const reader::TValidatedFile& layout = Impl_->Layout;
    const auto records = static_cast<std::uint32_t>(layout.Records);
    if (layout.TopLevel > records) return TCursor();
    return TCursor(Impl_->Bytes.data(), records, layout.TopLevel);
}

std::uint32_t TDictionary::RecordCount() const noexcept {
    return Impl_ ? static_cast<std::uint32_t>(Impl_->Layout.Records) : 0;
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

const reader::TValidatedFile& TDictionaryAccess::Layout(const TDictionary& dictionary) {
    static const reader::TValidatedFile Empty;
    return dictionary.Impl_ ? dictionary.Impl_->Layout : Empty;
}

}  // namespace dictconv
