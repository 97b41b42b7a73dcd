#!/usr/bin/env python3
"""Writes the frames of the sample game's sprite-world figure as 32-bit TGA
pictures with alpha: a small character standing in the panorama room. Frames
0-3 breathe (the body rises and sinks by a pixel), frames 4-7 raise the right
arm to wave. Usage: gen_sample_figure.py OUTPUT_FOLDER"""
import sys
from pathlib import Path

from gen_sample_sprites import tga

WIDTH = 48
HEIGHT = 96
SKIN = (240, 200, 160, 255)
SHIRT = (200, 40, 40, 255)
TROUSERS = (40, 60, 160, 255)
CLEAR = (0, 0, 0, 0)


def inside_disc(x, y, cx, cy, r):
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def on_segment(x, y, x0, y0, x1, y1, half_width):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy
    t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
    px, py = x0 + t * dx, y0 + t * dy
    return (x - px) ** 2 + (y - py) ** 2 <= half_width * half_width


def figure_frame(index):
    rise = [0, 1, 2, 1][index % 4] if index < 4 else 0
    # The right hand goes from the hip (frame 4) to above the head (frame 7).
    hands = [(38, 58), (42, 44), (42, 28), (40, 12)]
    hand = hands[index - 4] if index >= 4 else (36, 58 - rise)
    rows = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            pixel = CLEAR
            if on_segment(x, y, 18, 62, 16, 92, 3.5) or on_segment(x, y, 30, 62, 32, 92, 3.5):
                pixel = TROUSERS
            if on_segment(x, y, 24, 30 - rise, 24, 62, 8):
                pixel = SHIRT
            if on_segment(x, y, 17, 32 - rise, 10, 58 - rise, 2.5) or on_segment(x, y, 31, 32 - rise, *hand, 2.5):
                pixel = SHIRT
            if inside_disc(x, y, 24, 16 - rise, 10):
                pixel = SKIN
            row.append(pixel)
        rows.append(row)
    return rows


def main():
    out = Path(sys.argv[1]) / "Figure"
    out.mkdir(parents=True, exist_ok=True)
    for index in range(8):
        (out / ("frame%d.tga" % index)).write_bytes(tga(WIDTH, HEIGHT, figure_frame(index)))


if __name__ == "__main__":
    main()
