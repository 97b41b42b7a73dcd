#!/usr/bin/env python3
"""Writes the frames of the sample game's menu controls as RGBA PNG pictures:
the volume slider's knob and the bar it slides along, the list box's background for each screen width
the game offers and its scroll bar's up button, down button and knob (three
frames each: normal, under the cursor, pressed), and the background of the
game menu's lists of saves for each screen width. Usage: gen_sample_controls.py OUTPUT_FOLDER"""
import struct
import sys
import zlib
from pathlib import Path


def png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a)."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9))
                     + chunk(b"IEND", b""))


def write_frames(out, sprites):
    """Each sprite's frames as out/NAME_FRAME.png; sprites: (name, [(width, height, pixel)])."""
    out.mkdir(parents=True, exist_ok=True)
    for name, frames in sprites:
        for index, (width, height, pixel) in enumerate(frames):
            png(out / f"{name}_{index}.png", width, height, pixel)


def framed(width, height, fill, edge):
    def pixel(x, y):
        border = x in (0, width - 1) or y in (0, height - 1)
        return edge if border else fill
    return pixel


def arrow(size, fill, edge, up):
    """A square button with a triangle pointing up or down."""
    def pixel(x, y):
        if x in (0, size - 1) or y in (0, size - 1):
            return edge
        row = y - 4 if up else size - 5 - y
        inside = 0 <= row < size - 8 and abs(x - (size - 1) / 2) <= row / 2 + 0.5
        return (255, 255, 255, 255) if inside else fill
    return pixel


STATES = [(60, 70, 110, 255), (90, 110, 170, 255), (40, 50, 80, 255)]
EDGE = (220, 220, 240, 255)
# Half-way between the list's black lines and its white selected line, so
# that both read well on it.
LIST_FILL = (120, 132, 156, 255)
# The list's scroll bar lies between 0.158 and 0.742 of the screen's height
# (with its down button below) whatever the screen's size, while the
# background keeps its pixel size: each screen has a background 0.65 of its
# height, as the list is at 0.125.
LIST_HEIGHTS = {640: 312, 800: 390, 1024: 499, 1280: 666}
# The menu's lists of saves start their lines 0.107 of the screen's width in
# from their left edge: a background 0.3 of the screen wide and 0.3 high
# leaves room for a date on every screen.
SAVE_LIST_SIZES = {640: (192, 144), 800: (240, 180), 1024: (307, 230), 1280: (384, 288)}


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    png(out / "Knob.png", 24, 16, framed(24, 16, (200, 170, 60, 255), EDGE))
    # The knob's centre travels 195 pixels; the bar reaches 4 past either end.
    png(out / "VolumeBar.png", 203, 6, framed(203, 6, (20, 24, 36, 255), (150, 150, 170, 255)))
    for width, height in LIST_HEIGHTS.items():
        png(out / f"ListBack{width}.png", 192, height, framed(192, height, LIST_FILL, (90, 90, 90, 255)))
    for width, (w, h) in SAVE_LIST_SIZES.items():
        png(out / f"SaveList{width}.png", w, h, framed(w, h, LIST_FILL, (90, 90, 90, 255)))
    for state, fill in enumerate(STATES):
        png(out / f"ButtonUp{state}.png", 16, 16, arrow(16, fill, EDGE, True))
        png(out / f"ButtonDown{state}.png", 16, 16, arrow(16, fill, EDGE, False))
        png(out / f"Slider{state}.png", 16, 32, framed(16, 32, fill, EDGE))


if __name__ == "__main__":
    main()
