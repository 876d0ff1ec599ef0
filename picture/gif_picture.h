// CGif2Bmp: the GIF picture class. It reads the whole file into memory and decodes the first
// image of the file into a picture of that image's own size.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "picture/bitmap_file.h"
#include "platform/kernel/byte_reader.h"

class CGif2Bmp : public BitmapFile {
public:
    CGif2Bmp();
    CGif2Bmp(HWND window, HINSTANCE instance, const char* path, DWORD rop);
    ~CGif2Bmp() override = default;

    std::int32_t SetClassInfo() override;
    std::unique_ptr<MObject> Clone() const override;
    void InitMembers() override;
    int Load() override;
    // The same for a thumbnail: only the rows and columns of the reduced picture are kept as
    // the image is decoded, where the reduction applies (reduce->reduced tells).
    int LoadReduced(ReducedRead* reduce);

    using ColourTable = std::array<std::uint8_t, 768>;

    std::unique_ptr<ColourTable> globalTable;
    std::unique_ptr<ColourTable> localTable;
    const ColourTable* tableInUse = nullptr;
    std::int16_t tableBits = 0;
    std::int16_t tableColours = 0;
    std::int16_t interlaced = 0;
    std::int16_t hasGlobalTable = 0;
    std::int16_t globalBits = 0;
    std::int16_t globalColours = 0;
    std::int16_t hasLocalTable = 0;
    std::int16_t localBits = 0;
    std::int16_t localColours = 0;
    std::int16_t imageWidth = 0;
    std::int16_t imageHeight = 0;
    DWORD rowStride = 0;

protected:
    // The picture depth for a colour table of tableBits bits: 1, 4 or 8.
    static int DepthForTableBits(int bits);
    // Copies count RGB triples into the DIB's colour table.
    void CopyColourTable(std::span<const std::uint8_t> triples, int count);

private:
    bool Parse(ByteReader& in, ReducedRead* reduce = nullptr);
};
