// Icon files: the first image of an .ICO file, and an icon made from it.
#pragma once
#include <string_view>

#include "platform/gdi/gdi_types.h"
#include "platform/kernel/global_block.h"

// The first image of the icon file (info header, colour table, XOR rows, AND rows); empty
// when the file cannot be read, is not an icon file (type 1), or its image lies outside it.
GlobalBlock ReadIconImage(std::string_view path);
// The same over the file's bytes.
GlobalBlock ReadIconImageFromBytes(std::span<const std::uint8_t> bytes);

// An icon from an image that ReadIconImage delivered; the image's biHeight is halved in
// place (it counts the colour and the mask rows together). 0 when the image is damaged.
// Icons of any size are made at their own size.
HICON MakeIcon(GlobalBlock& image, HINSTANCE instance);
// ReadIconImage and MakeIcon; the caller destroys the icon.
HICON LoadIconFile(std::string_view path, HINSTANCE instance);
