// The TIFF LZW strips are compared byte for byte with a plain reference encoder: a map from
// (prefix code, byte) to code, written out step by step. The fast encoder must produce
// exactly its bytes for every input, since files already written, tests and other programs
// compare them. The decoder is compared the same way with a reference decoder that keeps
// every string of its table whole, on streams of codes made to reach its corners.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <random>
#include <string>
#include <utility>

#include "codecs/tiff_strip_decoders.h"
#include "codecs/tiff_strip_encoders.h"
#include "codecs/tiff_writer.h"
#include "tests/codecs/codec_test_support.h"
#include "tests/codecs/tiff_test_support.h"

using namespace codec_test;

namespace {

Bytes ReferenceTiffLzw(const Bytes& in)
{
    Bytes out;
    std::uint32_t acc = 0;
    unsigned held = 0;
    auto putCode = [&](int code, unsigned width) {
        acc = (acc << width) | static_cast<std::uint32_t>(code);
        held += width;
        while (held >= 8) {
            out.push_back(static_cast<std::uint8_t>(acc >> (held - 8)));
            held -= 8;
        }
        acc &= (1u << held) - 1;
    };
    std::map<std::pair<int, int>, int> table;
    int next = 258;
    unsigned width = 9;
    int current = -1;
    putCode(256, width);
    for (std::uint8_t a : in) {
        if (current < 0) {
            current = a;
            continue;
        }
        const auto found = table.find({current, a});
        if (found != table.end()) {
            current = found->second;
            continue;
        }
        if (next == 4094) {
            putCode(current, width);
            putCode(256, width);
            table.clear();
            next = 258;
            width = 9;
            current = a;
            continue;
        }
        table[{current, a}] = next;
        putCode(current, width);
        ++next;
        width = next >= 2048 ? 12 : next >= 1024 ? 11 : next >= 512 ? 10 : 9;
        current = a;
    }
    if (current >= 0) {
        putCode(current, width);
        // The decoder adds a string for the last code as well; the end code follows at the
        // width it reads after that.
        const int decoderNext = next + 1;
        width = decoderNext >= 2048 ? 12 : decoderNext >= 1024 ? 11 : decoderNext >= 512 ? 10 : 9;
    }
    putCode(257, width);
    if (held > 0)
        out.push_back(static_cast<std::uint8_t>(acc << (8 - held)));
    return out;
}

// The bytes a TIFF LZW strip decodes to when at most room bytes fit, and the message of a wrong
// code, step by step: codes most significant bit first, the table a list of whole strings.
struct Decoded {
    Bytes bytes;
    std::vector<std::string> messages;
};

Decoded ReferenceTiffLzwDecode(const Bytes& in, std::size_t room)
{
    Decoded d;
    std::size_t bit = 0;
    auto take = [&](unsigned width) {
        if (bit + width > in.size() * 8)
            return -1;
        int code = 0;
        for (unsigned k = 0; k < width; ++k, ++bit)
            code = code << 1 | ((in[bit / 8] >> (7 - bit % 8)) & 1);
        return code;
    };
    auto put = [&](const Bytes& s) {
        for (std::uint8_t b : s)
            if (d.bytes.size() < room)
                d.bytes.push_back(b);
    };
    std::vector<Bytes> table(4096);
    unsigned width = 9;
    int next = 258;
    Bytes previous; // empty: no previous code
    for (;;) {
        const int code = take(width);
        if (code < 0 || code == 257)
            return d;
        if (code == 256) {
            width = 9;
            next = 258;
            previous.clear();
            continue;
        }
        if (code > next || (previous.empty() && code == next)) {
            d.messages.push_back("Wrong LZW-Code " + std::to_string(code) + "!");
            return d;
        }
        if (previous.empty()) {
            previous = {static_cast<std::uint8_t>(code)};
            put(previous);
            continue;
        }
        Bytes s = code < 256 ? Bytes{static_cast<std::uint8_t>(code)} : code < next ? table[code] : previous;
        if (code == next)
            s.push_back(previous.front());
        if (next < 4096) {
            table[next] = previous;
            table[next].push_back(s.front());
            ++next;
        }
        if (width < 12 && next == (1 << width) - 1)
            ++width;
        put(s);
        if (d.bytes.size() >= room)
            return d;
        previous = s;
    }
}

// Codes as a damaged or unusual writer may send them: mostly strings of the table, often the
// next free code (the string that is its own extension), now and then a clear code or one
// only (the table full for the rest of the stream), in some streams a code above the next
// free one at the end or no end code.
std::vector<int> RandomCodes(std::uint32_t seed, int count, bool damaged, bool clears)
{
    std::mt19937 random(seed);
    auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
    auto rarely = [&] { return random() % 1000 < 5; };
    std::vector<int> codes = {256};
    int next = 258;
    bool first = true;
    for (int i = 0; i < count; ++i) {
        // Now and then a clear code; without them (but one early on) the table fills and stays full.
        if (!first && (clears ? rarely() : i == 700)) {
            codes.push_back(256);
            next = 258;
            first = true;
            continue;
        }
        int code = static_cast<int>(random() % 256); // a single byte
        if (damaged && i == count - 1 && !first)
            code = std::min(next + 1 + static_cast<int>(random() % 50), 4095);
        else if (!first && chance(20))
            code = std::min(next, 4095);
        else if (!first && next > 258 && chance(70))
            code = 258 + static_cast<int>(random() % static_cast<unsigned>(next - 258));
        codes.push_back(code);
        if (!first && next < 4096)
            ++next;
        first = false;
    }
    if (!damaged || chance(50))
        codes.push_back(257);
    return codes;
}

// A strip taken as a reader takes it: pieces of the given sizes in turn until the strip
// ends, then the rest for its messages.
Decoded DecodeInPieces(TiffStripDecoder::Compression compression, const Bytes& in, std::size_t limit,
                       const std::vector<std::size_t>& pieces, TiffLzwStrings& strings, std::size_t window)
{
    MessageLog log;
    Decoded d;
    TiffStripDecoder decoder(compression, in, limit, strings, window);
    for (std::size_t k = 0;; ++k) {
        const std::size_t n = pieces[k % pieces.size()];
        const auto piece = decoder.Next(n);
        d.bytes.insert(d.bytes.end(), piece.begin(), piece.end());
        if (piece.size() < n)
            break;
    }
    decoder.Finish();
    d.messages = log.texts();
    return d;
}

// The ways a reader takes a strip: rows of a 1024-pixel RGB picture with the usual window, and
// odd pieces with the smallest window, which then moves (and grows) again and again.
struct Taking {
    std::vector<std::size_t> pieces;
    std::size_t window;
};
const Taking kTakings[] = {{{3072}, TiffStripDecoder::kWindowBytes}, {{1, 7, 4999, 13}, 0}};

struct Case {
    const char* name;
    Bytes data;
};

std::vector<Case> Pictures()
{
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"one byte", {0x41}});
    cases.push_back({"two equal bytes", {7, 7}});
    cases.push_back({"all 256 byte values", [] {
                         Bytes b;
                         for (int i = 0; i < 256; ++i)
                             b.push_back(static_cast<std::uint8_t>(i));
                         return b;
                     }()});
    // One long run: strings grow by one byte per code, chains far longer than any slot list.
    cases.push_back({"zeros", Bytes(300000, 0)});
    // Many extensions of the same few codes: more than twelve children per code.
    cases.push_back({"four-bit noise", NoiseBytes(60000, 3, 4)});
    // The table fills and is cleared again and again.
    cases.push_back({"byte noise", NoiseBytes(90000, 99, 8)});
    cases.push_back({"short repeated pattern", [] {
                         Bytes b;
                         for (int i = 0; i < 50000; ++i)
                             b.push_back(static_cast<std::uint8_t>("abcabcabd"[i % 9]));
                         return b;
                     }()});
    cases.push_back({"photo strip", PhotoLikeRows(1024, 3)});
    cases.push_back({"photo, many rows", PhotoLikeRows(640, 120)});
    cases.push_back({"1-bit-like", [] {
                         Bytes b;
                         for (int i = 0; i < 40000; ++i)
                             b.push_back((i / 17) % 3 ? 0xFF : static_cast<std::uint8_t>(0x0F << (i % 5)));
                         return b;
                     }()});
    return cases;
}

} // namespace

