#!/usr/bin/env python3
"""Draws the program's icons and writes them as 16-colour .ico files (32x32 first, then
16x16 and 48x48), with AND masks, and the program icon also as the PNG files that the desktop
shows (resources/desktop/vellumi-N.png at 16 to 256 pixels, transparent where the mask is) and
as a scalable SVG (resources/desktop/vellumi.svg: the 256-pixel drawing as rectangles, so that
it renders as the 256-pixel PNG does). Run from the repository root; writes resources/*.ico
and resources/desktop/*.png and *.svg."""
import struct
import zlib

# The 16 colours of the standard VGA palette, as (r, g, b).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DARKRED, DARKGREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GREY, RED, GREEN, YELLOW, BLUE, MAGENTA, CYAN, WHITE = range(8, 16)
CLEAR = None


def canvas(n):
    return [[CLEAR] * n for _ in range(n)]


def rect(img, x0, y0, x1, y1, colour):
    """Fills [x0, x1) x [y0, y1)."""
    for y in range(max(0, y0), min(len(img), y1)):
        for x in range(max(0, x0), min(len(img), x1)):
            img[y][x] = colour


def frame(img, x0, y0, x1, y1, colour):
    rect(img, x0, y0, x1, y0 + 1, colour)
    rect(img, x0, y1 - 1, x1, y1, colour)
    rect(img, x0, y0, x0 + 1, y1, colour)
    rect(img, x1 - 1, y0, x1, y1, colour)


def thumbnail(img, x0, y0, s, sky, ground, sun):
    """A small picture: sky, a hill, a sun; s is its size."""
    rect(img, x0, y0, x0 + s, y0 + s, sky)
    for x in range(s):
        h = int(s * 0.45 + abs(x - s * 0.6) * 0.5)
        rect(img, x0 + x, y0 + min(s, h), x0 + x + 1, y0 + s, ground)
    r = max(1, s // 6)
    rect(img, x0 + s // 5, y0 + s // 5, x0 + s // 5 + r, y0 + s // 5 + r, sun)
    frame(img, x0, y0, x0 + s, y0 + s, BLACK)


def program_icon(n):
    """Icon 130: a mosaic of four thumbnails on a light panel."""
    img = canvas(n)
    rect(img, 0, 0, n, n, SILVER)
    frame(img, 0, 0, n, n, BLACK)
    gap = max(1, n // 16)
    s = (n - 3 * gap) // 2
    colours = [(CYAN, GREEN, YELLOW), (BLUE, DARKGREEN, WHITE),
               (TEAL, OLIVE, YELLOW), (NAVY, PURPLE, RED)]
    for i, (sky, ground, sun) in enumerate(colours):
        x = gap + (i % 2) * (s + gap)
        y = gap + (i // 2) * (s + gap)
        thumbnail(img, x, y, s, sky, ground, sun)
    return img


def document_icon(n):
    """Icon 132: a sheet of paper with a folded corner and lines of text, for files
    that have no picture to show."""
    img = canvas(n)
    left, right = n // 6, n - n // 6
    top, bottom = n // 16, n - n // 16
    fold = n // 4
    rect(img, left, top, right, bottom, WHITE)
    for i in range(fold):  # cut the corner away
        rect(img, right - fold + i, top, right, top + fold - i, CLEAR)
    frame(img, left, top, right, bottom, BLACK)
    rect(img, right - fold, top, right, top + 1, CLEAR)
    rect(img, right - 1, top, right, top + fold, CLEAR)
    for i in range(fold + 1):  # the fold's diagonal edge
        x, y = right - fold + i, top + i
        if 0 <= x < n and 0 <= y < n:
            img[y][x] = BLACK
    rect(img, right - fold, top + 1, right - fold + 1, top + fold + 1, BLACK)
    rect(img, right - fold, top + fold, right, top + fold + 1, BLACK)
    for i in range(1, fold):
        rect(img, right - fold + 1, top + i, right - fold + i, top + i + 1, SILVER)
    step = max(2, n // 10)
    y = top + fold + step
    while y < bottom - step // 2:
        rect(img, left + n // 10, y, right - n // 10, y + max(1, n // 32), GREY)
        y += step
    return img


def encode_image(img):
    n = len(img)
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 4, 0, 0, 0, 0, 16, 0)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    xor_stride = ((n * 4 + 31) // 32) * 4
    and_stride = ((n + 31) // 32) * 4
    xor, mask = bytearray(), bytearray()
    for row in reversed(img):  # bottom-up
        line = bytearray(xor_stride)
        bits = bytearray(and_stride)
        for x, c in enumerate(row):
            index = 0 if c is CLEAR else c
            line[x // 2] |= index << (4 if x % 2 == 0 else 0)
            if c is CLEAR:
                bits[x // 8] |= 0x80 >> (x % 8)
        xor += line
        mask += bits
    return header + table + bytes(xor) + bytes(mask)


def write_ico(path, images):
    data = [encode_image(img) for img in images]
    out = struct.pack("<HHH", 0, 1, len(data))
    offset = 6 + 16 * len(data)
    for img, blob in zip(images, data):
        n = len(img)
        out += struct.pack("<BBBBHHII", n % 256, n % 256, 16, 0, 1, 4, len(blob), offset)
        offset += len(blob)
    with open(path, "wb") as f:
        f.write(out + b"".join(data))


def write_png(path, img):
    """An 8-bit RGBA PNG of the image: the palette colours, clear pixels transparent."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    n = len(img)
    raw = bytearray()
    for row in img:
        raw.append(0)  # no filter
        for c in row:
            raw += bytes(4) if c is CLEAR else bytes(PALETTE[c]) + b"\xff"
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", n, n, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def write_svg(path, img):
    """The image as rectangles of its colours: runs of a row, grown downwards while the rows
    below repeat them; one path per colour, crisp edges."""
    n = len(img)
    runs = []  # (x, y, width, height, colour)
    open_runs = {}  # (x, width, colour) -> index in runs, for the row above
    for y, row in enumerate(img):
        row_runs = {}
        x = 0
        while x < n:
            c = row[x]
            end = x
            while end < n and row[end] == c:
                end += 1
            if c is not CLEAR:
                key = (x, end - x, c)
                if key in open_runs:
                    index = open_runs[key]
                    rx, ry, rw, rh, rc = runs[index]
                    runs[index] = (rx, ry, rw, rh + 1, rc)
                else:
                    index = len(runs)
                    runs.append((x, y, end - x, 1, c))
                row_runs[key] = index
            x = end
        open_runs = row_runs
    by_colour = {}
    for x, y, w, h, c in runs:
        by_colour.setdefault(c, []).append("M%d %dh%dv%dh-%dz" % (x, y, w, h, w))
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d" '
             'shape-rendering="crispEdges">' % (n, n, n, n),
             '<title>Vellumi</title>']
    for c in sorted(by_colour):
        r, g, b = PALETTE[c]
        lines.append('<path fill="#%02x%02x%02x" d="%s"/>' % (r, g, b, "".join(by_colour[c])))
    lines.append("</svg>")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


PNG_SIZES = (16, 24, 32, 48, 64, 128, 256)

if __name__ == "__main__":
    write_ico("resources/program.ico", [program_icon(n) for n in (32, 16, 48)])
    for n in PNG_SIZES:
        write_png("resources/desktop/vellumi-%d.png" % n, program_icon(n))
    write_svg("resources/desktop/vellumi.svg", program_icon(256))
    write_ico("resources/document.ico", [document_icon(n) for n in (32, 16, 48)])
