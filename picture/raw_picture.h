// Camera RAW pictures for the format table: the codec's preview or development, with a JPEG
// preview decoded by the program's JPEG decoder (at the smallest DCT scale that still covers
// a thumbnail box) and turned upright.
#pragma once
#include <string_view>

#include "picture/formats.h"
#include "platform/kernel/global_block.h"

// A 24-bit packed DIB, upright; empty when the file cannot be read. Shows no message.
GlobalBlock ReadRawPicture(std::string_view path, const ReadRequest& request);