TEST(TiffLzwStrips, SameBytesAsTheReferenceEncoder)
{
    for (const auto& c : Pictures()) {
        const Bytes expected = ReferenceTiffLzw(c.data);
        Bytes coded = {0x5A}; // the encoder appends to what is there
        const std::size_t produced = EncodeTiffLzw(c.data, coded);
        ASSERT_EQ(coded.front(), 0x5A) << c.name;
        EXPECT_EQ(produced, expected.size()) << c.name;
        EXPECT_TRUE(std::equal(coded.begin() + 1, coded.end(), expected.begin(), expected.end())) << c.name;
    }
}

TEST(TiffLzwStrips, OneEncoderServesManyStrips)
{
    // Strips one after the other through one encoder: nothing of a strip leaks into the next.
    TiffLzwEncoder encoder;
    for (int round = 0; round < 2; ++round)
        for (const auto& c : Pictures()) {
            Bytes coded;
            encoder.Encode(c.data, coded);
            EXPECT_EQ(coded, ReferenceTiffLzw(c.data)) << c.name << " round " << round;
        }
}

TEST(TiffLzwStrips, WrittenFileHoldsTheReferenceStrips)
{
    // A 24-bit picture of several strips: each strip is the reference coding of its rows
    // (red, green, blue from the DIB's blue, green, red; rows from the top).
    TempDir dir;
    const int width = 300;
    const int height = 70;
    const GlobalBlock dib = MakeDib(width, height, 24, {}, [](int x, int y) {
        return static_cast<std::uint32_t>(((x * 3 + y) % 256) << 16 | ((y * 7) % 256) << 8 | ((x / 5) % 256));
    });
    TiffExportSettings options;
    options.compression = 5;
    options.stripSize = 10;
    {
        MessageLog quiet;
        ASSERT_EQ(WriteTiffFile(dir.Path("lzw.tif"), dib, options), 1);
    }
    const Bytes file = ReadBytes(dir.Path("lzw.tif"));
    std::map<std::uint16_t, TiffEntryValue> tags;
    for (const auto& [tag, value] : TiffEntries(file))
        tags[tag] = value;
    const std::size_t rowsPerStrip = tags[278].value;
    const std::size_t strips = tags[273].count;
    ASSERT_EQ(rowsPerStrip, 10u * 1024 / (width * 3));
    ASSERT_EQ(strips, (height + rowsPerStrip - 1) / rowsPerStrip);
    ASSERT_GT(strips, 1u);
    for (std::size_t s = 0; s < strips; ++s) {
        Bytes raw;
        for (std::size_t y = s * rowsPerStrip; y < std::min<std::size_t>(height, (s + 1) * rowsPerStrip); ++y)
            for (int x = 0; x < width; ++x) {
                // PixelValue gives 0xRRGGBB of the picture's row y from the top.
                const std::uint32_t v = PixelValue(dib, x, static_cast<int>(y));
                raw.insert(raw.end(), {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                                       static_cast<std::uint8_t>(v)});
            }
        const std::uint32_t offset = LoadLe32(file, tags[273].value + 4 * s);
        const std::uint32_t count = LoadLe32(file, tags[279].value + 4 * s);
        ASSERT_LE(std::size_t{offset} + count, file.size());
        EXPECT_EQ(Bytes(file.begin() + offset, file.begin() + offset + count), ReferenceTiffLzw(raw)) << "strip " << s;
    }
}

