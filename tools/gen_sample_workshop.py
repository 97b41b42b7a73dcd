#!/usr/bin/env python3
"""Writes the sample game's workshop pictures as RGBA PNG files: the frames
NAME_FRAME.png of its sprites (the objects that combine, each a coloured tile
with its name in English written on it in three looks: plain, dimmed and lit; the
question mark of unknown slots, the plus and equals signs, the portrait, the
buttons, the encyclopedia key, the unmount key, the shutter, the eight page
tabs lit and dark, the carrying cursor) and the background Atelier.png of
the 1024 x 768 layout with the grid, the hand, the companion's slot and the
combination row drawn where the screen puts them.
Usage: gen_sample_workshop.py OUTPUT_FOLDER"""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from gen_sample_controls import arrow, png, write_frames  # noqa: E402  (the sample's PNG writer and arrow buttons)

CLEAR = (0, 0, 0, 0)
INK = (255, 255, 255, 255)
OBJECT = 52

# A 5 x 7 font of the capital letters, seven rows of five cells each.
FONT = {
    "A": "01110100011000111111100011000110001", "B": "11110100011000111110100011000111110",
    "C": "01110100011000010000100001000101110", "D": "11110100011000110001100011000111110",
    "E": "11111100001000011110100001000011111", "F": "11111100001000011110100001000010000",
    "G": "01110100011000010111100011000101111", "H": "10001100011000111111100011000110001",
    "I": "01110001000010000100001000010001110", "J": "00111000100001000010000101001001100",
    "K": "10001100101010011000101001001010001", "L": "10000100001000010000100001000011111",
    "M": "10001110111010110101100011000110001", "N": "10001110011010110011100011000110001",
    "O": "01110100011000110001100011000101110", "P": "11110100011000111110100001000010000",
    "Q": "01110100011000110001101011001001101", "R": "11110100011000111110101001001010001",
    "S": "01111100001000001110000010000111110", "T": "11111001000010000100001000010000100",
    "U": "10001100011000110001100011000101110", "V": "10001100011000110001100010101000100",
    "W": "10001100011000110101101011010101010", "X": "10001100010101000100010101000110001",
    "Y": "10001100010101000100001000010000100", "Z": "11111000010001000100010001000011111",
    "+": "00000001000010011111001000010000000", "=": "00000000001111100000111110000000000",
    "?": "01110100010000100010001000000000100",
}

# The objects of the sample's workshop: their tiles' colours and the words
# written on them, in the language of the game's texts (each word at most
# eight letters, the width of a tile).
OBJECTS = {
    "CagePercee": ((150, 110, 60), ["CAGE", "WITH", "HOLE"]), "Osier": ((170, 150, 70), ["WICKER"]),
    "CageReparee": ((90, 140, 70), ["MENDED", "CAGE"]), "NoixDeCoco": ((120, 80, 50), ["COCONUT"]),
    "Couteau": ((110, 120, 140), ["KNIFE"]), "NoixDeCocoEpluchee": ((200, 170, 120), ["PEELED", "COCONUT"]),
    "FibresDeCoco": ((160, 120, 80), ["COCONUT", "FIBRES"]),
}


