#!/usr/bin/env python3
"""Writes the sample game's title-screen and message-box pictures as PNG:
the title background (made into a JPEG by mkjpeg in the data build), the
message box's frame and the four frames (normal, hovered, disabled, pressed)
of its two button pictures, which sprtool turns into sprites. Usage:
gen_sample_pictures.py DATA_FOLDER (the repository's data/)."""
import math
import struct
import sys
import zlib
from pathlib import Path

TITLE_SIZE = (640, 480)
POPUP_SIZE = (360, 180)
BUTTON_SIZE = (110, 32)
# Normal, hovered, disabled, pressed: the order the button's frames follow.
BUTTON_FILLS = {
    "G": [(214, 196, 150), (238, 220, 172), (160, 160, 160), (182, 162, 120)],
    "D": [(196, 206, 160), (220, 232, 184), (160, 160, 160), (162, 174, 128)],
}


def png(width, height, pixel):
    """pixel(x, y) -> (r, g, b, a)."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows += bytes(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) +
            chunk(b"IEND", b""))


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def title_pixel(x, y):
    width, height = TITLE_SIZE
    sky = mix((18, 28, 70), (96, 44, 92), y / (height - 1))
    if math.hypot(x - 500, y - 110) < 42:
        sky = (232, 222, 184)
    ridge = height * 0.78 + 26 * math.sin(x / 53.0) + 12 * math.sin(x / 17.0 + 1.3)
    if y > ridge:
        sky = (16, 22, 38)
    return sky + (255,)


def framed(size, fill, border, thickness):
    width, height = size

    def pixel(x, y):
        edge = min(x, y, width - 1 - x, height - 1 - y)
        return (border if edge < thickness else fill) + (255,)

    return pixel


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    data = Path(sys.argv[1])
    (data / "Pic").mkdir(parents=True, exist_ok=True)
    (data / "Pic" / "Title.png").write_bytes(png(*TITLE_SIZE, title_pixel))
    popup = data / "Spr" / "Popup"
    popup.mkdir(parents=True, exist_ok=True)
    (popup / "frame.png").write_bytes(png(*POPUP_SIZE, framed(POPUP_SIZE, (240, 232, 210), (120, 96, 70), 4)))
    for side, fills in BUTTON_FILLS.items():
        for index, fill in enumerate(fills):
            picture = png(*BUTTON_SIZE, framed(BUTTON_SIZE, fill, (90, 70, 50), 2))
            (popup / f"button{side}{index}.png").write_bytes(picture)


if __name__ == "__main__":
    main()