TEST(TiffLzwDecoder, EncodedStripsDecodeToTheirBytes)
{
    // Every case of the encoder, long runs (strings far longer than a copied block) and
    // tables that fill and are cleared among them, with one table for all strips.
    TiffLzwStrings strings;
    for (const auto& taking : kTakings)
        for (const auto& c : Pictures()) {
            Bytes coded;
            EncodeTiffLzw(c.data, coded);
            const Decoded d = DecodeInPieces(TiffStripDecoder::Compression::kLzw, coded, c.data.size(), taking.pieces,
                                             strings, taking.window);
            EXPECT_EQ(d.bytes, c.data) << c.name << ", window " << taking.window;
            EXPECT_TRUE(d.messages.empty()) << c.name;
        }
}

TEST(TiffLzwDecoder, TheEndCodeIsReadAtTheWidthOfItsPlaceForEveryLength)
{
    // Every length of a noisy strip: among them the ones whose last code makes the decoder
    // widen its codes (to 10, 11 and 12 bits) just before the end code, and ones around the
    // clear of a full table. The end code must be found there, not a wrong code (the strip
    // is given room for a byte more, so that the decoder reads on to its end code).
    const Bytes noise = NoiseBytes(5000, 7, 8);
    TiffLzwStrings strings;
    for (std::size_t n = 1; n <= noise.size(); ++n) {
        const Bytes data(noise.begin(), noise.begin() + static_cast<std::ptrdiff_t>(n));
        Bytes coded;
        EncodeTiffLzw(data, coded);
        const Decoded d = DecodeInPieces(TiffStripDecoder::Compression::kLzw, coded, n + 1, {3072}, strings,
                                         TiffStripDecoder::kWindowBytes);
        EXPECT_EQ(d.bytes, data) << n << " bytes";
        EXPECT_TRUE(d.messages.empty()) << n << " bytes: " << (d.messages.empty() ? "" : d.messages.front());
        EXPECT_TRUE(ReferenceTiffLzwDecode(coded, n + 1).messages.empty()) << n << " bytes";
    }
}

