#!/usr/bin/env python3
"""Packs the icon maker's square PNGs into one Windows icon file.

    scripts/windows_icon.py OUT.ico 16x16.png 32x32.png 48x48.png 256x256.png

Each picture goes in as a device-independent bitmap, the form every Windows
reads at every size: 32-bit rows, bottom row first, each pixel opaque, and an
AND mask of zeros after them. (A PNG inside the icon is smaller, but Wine 8
reads an RGB one with its red and blue swapped.) The pictures are the icon
maker's: 8-bit RGB, not interlaced. Exit code 1, with one line on standard
error, if a file is not such a square PNG of 1 to 256 pixels a side or cannot
be read or written.
"""
import pathlib
import struct
import sys
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
ICON_DIRECTORY = struct.Struct("<HHH")
ICON_ENTRY = struct.Struct("<BBBBHHII")
BITMAP_HEADER = struct.Struct("<IiiHHIIiiII")


def fail(message):
    print(f"windows_icon.py: {message}", file=sys.stderr)
    sys.exit(1)


def paeth(left, up, up_left):
    estimate = left + up - up_left
    distances = abs(estimate - left), abs(estimate - up), abs(estimate - up_left)
    return (left, up, up_left)[distances.index(min(distances))]


def rgb_rows(path, data):
    """The picture's side and its rows of RGB bytes, top row first."""
    if data[:8] != PNG_SIGNATURE:
        fail(f"{path} is not a PNG")
    chunks, offset = {}, 8
    while offset + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[offset:offset + 8])
        chunks.setdefault(kind, b"")
        chunks[kind] += data[offset + 8:offset + 8 + length]
        offset += 12 + length
    header = chunks.get(b"IHDR", b"")
    if len(header) != 13:
        fail(f"{path} has no PNG header")
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", header)
    if (depth, colour, interlace) != (8, 2, 0):
        fail(f"{path} is not an 8-bit RGB PNG without interlacing")
    if width != height or not 1 <= width <= 256:
        fail(f"{path} is {width} x {height}, not a square of 1 to 256 pixels")
    try:
        raw = zlib.decompress(chunks.get(b"IDAT", b""))
    except zlib.error:
        fail(f"{path} has damaged pixels")
    stride = width * 3
    if len(raw) != height * (stride + 1):
        fail(f"{path} has damaged pixels")
    rows, previous = [], bytes(stride)
    for y in range(height):
        kind, row = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = row[x - 3] if x >= 3 else 0
            up_left = previous[x - 3] if x >= 3 else 0
            predictor = (0, left, previous[x], (left + previous[x]) // 2,
                         paeth(left, previous[x], up_left))[kind] if kind <= 4 else None
            if predictor is None:
                fail(f"{path} has a row filter {kind}")
            row[x] = (row[x] + predictor) & 0xFF
        rows.append(bytes(row))
        previous = row
    return width, rows


def bitmap(side, rows):
    """The icon's image: header, BGRA rows bottom first, then the AND mask."""
    header = BITMAP_HEADER.pack(BITMAP_HEADER.size, side, side * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(rows):
        for x in range(0, len(row), 3):
            pixels += bytes((row[x + 2], row[x + 1], row[x], 0xFF))
    mask_row_bytes = (side + 31) // 32 * 4
    return header + bytes(pixels) + bytes(mask_row_bytes * side)


def main():
    if len(sys.argv) < 3:
        fail("usage: windows_icon.py OUT.ico PNG...")
    out, paths = pathlib.Path(sys.argv[1]), sys.argv[2:]
    images = []
    for path in paths:
        try:
            side, rows = rgb_rows(path, pathlib.Path(path).read_bytes())
        except OSError as error:
            fail(f"cannot read {path}: {error.strerror}")
        images.append((side, bitmap(side, rows)))
    entries = b""
    offset = ICON_DIRECTORY.size + ICON_ENTRY.size * len(images)
    for side, image in images:
        entries += ICON_ENTRY.pack(side % 256, side % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    try:
        out.write_bytes(ICON_DIRECTORY.pack(0, 1, len(images)) + entries +
                        b"".join(image for _, image in images))
    except OSError as error:
        fail(f"cannot write {out}: {error.strerror}")


main()
