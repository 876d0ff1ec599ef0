// RAII owners for GDI handles: an owned object deleted with its owner, a selection that is
// undone at the end of a scope, and owned device contexts and icons.
#pragma once
#include <utility>

#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_icon.h"
#include "platform/gdi/gdi_objects.h"

// Owns a handle and frees it with Free when it goes: DeleteObject for GDI objects, DeleteDC
// for device contexts of CreateCompatibleDC, CreateDC and CreateIC, DestroyIcon for icons.
template <class Handle, auto Free>
class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(Handle handle) : handle_(handle) {}
    OwnedHandle(OwnedHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.handle_, nullptr));
        return *this;
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() { reset(); }

    Handle get() const { return handle_; }
    operator Handle() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    // Gives the handle away; the caller frees it.
    Handle release() { return std::exchange(handle_, nullptr); }
    void reset(Handle handle = nullptr)
    {
        if (handle_ != nullptr)
            Free(handle_);
        handle_ = handle;
    }

private:
    Handle handle_ = nullptr;
};

template <class Handle>
using GdiObject = OwnedHandle<Handle, &DeleteObject>;
using OwnedPen = GdiObject<HPEN>;
using OwnedBrush = GdiObject<HBRUSH>;
using OwnedFont = GdiObject<HFONT>;
using OwnedBitmap = GdiObject<HBITMAP>;
using OwnedPalette = GdiObject<HPALETTE>;
using OwnedRegion = GdiObject<HRGN>;

// Selects an object into a device context and selects the previous one back when it goes.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;
    ~SelectedObject()
    {
        if (previous_ != nullptr)
            SelectObject(dc_, previous_);
    }
    HGDIOBJ previous() const { return previous_; }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// Selects a palette and selects the previous one back when it goes.
class SelectedPalette {
public:
    SelectedPalette(HDC dc, HPALETTE palette, BOOL background = FALSE)
        : dc_(dc), previous_(SelectPalette(dc, palette, background))
    {
    }
    SelectedPalette(const SelectedPalette&) = delete;
    SelectedPalette& operator=(const SelectedPalette&) = delete;
    ~SelectedPalette()
    {
        if (previous_ != nullptr)
            SelectPalette(dc_, previous_, TRUE);
    }

private:
    HDC dc_;
    HPALETTE previous_;
};

using OwnedDc = OwnedHandle<HDC, &DeleteDC>;

// SaveDC on construction, RestoreDC of that level at the end of the scope.
class SavedDc {
public:
    explicit SavedDc(HDC dc) : dc_(dc), level_(SaveDC(dc)) {}
    SavedDc(const SavedDc&) = delete;
    SavedDc& operator=(const SavedDc&) = delete;
    ~SavedDc()
    {
        if (level_ != 0)
            RestoreDC(dc_, level_);
    }

private:
    HDC dc_;
    int level_;
};

using OwnedIcon = OwnedHandle<HICON, &DestroyIcon>;