TEST(TiffLzwDecoder, CodeStreamsDecodeAsTheReferenceDoes)
{
    // Streams of codes with clears, full tables, strings that are their own extension and
    // wrong codes, each up to limits of several sizes: more than the whole, a cut inside a
    // string, a few bytes, nothing.
    TiffLzwStrings strings;
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        const bool damaged = seed % 3 == 0;
        const bool clears = seed % 4 != 1;
        // Without clears the table stays full for most of the stream, and its strings lie
        // apart from what is decoded later.
        const int count = !clears ? 20000 : seed % 2 ? 6000 : 900;
        const Bytes stream = PackTiffLzw(RandomCodes(seed, count, damaged, clears));
        const std::size_t whole = ReferenceTiffLzwDecode(stream, std::numeric_limits<std::size_t>::max()).bytes.size();
        for (std::size_t limit :
             {whole + 100, whole, whole - whole / 3, std::size_t{17}, std::size_t{3}, std::size_t{0}})
            for (const auto& taking : kTakings) {
                const Decoded expected = ReferenceTiffLzwDecode(stream, limit);
                const Decoded d = DecodeInPieces(TiffStripDecoder::Compression::kLzw, stream, limit, taking.pieces,
                                                 strings, taking.window);
                EXPECT_EQ(d.bytes, expected.bytes)
                    << "seed " << seed << " limit " << limit << " window " << taking.window;
                EXPECT_EQ(d.messages, expected.messages) << "seed " << seed << " limit " << limit;
            }
    }
}

