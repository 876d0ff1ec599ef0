// The LZW decoder of GIF image data streams, shared by the GIF and QLB picture classes and
// by the GIF input of the JPEG compressor. One object decodes one image into bottom-up
// pixel rows of 1, 4 or 8 bits per pixel.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "codecs/lzw_tables.h"
#include "dib/row_reduction.h"
#include "platform/kernel/byte_reader.h"
#include "platform/kernel/global_block.h"

class CGifDecode {
public:
    static constexpr int kOk = 0;
    static constexpr int kDataEnded = -1;
    static constexpr int kCorrupt = -2;

    // data starts at the code-size byte; pixels holds height rows of stride bytes, the bottom
    // row first. An interlaced image is decoded into a scratch block and reordered at the end.
    CGifDecode(std::span<const std::uint8_t> data, std::span<std::uint8_t> pixels, int width, int height,
               std::uint32_t stride, bool interlaced, int depth);
    // Decodes into the reduced picture instead: each row, when it is a kept one, goes to
    // `reduced` as it is decoded (an interlaced image's too, in its place), and nothing of the
    // image's full size is held.
    CGifDecode(std::span<const std::uint8_t> data, ReducedRows& reduced, int width, int height, bool interlaced,
               int depth);
    virtual ~CGifDecode() = default;
    CGifDecode(const CGifDecode&) = delete;
    CGifDecode& operator=(const CGifDecode&) = delete;

    // 0 decoded, -1 the data ended before the end code, -2 corrupt data.
    int Decode();

private:
    int ReadCode();
    void WriteRow();
    void Reorder();

    std::span<const std::uint8_t> data_;
    std::size_t cursor_ = 0;
    std::span<std::uint8_t> pixels_;
    GlobalBlock scratch_;
    ReducedRows* reduced_ = nullptr;
    // Reduced: one packed row, and for an interlaced image the picture row of each row of
    // the stream.
    std::vector<std::uint8_t> packedRow_;
    std::vector<std::uint32_t> streamRowToPicture_;
    int width_;
    int height_;
    std::uint32_t stride_;
    bool interlaced_;
    int depth_;

    std::array<std::uint8_t, 4096> stack_{};
    std::array<std::uint8_t, 4096> suffix_{};
    std::array<std::uint16_t, 4096> prefix_{};
    // One row of pixel values; as wide as the image, so no width overflows it.
    std::vector<std::uint8_t> rowBuffer_;
    std::array<std::uint8_t, 256> block_{};

    int codeSize_ = 0;
    int clearCode_ = 0;
    int endCode_ = 0;
    int firstFree_ = 0;
    int nextFree_ = 0;
    int currentMax_ = 0;
    std::uint32_t bitBuffer_ = 0;
    int bitsLeft_ = 0;
    int blockLength_ = 0;
    int blockPos_ = 0;
    int pixelsLeft_ = 0;
    int rowsWritten_ = 0;
    bool surplus_ = false; // rows decoded beyond the picture's last
};

// Skips GIF data sub-blocks (a length byte n and n bytes each) up to and including the one of
// length 0; false when the data end first.
bool SkipGifSubBlocks(ByteReader& in);
