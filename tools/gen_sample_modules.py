#!/usr/bin/env python3
"""Writes the frames of the sample game's study and its two modules as RGBA
PNG pictures, each sprite in a folder of its own with a frames.txt that
lists its frames in order as "X Y FILE" (the frame's export offset, where
the engine draws it on a 640x480 layout):
- Taquin: the 25 tiles of a picture cut 5 x 5 (79 pixels each), the turn
  button with its four marks, the lamp off and on;
- Keypad: ten keys of four looks each (hit shape, normal, locked, pressed),
  the clue and entered digits (pending and lit looks, the empty position),
  four lamps off and on, the glass over the keys;
- Study: the picture panel on the wall, scrambled and solved, and the lock
  beside the vault door, shut (red) and open (green);
- Comic: a strip of three panels for each screen size, centred on it, the
  first with a backdrop over the whole screen (the comics player draws
  every panel from the screen's corner);
- Dining: the door back into the hall;
- Menu: the menu's button, centred on its position: normal, hovered,
  disabled, then thirteen frames of its opening that widen it from its
  middle.
Usage: gen_sample_modules.py OUTPUT_FOLDER"""
import math
import sys
from pathlib import Path

from gen_sample_controls import png

TILE = 79
BOARD_X, BOARD_Y = 120, 40
BUTTON = 26
KEY = 52
KEYS_X, KEYS_Y, KEY_PITCH = 360, 120, 60
DIGITS_X, CLUE_Y, ENTERED_Y, LAMPS_Y = 80, 120, 200, 280

# Digits 0 to 9 on a 3 x 5 grid, one string of rows each.
GLYPHS = ["111101101101111", "010110010010111", "111001111100111", "111001111001111", "101101111001001",
          "111100111001111", "111100111101111", "111001001001001", "111101111101111", "111101111001111"]
DASH = "000000111000000"

CLEAR = (0, 0, 0, 0)


def glyph_pixel(rows, scale, x, y):
    column, row = x // scale, y // scale
    return 0 <= column < 3 and 0 <= row < 5 and rows[row * 3 + column] == "1"


def wheel(x, y):
    """The Taquin's picture: colour bands turning around the board's centre."""
    dx, dy = x - 197.5, y - 197.5
    angle = math.atan2(dy, dx)
    radius = math.hypot(dx, dy) / 280
    return tuple(int(127 + 120 * math.sin(angle + k * 2.09)) for k in range(3)), radius


