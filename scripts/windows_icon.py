#!/usr/bin/env python3
"""Packs the icon maker's square PNGs into one Windows icon file.

    scripts/windows_icon.py OUT.ico 16x16.png 32x32.png 48x48.png 256x256.png

Each picture goes in as it is, a PNG inside the icon, which Windows reads
from Vista on; the directory names each one's size, read from its own header.
Exit code 1, with one line on standard error, if a file is not a square PNG
of 1 to 256 pixels a side or cannot be read or written.
"""
import pathlib
import struct
import sys

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
ICON_DIRECTORY = struct.Struct("<HHH")
ICON_ENTRY = struct.Struct("<BBBBHHII")


def fail(message):
    print(f"windows_icon.py: {message}", file=sys.stderr)
    sys.exit(1)


def side_of(path, data):
    # The signature, then the IHDR chunk: length, type, width, height.
    if data[:8] != PNG_SIGNATURE or data[12:16] != b"IHDR":
        fail(f"{path} is not a PNG")
    width, height = struct.unpack(">II", data[16:24])
    if width != height or not 1 <= width <= 256:
        fail(f"{path} is {width} x {height}, not a square of 1 to 256 pixels")
    return width


def main():
    if len(sys.argv) < 3:
        fail("usage: windows_icon.py OUT.ico PNG...")
    out, paths = pathlib.Path(sys.argv[1]), sys.argv[2:]
    try:
        pictures = [pathlib.Path(path).read_bytes() for path in paths]
    except OSError as error:
        fail(f"cannot read {error.filename}: {error.strerror}")
    entries = b""
    offset = ICON_DIRECTORY.size + ICON_ENTRY.size * len(pictures)
    for path, data in zip(paths, pictures):
        side = side_of(path, data) % 256  # 0 stands for 256
        entries += ICON_ENTRY.pack(side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    try:
        out.write_bytes(ICON_DIRECTORY.pack(0, 1, len(pictures)) + entries + b"".join(pictures))
    except OSError as error:
        fail(f"cannot write {out}: {error.strerror}")


main()
