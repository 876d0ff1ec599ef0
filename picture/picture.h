// The abstract picture: the window it belongs to, where it was last drawn, its size in the
// window's logical units, and whether it holds a usable picture. The virtual operations
// after those of MObject are the interface of every picture class.
#pragma once
#include <cstdint>

#include "foundation/mobject.h"
#include "platform/gdi/gdi_types.h"
#include "platform/kernel/win_types.h"

struct PictureRect {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t cx = 0;
    std::int16_t cy = 0;
};

struct PicturePoint {
    std::int16_t x = 0;
    std::int16_t y = 0;
};

class Picture : public MObject {
public:
    Picture() { Picture::InitMembers(); }
    Picture(const Picture&) = default;
    Picture& operator=(const Picture&) = default;
    ~Picture() override = default;

    void InitMembers() override;

    virtual void Draw(HDC dc, int x, int y) = 0;
    // The last four give the source rectangle; with a zero width or height the whole picture.
    virtual void DrawStretched(HDC dc, int x, int y, int cx, int cy, int stretchMode, int fitMode, int srcX, int srcY,
                               int srcWidth, int srcHeight) = 0;
    virtual void Erase(HDC dc) = 0;
    virtual void Move(HDC dc, int x, int y) = 0;
    virtual void Resize(int cx, int cy, int mode) = 0;
    virtual void Scale(float factor) = 0;
    // 1 written; otherwise the failure code of the class (6, or a File status).
    virtual int Save(const char* fileName) = 0;
    // 1 loaded, 0 failed.
    virtual int Load() { return 0; }

    HWND hwnd = nullptr;
    HINSTANCE hInstance = nullptr;
    PictureRect drawnRect;
    PicturePoint origin;
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::int16_t valid = 1;
};
