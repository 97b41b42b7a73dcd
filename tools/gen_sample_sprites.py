#!/usr/bin/env python3
"""Writes the frames of the sample game's sprites as 32-bit TGA pictures with
alpha: an eight-frame spinner shown on the title screen (a ring of dots whose
bright dot goes round), the arrow cursor, the cursor over a door (a door
frame with an arrow going through it), the cursor over an object that can
be taken (an open hand), the cursor over someone to talk to (a speech
bubble) and the cursor over a thing to look at closer (a magnifying glass).
Transparent pixels have alpha 0.
Usage: gen_sample_sprites.py OUTPUT_FOLDER"""
import math
import struct
import sys
from pathlib import Path

SPINNER_SIZE = 48
SPINNER_FRAMES = 8

# Rows of the arrow: '#' outline, '.' fill, ' ' transparent.
ARROW = [
    "#           ",
    "##          ",
    "#.#         ",
    "#..#        ",
    "#...#       ",
    "#....#      ",
    "#.....#     ",
    "#......#    ",
    "#.......#   ",
    "#........#  ",
    "#.....#####  ",
    "#..#..#     ",
    "#.# #..#    ",
    "##  #..#    ",
    "#    #..#   ",
    "     #..#   ",
    "      ##    ",
]

# Rows of the door cursor, in the same characters: a door frame and an arrow
# pointing through it.
DOOR = [
    "################",
    "#..............#",
    "#.############.#",
    "#.#          #.#",
    "#.#          #.#",
    "#.#          #.#",
    "#.#     #    #.#",
    "#.#     ##   #.#",
    "#.#     #.#  #.#",
    "#.#######..# #.#",
    "#.#.........##.#",
    "#.#.........##.#",
    "#.#######..# #.#",
    "#.#     #.#  #.#",
    "#.#     ##   #.#",
    "#.#     #    #.#",
    "#.#          #.#",
    "#.#          #.#",
    "#.#          #.#",
    "#.#          #.#",
    "###          ###",
]

# Rows of the cursor over an object that can be taken, in the same
# characters: an open hand.
HAND = [
    "     ##  ##     ",
    "    #..##..##   ",
    "    #..#..#..#  ",
    "    #..#..#..#  ",
    " ## #..#..#..## ",
    "#..##..#..#..#.#",
    "#..##..#..#..#.#",
    "#..##..#..#..#.#",
    " #..#..........#",
    " #.............#",
    "  #............#",
    "  #...........# ",
    "   #..........# ",
    "   #.........#  ",
    "    #........#  ",
    "    ##########  ",
]

# Rows of the cursor over someone to talk to, in the same characters: a
# speech bubble with two lines of words in it.
TALK = [
    "  ############  ",
    " #............# ",
    "#..............#",
    "#..##.###.##...#",
    "#..............#",
    "#..###.##.###..#",
    "#..............#",
    " #............# ",
    "  ####...#####  ",
    "     #..#       ",
    "     #.#        ",
    "     ##         ",
]

# Rows of the cursor over a thing to look at closer, in the same
# characters: a magnifying glass.
LOOK = [
    "   #####        ",
    "  #.....#       ",
    " #..###..#      ",
    "#..#   #..#     ",
    "#.#     #.#     ",
    "#.#     #.#     ",
    "#.#     #.#     ",
    "#..#   #..#     ",
    " #..###..##     ",
    "  #.....#..#    ",
    "   ######...#   ",
    "        #....#  ",
    "         #....# ",
    "          #...# ",
    "           ###  ",
]


def tga(width, height, pixels):
    """pixels: rows top to bottom of (r, g, b, a)."""
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32, 0x28)
    body = bytearray()
    for row in pixels:
        for r, g, b, a in row:
            body += bytes((b, g, r, a))
    return header + bytes(body)


def spinner_frame(index):
    size = SPINNER_SIZE
    centre = (size - 1) / 2.0
    dots = []
    for dot in range(SPINNER_FRAMES):
        angle = 2 * math.pi * dot / SPINNER_FRAMES
        dots.append((centre + 17 * math.cos(angle), centre + 17 * math.sin(angle), dot))
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            pixel = (0, 0, 0, 0)
            for dx, dy, dot in dots:
                if (x - dx) ** 2 + (y - dy) ** 2 <= 4.5 ** 2:
                    age = (index - dot) % SPINNER_FRAMES
                    level = 255 - age * 28
                    pixel = (level, level // 2 + 64, 32, 255)
            row.append(pixel)
        rows.append(row)
    return rows


def outlined_frame(lines):
    width = max(len(line) for line in lines)
    colours = {"#": (0, 0, 0, 255), ".": (255, 255, 255, 255), " ": (0, 0, 0, 0)}
    return width, [[colours[c] for c in line.ljust(width)] for line in lines]


def main():
    out = Path(sys.argv[1])
    (out / "Spinner").mkdir(parents=True, exist_ok=True)
    for folder in ("Arrow", "Door", "Hand", "Talk", "Look"):
        (out / folder).mkdir(parents=True, exist_ok=True)
    for index in range(SPINNER_FRAMES):
        (out / "Spinner" / ("frame%d.tga" % index)).write_bytes(
            tga(SPINNER_SIZE, SPINNER_SIZE, spinner_frame(index)))
    for folder, lines in (("Arrow", ARROW), ("Door", DOOR), ("Hand", HAND), ("Talk", TALK), ("Look", LOOK)):
        width, rows = outlined_frame(lines)
        (out / folder / "frame0.tga").write_bytes(tga(width, len(rows), rows))


if __name__ == "__main__":
    main()