def tile(n):
    left, top = (n % 5) * TILE, (n // 5) * TILE

    def pixel(x, y):
        (r, g, b), radius = wheel(left + x, top + y)
        if x < 2 or y < 2 or x >= TILE - 2 or y >= TILE - 2:
            return (30, 30, 30, 255)
        shade = 1 - radius * 0.6
        return (int(r * shade), int(g * shade), int(b * shade), 255)
    return pixel


def disc(size, fill, edge, notch=None):
    def pixel(x, y):
        dx, dy = x - size / 2 + 0.5, y - size / 2 + 0.5
        distance = math.hypot(dx, dy)
        if distance > size / 2:
            return CLEAR
        if notch is not None and distance > size / 5 and abs(math.atan2(dy, dx) - notch) < 0.35:
            return edge
        return edge if distance > size / 2 - 2 else fill
    return pixel


def key(digit, fill):
    def pixel(x, y):
        if x < 2 or y < 2 or x >= KEY - 2 or y >= KEY - 2:
            return (20, 20, 20, 255)
        if glyph_pixel(GLYPHS[digit], 6, x - 17, y - 11):
            return (20, 20, 20, 255)
        return fill
    return pixel


def figure(rows, colour):
    def pixel(x, y):
        if glyph_pixel(rows, 6, x - 6, y - 7):
            return colour
        return (10, 20, 10, 255)
    return pixel


def write(folder, frames):
    """frames: (x, y, width, height, pixel) each, in frame order."""
    folder.mkdir(parents=True, exist_ok=True)
    lines = []
    for index, (x, y, width, height, pixel) in enumerate(frames):
        name = f"frame{index:02d}.png"
        png(folder / name, width, height, pixel)
        lines.append(f"{x} {y} {name}")
    (folder / "frames.txt").write_text("\n".join(lines) + "\n")


def main():
    out = Path(sys.argv[1])
    write(out / "TaquinTiles", [(BOARD_X, BOARD_Y, TILE, TILE, tile(n)) for n in range(25)])
    corner = TILE - BUTTON // 2
    knob, edge = (220, 200, 120, 255), (60, 40, 20, 255)
    write(out / "TaquinButtons", [(BOARD_X + corner, BOARD_Y + corner, BUTTON, BUTTON,
                                   disc(BUTTON, knob, edge, -math.pi / 2 + mark * math.pi / 2)) for mark in range(4)])
    write(out / "TaquinLamp", [(560, 40, 24, 24, disc(24, fill, (20, 20, 20, 255))) for fill in
                               ((90, 20, 20, 255), (60, 230, 60, 255))])
    looks = [(200, 200, 190, 255), (200, 200, 190, 255), (120, 120, 115, 255), (255, 240, 150, 255)]
    keys = []
    for k in range(10):
        column, row = (1, 3) if k == 9 else (k % 3, k // 3)
        digit = 0 if k == 9 else k + 1
        keys += [(KEYS_X + KEY_PITCH * column, KEYS_Y + KEY_PITCH * row, KEY, KEY, key(digit, fill)) for fill in looks]
    write(out / "KeypadKeys", keys)
    pending, lit = (60, 120, 60, 255), (120, 255, 120, 255)
    clue = [(DIGITS_X, CLUE_Y, 30, 44, figure(GLYPHS[d], pending)) for d in range(10)]
    clue += [(DIGITS_X, CLUE_Y, 30, 44, figure(DASH, pending))]
    clue += [(DIGITS_X, CLUE_Y, 30, 44, figure(GLYPHS[d], lit)) for d in range(10)]
    write(out / "KeypadClue", clue)
    entered = [(DIGITS_X, ENTERED_Y, 30, 44, figure(GLYPHS[d], pending)) for d in range(10)]
    entered += [(DIGITS_X, ENTERED_Y, 30, 44, figure(DASH, pending))]
    entered += [(DIGITS_X, ENTERED_Y, 30, 44, figure(GLYPHS[d], lit)) for d in range(10)]
    entered += [(DIGITS_X, ENTERED_Y, 30, 44, figure(DASH, lit))]
    write(out / "KeypadEntered", entered)
    lamps = []
    for p in range(4):
        for fill in ((90, 20, 20, 255), (60, 230, 60, 255)):
            lamps.append((DIGITS_X + 58 * p + 3, LAMPS_Y, 24, 24, disc(24, fill, (20, 20, 20, 255))))
    write(out / "KeypadLamps", lamps)

    def glass(x, y):
        return (180, 220, 255, 255) if x < 3 or y < 3 or x >= 187 or y >= 247 else CLEAR
    write(out / "KeypadGlass", [(KEYS_X - 10, KEYS_Y - 10, 190, 250, glass)])

    def panel(solved):
        def pixel(x, y):
            if x < 4 or y < 4 or x >= 116 or y >= 116:
                return (60, 40, 20, 255)
            n = (y - 4) // 23 * 5 + (x - 4) // 23 if solved else ((y - 4) // 23 * 7 + (x - 4) // 23 * 3) % 25
            (r, g, b), _ = wheel((n % 5) * TILE + ((x - 4) % 23) * 3, (n // 5) * TILE + ((y - 4) % 23) * 3)
            return (r, g, b, 255)
        return pixel
    write(out / "StudyPanel", [(0, 0, 120, 120, panel(solved)) for solved in (False, True)])

    def lock(light):
        def pixel(x, y):
            if x < 3 or y < 3 or x >= 45 or y >= 61:
                return (30, 30, 35, 255)
            if math.hypot(x - 24, y - 14) < 7:
                return light
            if 8 <= x < 40 and 26 <= y < 56 and (x - 8) % 11 < 8 and (y - 26) % 10 < 7:
                return (200, 200, 190, 255)
            return (120, 125, 135, 255)
        return pixel
    write(out / "StudyLock", [(0, 0, 48, 64, lock(light)) for light in ((220, 40, 40, 255), (60, 230, 60, 255))])

    for width, height in SCREENS:
        write(out / f"ComicStrip{width}", comic_strip(width, height))
    write(out / "DiningDoor", [(0, 0, 200, 300, dining_door)])
    write(out / "MenuButton", [(-MENU_W // 2, -MENU_H // 2, MENU_W, MENU_H, menu_button(n)) for n in range(16)])


MENU_W, MENU_H = 200, 36
PANELS = [(20, 60, 190, 300), (225, 60, 190, 300), (430, 60, 190, 300)]


# The screens the game runs on: the comics player draws its strip from the
# screen's corner, so each size has its own strip, centred on its screen.
SCREENS = [(640, 480), (800, 600), (1024, 768), (1280, 1024)]


def comic_strip(width, height):
    """The strip's panels centred on a screen: the first panel comes with a
    backdrop over the whole screen, which hides the game below the strip."""
    dx, dy = (width - 640) // 2, (height - 480) // 2
    first = comic_panel(0)

    def backdrop(x, y):
        if 0 <= x - dx < 640 and 0 <= y - dy < 480:
            pixel = first(x - dx, y - dy)
            if pixel != CLEAR:
                return pixel
        return (0, 0, 0, 255)
    return [(0, 0, width, height, backdrop)] + [(dx, dy, 640, 480, comic_panel(n)) for n in (1, 2)]


def dining_door(x, y):
    """The dining room's door back into the hall, drawn over its 3D room: a
    dark door in a frame, with a knob."""
    if x < 6 or y < 6 or x >= 194:
        return (90, 70, 50, 255)
    if (x - 170) ** 2 + (y - 160) ** 2 < 49:
        return (220, 190, 90, 255)
    return (58, 56, 88, 255)


def comic_panel(n):
    left, top, width, height = PANELS[n]
    sky = [(120, 170, 230), (230, 160, 90), (40, 40, 90)][n]

    def pixel(x, y):
        if not (left <= x < left + width and top <= y < top + height):
            return CLEAR
        if x - left < 4 or y - top < 4 or left + width - x <= 4 or top + height - y <= 4:
            return (20, 20, 20, 255)
        ground = top + height * 2 // 3
        if y >= ground:
            return (70, 120, 50, 255)
        # A figure walking to the right, one step further in each panel.
        fx = left + 40 + 50 * n
        if abs(x - fx) < 10 and ground - 60 <= y < ground:
            return (30, 30, 30, 255)
        if (x - fx) ** 2 + (y - (ground - 72)) ** 2 < 121:
            return (240, 210, 180, 255)
        return sky + (255,)
    return pixel


def menu_button(n):
    """0 normal, 1 hovered, 2 disabled, 3 to 15 the opening."""
    # The disabled frame is pale with a grey edge, so that its caption, in
    # the menu's grey, still reads on it.
    fill = {0: (214, 196, 150), 1: (236, 220, 170), 2: (232, 226, 212)}.get(n, (214, 196, 150))
    edge = (150, 150, 150) if n == 2 else (90, 70, 40)
    half = MENU_W // 2 if n < 3 else max(4, (MENU_W // 2) * (n - 2) // 13)

    def pixel(x, y):
        if abs(x - MENU_W // 2) >= half:
            return CLEAR
        if y < 2 or y >= MENU_H - 2 or abs(x - MENU_W // 2) >= half - 2:
            return edge + (255,)
        return fill + (255,)
    return pixel


if __name__ == "__main__":
    main()
