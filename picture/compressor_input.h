// The input readers of the JPEG compression front end: BMP, GIF, PPM/PGM and Targa files,
// each parsed from memory into top-down rows of grey or RGB samples.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/kernel/byte_reader.h"

struct CompressorImage {
    int width = 0;
    int height = 0;
    int components = 3;                // 1 grey, 3 RGB
    std::vector<std::uint8_t> samples; // height rows of width × components samples, top row first
};

// Why a reader refused its input: a message code of the library's table (jerror.h) or of
// the front end's own table (jpeg_messages.h), with its numeric parameters.
struct CompressorInputError {
    int code = 0;
    std::array<int, 2> params{};
};

// Records the refusal; returns false for the reader to return.
inline bool Refuse(CompressorInputError& error, int code, int param = 0)
{
    error.code = code;
    error.params[0] = param;
    return false;
}

using InputReader = bool (*)(ByteReader& in, CompressorImage& image, CompressorInputError& error);

bool ReadBmpInput(ByteReader& in, CompressorImage& image, CompressorInputError& error);
bool ReadGifInput(ByteReader& in, CompressorImage& image, CompressorInputError& error);
bool ReadPpmInput(ByteReader& in, CompressorImage& image, CompressorInputError& error);
bool ReadTargaInput(ByteReader& in, CompressorImage& image, CompressorInputError& error);

// A picture already in memory: an uncompressed packed DIB at 1, 4, 8 or 24 bits becomes RGB
// rows, or grey rows when its colour table is all grey; false for any other DIB or one whose
// rows do not lie inside dib.
bool ReadDibInput(std::span<const std::uint8_t> dib, CompressorImage& image);

// An icon's image (info header, colour table, colour rows, mask rows, biHeight counting
// both) at 1, 4, 8, 24 or 32 bits becomes RGB rows, white where the icon is transparent;
// false for any other image.
bool ReadIconInput(std::span<const std::uint8_t> icon, CompressorImage& image);

// The file at path read as the compressor reads its input (the reader by the first byte),
// without a message; false when it cannot be opened or the reader refuses it.
bool ReadCompressorInputFile(std::string_view path, CompressorImage& image);

// The reader for a file by its first byte: 'B' BMP, 'G' GIF, 'P' PPM/PGM, anything else Targa.
InputReader SelectInputReader(std::uint8_t firstByte);

// Sizes the sample buffer; false when the picture is too large for a global block.
bool AllocateSamples(CompressorImage& image, int width, int height, int components);