TEST(TiffLzwDecoder, StreamCutInsideACodeEndsBeforeIt)
{
    // A code whose bits are not all there is not decoded, whatever the bits that are.
    const Bytes stream = PackTiffLzw({256, 'a', 'b', 'c', 258, 261, 257});
    TiffLzwStrings strings;
    for (std::size_t n = 0; n <= stream.size(); ++n) {
        const Bytes cut(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(n));
        const Decoded d = DecodeInPieces(TiffStripDecoder::Compression::kLzw, cut, 64, {64}, strings, 0);
        EXPECT_EQ(d.bytes, ReferenceTiffLzwDecode(cut, 64).bytes) << n << " bytes";
    }
    // a, b, c, ab (258), and 261, the next free code: ab followed by its own first byte.
    EXPECT_EQ(ReferenceTiffLzwDecode(stream, 64).bytes, (Bytes{'a', 'b', 'c', 'a', 'b', 'a', 'b', 'a'}));
}

TEST(TiffLzwDecoder, AFewRowsOfWindowServeAStripOfAnySize)
{
    // Taken row by row, a photo-like strip of 2000 rows needs no more than the first window,
    // and a strip of 32 MB of zeros (strings of up to 3838 bytes between clears) stays within
    // the bytes since a clear.
    struct Case {
        const char* name;
        Bytes data;
        std::size_t most;
    };
    const Case cases[] = {
        {"photo", PhotoLikeRows(1024, 2000), TiffStripDecoder::kWindowBytes + 4096 + 16 + 256 + 16},
        {"zeros", Bytes(std::size_t{32} << 20, 0), std::size_t{16} << 20},
    };
    TiffLzwStrings strings;
    for (const auto& c : cases) {
        Bytes coded;
        EncodeTiffLzw(c.data, coded);
        TiffStripDecoder decoder(TiffStripDecoder::Compression::kLzw, coded, c.data.size(), strings);
        std::size_t most = 0;
        bool same = true;
        for (std::size_t at = 0; at < c.data.size(); at += 3072) {
            const auto row = decoder.Next(3072);
            same = same && std::equal(row.begin(), row.end(), c.data.begin() + static_cast<std::ptrdiff_t>(at));
            most = std::max(most, decoder.WindowBytes());
        }
        EXPECT_TRUE(same) << c.name;
        EXPECT_LE(most, c.most) << c.name;
    }
}

TEST(TiffPackBitsDecoder, PiecesGiveWhatTheWholeStripGives)
{
    // Random groups (literals, runs, the skipped -128, a literal cut by the strip's end), up to
    // several limits, in pieces: the same bytes as the groups written out one after the other.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        Bytes stream;
        Bytes whole;
        for (int g = 0; g < 400; ++g) {
            const int kind = static_cast<int>(random() % 3);
            const std::size_t n = 1 + random() % 128;
            if (kind == 0) {
                stream.push_back(static_cast<std::uint8_t>(n - 1));
                for (std::size_t k = 0; k < n; ++k)
                    stream.push_back(static_cast<std::uint8_t>(random()));
                whole.insert(whole.end(), stream.end() - static_cast<std::ptrdiff_t>(n), stream.end());
            } else if (kind == 1 && n > 1) {
                const auto value = static_cast<std::uint8_t>(random());
                stream.insert(stream.end(), {static_cast<std::uint8_t>(1 - static_cast<int>(n)), value});
                whole.insert(whole.end(), n, value);
            } else {
                stream.push_back(0x80);
            }
        }
        if (round % 2) {
            stream.insert(stream.end(), {0x05, 1, 2});
            whole.insert(whole.end(), {1, 2});
        }
        TiffLzwStrings strings;
        for (std::size_t limit : {whole.size() + 10, whole.size() / 2 + 3, std::size_t{0}})
            for (const auto& taking : kTakings) {
                const Decoded d = DecodeInPieces(TiffStripDecoder::Compression::kPackBits, stream, limit, taking.pieces,
                                                 strings, taking.window);
                const Bytes want(whole.begin(),
                                 whole.begin() + static_cast<std::ptrdiff_t>(std::min(limit, whole.size())));
                EXPECT_EQ(d.bytes, want) << "round " << round << " limit " << limit;
            }
    }
}