def text_cells(lines, width, height, scale=1, font=FONT):
    """The set of (x, y) pixels the lines cover in the font, centred in width x height."""
    cells = set()
    line_height = 8 * scale
    top = (height - line_height * len(lines) + scale) // 2
    for index, line in enumerate(lines):
        left = (width - 6 * scale * len(line) + scale) // 2
        for position, letter in enumerate(line):
            rows = font.get(letter, font["?"])
            for cell, bit in enumerate(rows):
                if bit != "1":
                    continue
                for dy in range(scale):
                    for dx in range(scale):
                        cells.add((left + position * 6 * scale + (cell % 5) * scale + dx,
                                   top + index * line_height + (cell // 5) * scale + dy))
    return cells


def tile(width, height, fill, edge, lines, scale=1):
    cells = text_cells(lines, width, height, scale)

    def pixel(x, y):
        corner = min(x, width - 1 - x) + min(y, height - 1 - y) < 3
        if corner:
            return CLEAR
        if x in (0, width - 1) or y in (0, height - 1):
            return edge
        return INK if (x, y) in cells else fill
    return pixel


def shade(colour, factor):
    return tuple(min(255, int(c * factor)) for c in colour) + (255,)


def object_frames(colour, lines):
    looks = [(shade(colour, 1.0), (240, 230, 200, 255)), (shade(colour, 0.55), (120, 120, 120, 255)),
             (shade(colour, 1.35), (255, 255, 160, 255))]
    return [(OBJECT, OBJECT, tile(OBJECT, OBJECT, fill, edge, lines)) for fill, edge in looks]


def button(width, height, label):
    looks = [(70, 60, 40), (100, 86, 56), (60, 60, 60), (50, 42, 28)]
    return [(width, height, tile(width, height, colour + (255,), (220, 200, 150, 255), [label] if label else []))
            for colour in looks]


def shutter(frame, count, width=400, height=10):
    """A bar over the row that slides aside as the row opens."""
    covered = width * (count - 1 - frame) // (count - 1)

    def pixel(x, y):
        return (90, 70, 45, 255) if x < covered else CLEAR
    return pixel


def sprites():
    """(name, [(width, height, pixel)]) of every sprite."""
    sign = (60, 60, 80, 255)
    list_ = [
        ("I_interrogation", [(OBJECT, OBJECT, tile(OBJECT, OBJECT, (70, 70, 90, 255), (160, 160, 200, 255), ["?"], 3))]),
        ("formula", [(18, 18, tile(18, 18, sign, sign, ["+"])), (18, 18, tile(18, 18, sign, sign, ["="]))]),
        ("A_Orla", [(76, 110, tile(76, 110, (90, 60, 70, 255), (220, 180, 190, 255), ["ORLA"], 2))]),
        ("a_menu", button(64, 26, "")), ("a_pda", button(64, 26, "")), ("A_Objectif", button(64, 26, "")),
        ("A_Auto", button(72, 14, "")),
        ("A_encyclo", [(36, 36, tile(36, 36, (40, 60, 90, 255), (150, 180, 220, 255), ["E"], 2)),
                       (36, 36, tile(36, 36, (200, 160, 40, 255), (255, 240, 160, 255), ["E"], 2))]),
        ("A_Clef", [(42, 48, tile(42, 48, (80, 70, 60, 255), (200, 190, 170, 255), ["UN", "DO"])),
                    (42, 48, tile(42, 48, (140, 120, 60, 255), (255, 240, 170, 255), ["UN", "DO"]))]),
        ("A_Bouton_combinaison_up", [(20, 20, arrow(20, colour + (255,), (220, 200, 150, 255), True))
                                     for colour in [(70, 60, 40), (100, 86, 56), (60, 60, 60), (50, 42, 28)]]),
        ("A_Bouton_combinaison_down", [(20, 20, arrow(20, colour + (255,), (220, 200, 150, 255), False))
                                       for colour in [(70, 60, 40), (100, 86, 56), (60, 60, 60), (50, 42, 28)]]),
        ("A_Volet", [(400, 10, shutter(frame, 6)) for frame in range(6)]),
        ("c_atelier", [(12, 12, lambda x, y: INK if x + y < 12 and (x < 2 or y < 2 or x == y) else CLEAR)]),
    ]
    for tab in range(8):
        list_.append((f"A_Onglet{tab + 1:02d}_highlight",
                      [(44, 18, tile(44, 18, (190, 150, 80, 255), (255, 230, 160, 255), []))]))
        list_.append((f"A_Onglet{tab + 1:02d}_grise",
                      [(44, 16, tile(44, 16, (90, 80, 70, 255), (150, 140, 120, 255), []))]))
    for name, (colour, lines) in OBJECTS.items():
        list_.append((f"O_{name}", object_frames(colour, lines)))
    return list_


def background(width=1024, height=768):
    """The workshop's bench: the grid, the hand, the companion's place and the row."""
    wood, slot, edge, letters = (58, 44, 30, 255), (38, 30, 22, 255), (120, 96, 60, 255), (200, 170, 110, 255)
    boxes = [(204 + 92 * column, 55 + 92 * row, 78, 78) for column in range(7) for row in range(4)]
    boxes += [(221 + 106 * index, int(631 / 1024 * 768), 78, 78) for index in range(6)]
    boxes += [(901, 316, 78, 78), (int(0.86875 * 1024), int(0.083333336 * 768), 78, 78)]
    picture = [[wood] * width for _ in range(height)]
    for left, top, w, h in boxes:
        for y in range(top, top + h):
            for x in range(left, left + w):
                border = x in (left, left + w - 1) or y in (top, top + h - 1)
                picture[y][x] = edge if border else slot
    for x, y in text_cells(["WORKSHOP"], 180, 24, 2):
        picture[420 + y][20 + x] = letters
    return lambda x, y: picture[y][x]


def main():
    out = Path(sys.argv[1])
    write_frames(out, sprites())
    png(out / "Atelier.png", 1024, 768, background())


if __name__ == "__main__":
    main()
