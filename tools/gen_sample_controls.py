#!/usr/bin/env python3
"""Writes the frames of the sample game's menu controls as RGBA PNG pictures:
the volume slider's knob and track and the menu's volume bar, the list box's background for each screen width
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
# The menu's lists of saves draw their lines near-black and the chosen one
# red: both read on a pale paper.
SAVE_LIST_FILL = (246, 240, 226, 255)
# The list's scroll bar lies between 0.158 and 0.742 of the screen's height
# (with its down button below) whatever the screen's size, while the
# background keeps its pixel size: each screen has a background 0.65 of its
# height, as the list is at 0.125.
LIST_HEIGHTS = {640: 312, 800: 390, 1024: 499, 1280: 666}
# The menu's lists of saves draw their lines from 0.107 of the screen's
# width and 0.091 of its height in from their top-left corner, and their
# scroll bar stands 0.325 of the width right of it, from 0.054 to 0.615 of
# the height down: the frame runs from a little left of the lines to the
# bar, and as high as the bar, over a clear rest.
SCREEN_HEIGHTS = {640: 480, 800: 600, 1024: 768, 1280: 1024}
SAVE_FRAME = (0.095, 0.054, 0.325, 0.615)
# The menu's volume bar, under the whole run of its knob's middle, the
# knob's height.
VOLUME_BAR = (216, 16)


def save_list(width, height):
    """(picture width, picture height, pixel) of the save list's frame."""
    left, top, right, bottom = (round(f * size) for f, size in zip(SAVE_FRAME, (width, height, width, height)))
    inside = framed(right - left, bottom - top, SAVE_LIST_FILL, (90, 90, 90, 255))

    def pixel(x, y):
        return inside(x - left, y - top) if x >= left and y >= top else (0, 0, 0, 0)
    return right, bottom, pixel


# The pause page's volume slider: its knob's top runs 100 pixels down; the
# track lies under the whole knob's run.
SLIDER_TRACK = (6, 116)


def volume_bar(width, height):
    """A groove across the middle, rounded at its ends, clear above and below."""
    def pixel(x, y):
        if abs(y - (height - 1) / 2) > 3 or min(x, width - 1 - x) < 2:
            return (0, 0, 0, 0)
        edge = abs(y - (height - 1) / 2) > 2 or min(x, width - 1 - x) < 3
        return EDGE if edge else (40, 40, 60, 255)
    return pixel


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    png(out / "Knob.png", 24, 16, framed(24, 16, (200, 170, 60, 255), EDGE))
    for width, height in LIST_HEIGHTS.items():
        png(out / f"ListBack{width}.png", 192, height, framed(192, height, LIST_FILL, (90, 90, 90, 255)))
    for width, height in SCREEN_HEIGHTS.items():
        png(out / f"SaveList{width}.png", *save_list(width, height))
    png(out / "VolumeBar.png", *VOLUME_BAR, volume_bar(*VOLUME_BAR))
    png(out / "SliderTrack.png", *SLIDER_TRACK, framed(*SLIDER_TRACK, (40, 40, 60, 255), EDGE))
    for state, fill in enumerate(STATES):
        png(out / f"ButtonUp{state}.png", 16, 16, arrow(16, fill, EDGE, True))
        png(out / f"ButtonDown{state}.png", 16, 16, arrow(16, fill, EDGE, False))
        png(out / f"Slider{state}.png", 16, 32, framed(16, 32, fill, EDGE))


if __name__ == "__main__":
    main()
