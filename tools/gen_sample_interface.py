#!/usr/bin/env python3
"""Writes the frames of the sample game's in-game interface as RGBA PNG
pictures, NAME_FRAME.png: the bonus counter's background and its three digit
sprites (frames 0 to 9), the held and taken objects' frames and particles,
the gauges, the score panel, the text background, the back-to-game button
(eight frames, the last three its flash), the text scroll buttons, the
objects that can be picked up (a key and a cup) and the study's keeper.
Usage: gen_sample_interface.py OUTPUT_FOLDER"""
import math
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from gen_sample_controls import arrow, write_frames  # noqa: E402  (the sample's frame writer and arrow buttons)

CLEAR = (0, 0, 0, 0)

# A 3x5 font of the ten digits, one string of 15 cells per digit.
DIGITS = ["111101101101111", "010110010010111", "111001111100111", "111001111001111", "101101111001001",
          "111100111001111", "111100111101111", "111001001001001", "111101111101111", "111101111001111"]


def framed(width, height, fill, edge, thickness=1):
    def pixel(x, y):
        border = min(x, y, width - 1 - x, height - 1 - y) < thickness
        return edge if border else fill
    return pixel


def digit(value, width, height, ink, paper):
    """The digit drawn in the 3x5 font, scaled to fill the frame inside a margin."""
    cell = min((width - 4) // 3, (height - 4) // 5)
    left, top = (width - 3 * cell) // 2, (height - 5 * cell) // 2

    def pixel(x, y):
        cx, cy = (x - left) // cell, (y - top) // cell
        if 0 <= cx < 3 and 0 <= cy < 5 and x >= left and y >= top and DIGITS[value][cy * 3 + cx] == "1":
            return ink
        return paper
    return pixel


def disc(size, colour, radius):
    centre = (size - 1) / 2

    def pixel(x, y):
        return colour if math.hypot(x - centre, y - centre) <= radius else CLEAR
    return pixel


def back_button(size, fill, edge):
    """The back-to-game button: a white arrow pointing left, back out of the
    screen, on a framed square."""
    mid = (size - 1) / 2

    def pixel(x, y):
        if min(x, y, size - 1 - x, size - 1 - y) < 2:
            return edge
        head = x - 10  # the arrow's head: a triangle from x = 10 to 24
        if 0 <= head <= 14 and abs(y - mid) <= head * 0.9:
            return (255, 255, 255, 255)
        if 24 <= x <= size - 10 and abs(y - mid) <= 3.5:
            return (255, 255, 255, 255)
        return fill
    return pixel


def key(width, height):
    """A golden key lying left to right: a ring, a shaft and two teeth."""
    gold, dark = (230, 190, 60, 255), (120, 90, 20, 255)

    def pixel(x, y):
        ring = math.hypot(x - 10, y - height / 2)
        if 5 <= ring <= 9:
            return gold if ring < 8 else dark
        if 18 <= x < width - 2 and abs(y - height / 2) <= 2:
            return gold
        if (x in range(width - 10, width - 7) or x in range(width - 5, width - 2)) and height / 2 < y < height / 2 + 8:
            return gold
        return CLEAR
    return pixel


def cup(width, height):
    """A white cup with a handle and a blue band."""
    def pixel(x, y):
        if 4 <= x < width - 10 and 6 <= y < height - 2:
            return (40, 80, 200, 255) if 12 <= y < 16 else (245, 245, 240, 255)
        if abs(math.hypot(x - (width - 10), y - height / 2) - 6) < 1.5 and x >= width - 10:
            return (245, 245, 240, 255)
        return CLEAR
    return pixel


def keeper(width, height):
    """The study's keeper: a head, a green coat and dark legs."""
    def pixel(x, y):
        cx = width / 2
        if math.hypot(x - cx, y - 22) <= 16:
            return (235, 200, 170, 255)
        if 40 <= y < height - 50 and abs(x - cx) <= 22 + (y - 40) // 8:
            return (40, 120, 70, 255)
        if y >= height - 50 and 6 <= abs(x - cx) <= 18:
            return (50, 40, 40, 255)
        return CLEAR
    return pixel


def sprites():
    """(name, [pixel functions with their sizes]) of every sprite."""
    paper, ink = (20, 20, 30, 255), (250, 220, 90, 255)
    edge = (220, 220, 240, 255)
    digit_frames = [(19, 29, digit(v, 19, 29, ink, paper)) for v in range(10)]
    flash = [(48, 48, back_button(48, (60 + 20 * i, 40, 40, 255), edge)) for i in range(8)]
    button = (60, 70, 110, 255)
    return [
        ("A_fond_compteur", [(106, 45, framed(106, 45, (40, 40, 60, 230), edge, 2))]),
        ("A_compteur_centaine", digit_frames),
        ("A_compteur_dixaine", digit_frames),
        ("A_compteur_unite", digit_frames),
        ("A_Cadre_objet_tenu", [(64, 64, framed(64, 64, (0, 0, 0, 96), (250, 220, 90, 255), 3))]),
        ("A_prise_objet", [(64, 64, framed(64, 64, (0, 0, 0, 96), (120, 220, 120, 255), 3))]),
        ("I_Part", [(32, 32, disc(32, (255, 255, 200, 255), 3 + 3 * i)) for i in range(4)]),
        ("I_Jauge_zib", [(40, 140, framed(40, 140, CLEAR, edge, 2))]),
        ("I_Jauge_Orla", [(40, 140, framed(40, 140, CLEAR, (240, 120, 120, 255), 2))]),
        ("i_Jauge_etat", [(24, 120, framed(24, 120, (200, 60, 60, 255), (200, 60, 60, 255)))]),
        ("i_jauge_singe", [(620, 20, framed(620, 20, CLEAR, edge, 2))]),
        ("i_jauge_singe_int", [(600, 12, framed(600, 12, (60, 160, 220, 255), (60, 160, 220, 255)))]),
        ("A_popupquizz", [(250, 70, framed(250, 70, (30, 30, 50, 230), edge, 2))]),
        ("P_zonetexte", [(860, 176, framed(860, 176, (0, 0, 0, 80), edge))]),
        ("A_quitter", flash),
        ("A_Bouton_texte_page_up", [(31, 31, arrow(31, button, edge, True))]),
        ("A_Bouton_texte_up", [(31, 31, arrow(31, button, edge, True))]),
        ("A_Bouton_texte_down", [(31, 31, arrow(31, button, edge, False))]),
        ("A_Bouton_texte_page_down", [(31, 31, arrow(31, button, edge, False))]),
        ("O_Key", [(42, 21, key(42, 21))]),
        ("O_Cup", [(38, 31, cup(38, 31))]),
        ("Keeper", [(80, 200, keeper(80, 200))]),
    ]


def main():
    out = Path(sys.argv[1])
    write_frames(out, sprites())


if __name__ == "__main__":
    main()
