// Owners of the Windows handles the window makes: each frees its handle
// once, when it goes out of scope.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <utility>

namespace dictconv::window {

// Owns a handle of type THandle, freed by TFree::operator(); an empty owner
// holds Empty.
template <typename THandle, typename TFree, THandle Empty = THandle{}>
class TOwnedHandle {
public:
    TOwnedHandle() = default;
    explicit TOwnedHandle(THandle handle) : Handle_(handle) {}
    ~TOwnedHandle() { Reset(); }
    TOwnedHandle(TOwnedHandle&& other) noexcept : Handle_(other.Release()) {}
    TOwnedHandle& operator=(TOwnedHandle&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    TOwnedHandle(const TOwnedHandle&) = delete;
    TOwnedHandle& operator=(const TOwnedHandle&) = delete;

    THandle Get() const { return Handle_; }
    explicit operator bool() const { return Handle_ != Empty; }
    // Gives the handle up without freeing it.
    THandle Release() { return std::exchange(Handle_, Empty); }
    void Reset(THandle handle = Empty) {
        const THandle old = std::exchange(Handle_, handle);
        if (old != Empty) TFree{}(old);
    }

private:
    THandle Handle_ = Empty;
};

struct TDeleteObject {
    void operator()(HFONT font) const { DeleteObject(font); }
};
struct TDestroyIcon {
    void operator()(HICON icon) const { DestroyIcon(icon); }
};
struct TDragFinish {
    void operator()(HDROP drop) const { DragFinish(drop); }
};
struct TDestroyMenu {
    void operator()(HMENU menu) const { DestroyMenu(menu); }
};
struct TReleaseScreenDc {
    void operator()(HDC dc) const { ReleaseDC(nullptr, dc); }
};

using TFontHandle = TOwnedHandle<HFONT, TDeleteObject>;
using TMenuHandle = TOwnedHandle<HMENU, TDestroyMenu>;
using TIconHandle = TOwnedHandle<HICON, TDestroyIcon>;
using TDropHandle = TOwnedHandle<HDROP, TDragFinish>;
using TScreenDc = TOwnedHandle<HDC, TReleaseScreenDc>;

// Selects an object into a device context for a scope.
class TSelectedObject {
public:
    TSelectedObject(HDC dc, HGDIOBJ object) : Dc_(dc), Previous_(SelectObject(dc, object)) {}
    ~TSelectedObject() { SelectObject(Dc_, Previous_); }
    TSelectedObject(const TSelectedObject&) = delete;
    TSelectedObject& operator=(const TSelectedObject&) = delete;

private:
    HDC Dc_;
    HGDIOBJ Previous_;
};

// COM on the window's thread, single-threaded, for the file dialogs.
class TComApartment {
public:
    TComApartment() : Initialized_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~TComApartment() {
        if (Initialized_) CoUninitialize();
    }
    TComApartment(const TComApartment&) = delete;
    TComApartment& operator=(const TComApartment&) = delete;

private:
    bool Initialized_;
};

}  // namespace dictconv::window
