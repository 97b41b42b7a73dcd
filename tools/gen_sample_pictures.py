#!/usr/bin/env python3
"""Writes the sample game's title-screen and message-box pictures as PNG:
the title background (made into a JPEG by mkjpeg in the data build), the
message box's frame, the four frames (normal, hovered, disabled, pressed)
of its two button pictures, each with a clear margin around it, and those of
the title's button, the first of them without the margin; sprtool turns
them into sprites. Usage:
gen_sample_pictures.py DATA_FOLDER (the repository's data/)."""
import math
import struct
import sys
import zlib
from pathlib import Path

TITLE_SIZE = (640, 480)
POPUP_SIZE = (360, 180)
BUTTON_SIZE = (110, 32)
# The message box puts its buttons in its corners and takes the box's and the
# buttons' sizes in 800x600 pixels whatever the screen's size: this margin
# keeps the drawn button inside the box's frame from 640x480 to 1024x768.
BOX_BUTTON_SIZE = (216, 80)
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


def with_margin(size, inner_size, inner):
    left = (size[0] - inner_size[0]) // 2
    top = (size[1] - inner_size[1]) // 2

    def pixel(x, y):
        inside = left <= x < left + inner_size[0] and top <= y < top + inner_size[1]
        return inner(x - left, y - top) if inside else (0, 0, 0, 0)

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
            button = framed(BUTTON_SIZE, fill, (90, 70, 50), 2)
            if side == "G":
                (popup / f"button{side}{index}.png").write_bytes(png(*BUTTON_SIZE, button))
            in_box = with_margin(BOX_BUTTON_SIZE, BUTTON_SIZE, button)
            (popup / f"boxbutton{side}{index}.png").write_bytes(png(*BOX_BUTTON_SIZE, in_box))


if __name__ == "__main__":
    main()
