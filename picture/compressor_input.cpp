/*
 * Reads a whole file into memory, picks a parser by its first byte and lets it fill a
 * CompressorImage, whose sample buffer is sized here.
 */
#include "picture/compressor_input.h"

#include "platform/kernel/file_io.h"
#include "platform/kernel/global_block.h"

InputReader SelectInputReader(std::uint8_t firstByte)
{
    switch (firstByte) {
    case 'B': return ReadBmpInput;
    case 'G': return ReadGifInput;
    case 'P': return ReadPpmInput;
    default: return ReadTargaInput;
    }
}

bool AllocateSamples(CompressorImage& image, int width, int height, int components)
{
    if (width <= 0 || height <= 0)
        return false;
    // Multiplied in 64 bits, so large sizes reach the limit test without wrapping.
    const std::uint64_t size = std::uint64_t(width) * std::uint64_t(height) * std::uint64_t(components);
    if (size > GlobalBlock::kMaxSize)
        return false;
    image.width = width;
    image.height = height;
    image.components = components;
    image.samples.assign(static_cast<std::size_t>(size), 0);
    return true;
}

bool ReadCompressorInputFile(std::string_view path, CompressorImage& image)
{
    const auto input = ReadWholeFile(path);
    // The first byte is read below, so an empty file must stop here.
    if (!input || input->empty())
        return false;
    ByteReader reader(*input);
    CompressorInputError ignored;
    return SelectInputReader((*input)[0])(reader, image, ignored);
}
