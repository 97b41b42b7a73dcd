#!/usr/bin/env python3
"""Writes the pictures of the sample game's further modules, each sprite in a
folder of its own named as the module asks for it, with a frames.txt that
lists its frames in order as "X Y FILE" (where the engine draws the frame's
top-left corner on a 640x480 layout), and the backgrounds and slides as PNG
pictures under pictures/:
- Circuit: a 5 x 5 board of pipes (each of the twelve pieces in four steps
  of its quarter turn), the ten knobs that turn a column or a row (sixteen
  steps of their turn, then the cell marks unpowered and powered), the five
  lamps off and on (the third with the source right of the board);
- Rotate: a landscape cut into 4 x 4 pieces in every quarter turn, plain,
  lit once solved and outlined while held (held pieces out of their right
  turn hang centred on the pointer), the tray of the five loose pieces, the
  lamp, the hover frame;
- the symbol keypad and the digit-and-letter keypad: keys, clue symbols,
  entered digits and letters, lamps;
- the message box's panel and its two kinds of button (four looks, then
  the opening);
- the profiles screen's arrows at the slot pointed at, then chosen;
- the slide projector's and the gallery's buttons to the first, previous,
  next and last slide;
- the slide projector's flickering lamp; the keeper's notebook page, the
  three slides and the backgrounds of the new screens;
- movies/tac and movies/ombrel: the frames (PPM) of the two short movies the
  profiles screen plays before it shows its slots.
Usage: gen_sample_puzzles.py OUTPUT_FOLDER"""
import math
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from gen_sample_controls import png  # noqa: E402  (the sample's PNG writer)
from gen_sample_modules import DASH, GLYPHS, glyph_pixel  # noqa: E402  (the keypads' digits)
from gen_sample_workshop import FONT as CAPITALS  # noqa: E402  (the 5 x 7 capitals)
from gen_sample_workshop import text_cells as workshop_text_cells  # noqa: E402

CLEAR = (0, 0, 0, 0)
BLACK = (20, 20, 20, 255)

# The capitals with the digits, the blank and the marks the texts need.
FONT = dict(CAPITALS, **{
    " ": "0" * 35,
    "0": "01110100011001110101110011000101110", "1": "00100011000010000100001000010001110",
    "2": "01110100010000100010001000100011111", "3": "11111000100010000010000011000101110",
    "4": "00010001100101010010111110001000010", "5": "11111100001111000001000011000101110",
    "6": "00110010001000011110100011000101110", "7": "11111000010001000100010000100001000",
    "8": "01110100011000101110100011000101110", "9": "01110100011000101111000010001001100",
    ":": "00000011000110000000011000110000000", ",": "00000000000000000000011000010001000",
    ".": "00000000000000000000000000110001100", "'": "01100001000100000000000000000000000",
    "/": "00001000010001000100010001000010000", "-": "00000000000000011111000000000000000",
})


def text_cells(lines, width, height, scale=1):
    """The set of (x, y) pixels the lines cover in this tool's font, centred in width x height."""
    return workshop_text_cells(lines, width, height, scale, FONT)


def rgba(colour):
    return tuple(colour) + (255,) if len(colour) == 3 else tuple(colour)


def write(folder, frames):
    """frames: (x, y, width, height, pixel) each, in frame order."""
    folder.mkdir(parents=True, exist_ok=True)
    lines = []
    for index, (x, y, width, height, pixel) in enumerate(frames):
        name = f"frame{index:03d}.png"
        png(folder / name, width, height, pixel)
        lines.append(f"{x} {y} {name}")
    (folder / "frames.txt").write_text("\n".join(lines) + "\n")


def disc(size, fill, edge=BLACK):
    def pixel(x, y):
        d = math.hypot(x - size / 2 + 0.5, y - size / 2 + 0.5)
        if d > size / 2:
            return CLEAR
        return edge if d > size / 2 - 2 else fill
    return pixel


def boxed(width, height, fill, edge, thickness=2, inner=None):
    """A box with an edge; inner(x, y) may paint over its fill."""
    def pixel(x, y):
        if x < thickness or y < thickness or x >= width - thickness or y >= height - thickness:
            return edge
        painted = inner(x, y) if inner else None
        return painted if painted else fill
    return pixel


def lettering(lines, width, height, scale, ink):
    cells = text_cells(lines, width, height, scale)
    return lambda x, y: ink if (x, y) in cells else None


def digit_figure(rows, colour, paper, width=30, height=44, scale=6):
    left, top = (width - 3 * scale) // 2, (height - 5 * scale) // 2

    def pixel(x, y):
        return colour if glyph_pixel(rows, scale, x - left, y - top) else paper
    return pixel


# ---- Circuit ----

BOARD = (150, 80)
CELL = 66
PITCH = 69
# The knobs' frames: column knob i at KNOBS + (67 i, 0), row knob i at
# KNOBS + (343, 78 + 67 i); a knob is KNOB pixels across.
KNOBS = (168, 16)
KNOB = 40
OPENINGS = [0x0b, 0x0d, 0x07, 0x0e, 0x03, 0x0c, 0x03, 0x0c, 0x09, 0x05, 0x06, 0x0a]


def pipe_piece(openings, angle):
    """A cell with pipes from its centre to each open side, turned `angle`
    radians counter-clockwise on the screen."""
    half, width = CELL / 2, 9
    cos, sin = math.cos(angle), math.sin(angle)

    def pixel(x, y):
        if x < 2 or y < 2 or x >= CELL - 2 or y >= CELL - 2:
            return (70, 76, 88, 255)
        dx, dy = x - half + 0.5, half - y - 0.5
        u, w = dx * cos + dy * sin, -dx * sin + dy * cos
        on = math.hypot(u, w) <= width
        on = on or (openings & 1 and u >= 0 and abs(w) <= width)
        on = on or (openings & 2 and u <= 0 and abs(w) <= width)
        on = on or (openings & 4 and w >= 0 and abs(u) <= width)
        on = on or (openings & 8 and w <= 0 and abs(u) <= width)
        if not on:
            return (36, 40, 50, 255)
        inner = math.hypot(u, w) <= width - 3 or min(abs(u), abs(w)) <= width - 3
        return (176, 182, 192, 255) if inner else (100, 104, 112, 255)
    return pixel


def knob(angle):
    """A brass knob with its pointer turned `angle` counter-clockwise from up."""
    def pixel(x, y):
        dx, dy = x - KNOB / 2 + 0.5, KNOB / 2 - y - 0.5
        d = math.hypot(dx, dy)
        if d > KNOB / 2:
            return CLEAR
        if d > KNOB / 2 - 3:
            return (90, 60, 20, 255)
        along = -dx * math.sin(angle) + dy * math.cos(angle)
        across = dx * math.cos(angle) + dy * math.sin(angle)
        if 0 <= along <= KNOB / 2 - 4 and abs(across) <= 3:
            return (60, 30, 10, 255)
        return (220, 180, 90, 255)
    return pixel


def circuit(out):
    pieces = []
    for value in range(12):
        for step in range(4):
            pieces.append((BOARD[0], BOARD[1], CELL, CELL, pipe_piece(OPENINGS[value], step * math.pi / 8)))
    write(out / "P_circuit.spr", pieces)
    knobs = [(KNOBS[0], KNOBS[1], KNOB, KNOB, knob(frame * math.pi / 8)) for frame in range(16)]
    # The cell marks, at each cell's middle: unpowered, then powered.
    mark = 16
    at = (BOARD[0] + (CELL - mark) // 2, BOARD[1] + (CELL - mark) // 2)
    knobs += [(at[0], at[1], mark, mark, disc(mark, fill, (50, 40, 20, 255)))
              for fill in ((80, 84, 92, 255), (255, 220, 60, 255))]
    write(out / "P_circuit_bouton.spr", knobs)
    lamps = []
    for row in range(5):
        top = BOARD[1] + PITCH * row + (CELL - 40) // 2
        for lit in (False, True):
            lamps.append(circuit_lamp(row, top, lit))
    write(out / "P_circuit_diodes.spr", lamps)


def circuit_lamp(row, top, lit):
    """A bulb left of its row with a wire to the board; the third row's
    frames also carry the source right of the board."""
    left, battery = 96, 17
    source = row == 2
    # The source sits in the gap between the board and the row knobs.
    width = (BOARD[0] + 4 * PITCH + CELL + battery - left) if source else BOARD[0] - left
    bulb = (255, 230, 80, 255) if lit else (90, 40, 40, 255)

    def pixel(x, y):
        d = math.hypot(x - 20 + 0.5, y - 20 + 0.5)
        if d <= 18:
            return (40, 30, 20, 255) if d > 16 else bulb
        if x >= 38 and x < BOARD[0] - left and 18 <= y < 22:
            return (176, 182, 192, 255)
        if source and x >= width - battery:
            # The source: a battery, its plus on top, feeding the cell at its left.
            sx = x - (width - battery)
            if 4 <= y < 36 and sx >= 3:
                return (220, 60, 40, 255) if y < 20 else (60, 60, 70, 255)
            if 18 <= y < 22 and sx < 3:
                return (176, 182, 192, 255)
        return CLEAR
    return left, top, width, 40, pixel


# ---- Rotate ----

# Board place (c, r) is at (407 + 78 c, 218 + 78 r) plus the frame's
# placement: the board's frames put it at (210 + 78 c, 30 + 78 r); a held
# piece hangs centred on the pointer.
ROTATE_BOARD = (-197, -188)
HELD = (-38, -38)
PIECE = 76
PIECE_PITCH = 78
# The tray's slots in two columns left of the board, clear of the text area
# at the bottom of the screen.
TRAY = (28, 30)
TRAY_PITCH = 82
MOVABLE = (0, 3, 5, 10, 13)
# Place 10's piece is the same at a half turn.
SYMMETRIC = 10


def landscape(x, y):
    """The whole picture, 312 pixels square: sky, sun, clouds, a house and a
    tree on the grass; the piece of place 10 a pond alone on the grass."""
    if 156 <= x < 234 and 156 <= y < 234:
        if ((x - 195) / 30) ** 2 + ((y - 195) / 13) ** 2 <= 1:
            return (60, 110, 200)
        return (80, 150, 70)
    if y < 156:
        t = y / 156
        colour = (int(110 + 90 * t), int(170 + 55 * t), int(235 + 15 * t))
        if math.hypot(x - 265, y - 45) < 28:
            colour = (255, 215, 60)
        for cx, cy in ((50, 35), (75, 30), (150, 55), (175, 50)):
            if ((x - cx) / 24) ** 2 + ((y - cy) / 12) ** 2 <= 1:
                colour = (250, 250, 250)
    else:
        t = (y - 156) / 156
        colour = (int(110 - 70 * t), int(180 - 80 * t), int(80 - 40 * t))
    # The house: a red roof over a yellow wall with a door and a window.
    if 40 <= x < 150 and 120 <= y < 220:
        colour = (225, 205, 150)
        if 80 <= x < 105 and 170 <= y < 220:
            colour = (110, 70, 40)
        if 115 <= x < 140 and 140 <= y < 160:
            colour = (120, 170, 220)
    if 120 > y >= 70 and abs(x - 95) <= (y - 70) * 1.3:
        colour = (190, 50, 40)
    # The tree: a trunk under a round crown.
    if 280 <= x < 292 and 200 <= y < 290:
        colour = (100, 70, 40)
    if math.hypot(x - 286, y - 180) < 26:
        colour = (40, 120, 50)
    return colour


def rotate_piece(piece, turn, look):
    """Piece `piece` turned `turn` quarter turns clockwise; look 0 plain,
    1 solved (a golden edge), 2 held (a white edge)."""
    left, top = (piece % 4) * PIECE_PITCH + 1, (piece // 4) * PIECE_PITCH + 1
    edge = [None, (250, 200, 40, 255), (255, 255, 255, 255)][look]

    def pixel(x, y):
        if edge and (x < 3 or y < 3 or x >= PIECE - 3 or y >= PIECE - 3):
            return edge
        u, v = x, y
        for _ in range(turn):
            u, v = v, PIECE - 1 - u
        return rgba(landscape(left + u, top + v))
    return pixel


def rotate(out):
    frames = []
    for look in range(3):
        for piece in range(16):
            for turn in range(4):
                right = turn == 0 or (piece == SYMMETRIC and turn == 2)
                held = look == 2 and piece in MOVABLE and not right
                x, y = HELD if held else (ROTATE_BOARD[0], ROTATE_BOARD[1])
                frames.append((x, y, PIECE, PIECE, rotate_piece(piece, turn, look)))
    write(out / "P_N_rotation_pieces01.SPR", frames)
    for piece, name in zip(MOVABLE, ("N01", "N04", "N06", "N11", "N14")):
        tray = [(TRAY[0] + TRAY_PITCH * (slot // 3), TRAY[1] + PIECE_PITCH * (slot % 3), PIECE, PIECE,
                 rotate_piece(piece, turn, 0)) for slot in range(5) for turn in range(4)]
        write(out / f"P_N_rotation_{name}.SPR", tray)
    write(out / "P_N_rotation_diode.SPR", [(548, 30, 30, 30, disc(30, fill)) for fill in
                                          ((110, 40, 40, 255), (60, 230, 60, 255))])

    def focus(x, y):
        return (255, 230, 80, 255) if x < 3 or y < 3 or x >= PIECE - 3 or y >= PIECE - 3 else CLEAR
    write(out / "P_N_rotation_focus.SPR", [(ROTATE_BOARD[0], ROTATE_BOARD[1], PIECE, PIECE, focus)])
    write(out / "P_n_rotation_complet.SPR", [(0, 0, 4, 4, lambda x, y: CLEAR)])


# ---- The symbol keypad ----

KEY = 52
KEYS = (360, 120)
KEY_PITCH = 60
DIGITS_X, CLUE_Y, ENTERED_Y, LAMPS_Y = 80, 110, 200, 280


def polygon(points, x, y):
    inside = False
    for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            inside = not inside
    return inside


def star(cx, cy, outer, inner):
    return [(cx + (outer if k % 2 == 0 else inner) * math.sin(k * math.pi / 5),
             cy - (outer if k % 2 == 0 else inner) * math.cos(k * math.pi / 5)) for k in range(10)]


def symbol_shape(symbol):
    """The ten symbols of the symbol keypad, in a 40 x 40 square: circle,
    triangle, square, diamond, cross, plus, crescent, two bars, arrow, star."""
    def inside(x, y):
        dx, dy = x - 19.5, y - 19.5
        if symbol == 0:
            return 10 <= math.hypot(dx, dy) <= 17
        if symbol == 1:
            return polygon([(20, 3), (37, 35), (3, 35)], x, y)
        if symbol == 2:
            return 5 <= x < 35 and 5 <= y < 35
        if symbol == 3:
            return abs(dx) + abs(dy) <= 18
        if symbol == 4:
            return abs(abs(dx) - abs(dy)) <= 4 and max(abs(dx), abs(dy)) <= 17
        if symbol == 5:
            return (abs(dx) <= 4 or abs(dy) <= 4) and max(abs(dx), abs(dy)) <= 17
        if symbol == 6:
            return math.hypot(dx, dy) <= 17 and math.hypot(dx + 9, dy - 4) > 14
        if symbol == 7:
            return abs(dx) <= 16 and (4 <= abs(dy) <= 11)
        if symbol == 8:
            return polygon([(20, 2), (36, 20), (26, 20), (26, 37), (14, 37), (14, 20), (4, 20)], x, y)
        return polygon(star(19.5, 21, 18, 8), x, y)
    return inside


def symbol_figure(symbol, ink, paper, width=50, height=50):
    shape = symbol_shape(symbol)

    def pixel(x, y):
        return ink if shape(x - (width - 40) // 2, y - (height - 40) // 2) else paper
    return pixel


def keypad_key(digit, fill, ink=BLACK):
    glyph = GLYPHS[digit]

    def pixel(x, y):
        if x < 2 or y < 2 or x >= KEY - 2 or y >= KEY - 2:
            return (50, 30, 10, 255)
        return ink if glyph_pixel(glyph, 6, x - 17, y - 11) else fill
    return pixel


def keypad_keys(place):
    """Ten keys in a pad of three columns, the 0 under the middle one, four
    looks each: the hit shape, normal, locked, pressed."""
    looks = [(214, 170, 90, 255), (214, 170, 90, 255), (130, 110, 80, 255), (255, 220, 130, 255)]
    frames = []
    for k in range(10):
        column, row = (1, 3) if k == 9 else (k % 3, k // 3)
        frames += [(place[0] + KEY_PITCH * column, place[1] + KEY_PITCH * row, KEY, KEY,
                    keypad_key(0 if k == 9 else k + 1, fill)) for fill in looks]
    return frames


def symbol_keypad(out):
    write(out / "P_D2_B01.spr", keypad_keys(KEYS))
    pending, lit, paper = (110, 80, 150, 255), (230, 200, 255, 255), (30, 20, 40, 255)
    symbols = [(DIGITS_X - 10, CLUE_Y, 50, 50, symbol_figure(s, ink, paper)) for ink in (pending, lit)
               for s in range(10)]
    write(out / "P_D2_L.spr", symbols)
    write(out / "P_D2_C.spr", entered_digits(DIGITS_X, ENTERED_Y, (150, 110, 60, 255), (255, 210, 120, 255)))
    write(out / "P_D2_D1.spr", lamps_row(DIGITS_X + 3, LAMPS_Y, 58, 24))

    def glass(x, y):
        return (200, 180, 240, 255) if x < 3 or y < 3 or x >= 187 or y >= 247 else CLEAR
    write(out / "P_D2_verre.spr", [(KEYS[0] - 10, KEYS[1] - 10, 190, 250, glass)])


def entered_digits(x, y, pending, lit, width=30, height=44, scale=6):
    """Digits 0 to 9 and the empty position, pending, then lit."""
    paper = (20, 16, 10, 255)
    frames = []
    for ink in (pending, lit):
        frames += [(x, y, width, height, digit_figure(GLYPHS[d], ink, paper, width, height, scale)) for d in range(10)]
        frames.append((x, y, width, height, digit_figure(DASH, ink, paper, width, height, scale)))
    return frames


def lamps_row(x, y, gap, size):
    return [(x + gap * p, y, size, size, disc(size, fill)) for p in range(4)
            for fill in ((90, 20, 20, 255), (60, 230, 60, 255))]


# ---- The digit-and-letter keypad ----

# Digit key (c, r) at (389 + 55 c, 307 + 62 r) plus the frame's placement,
# letter key (c, r) at (55 c, 62 r) plus its own: both pads at (189, 107).
LETTER_PAD = (189, 107)
DIGIT_PAD = (LETTER_PAD[0] - 389, LETTER_PAD[1] - 307)
PAD_KEY = (50, 54)
PAIRS = (189, 30)


def pad_key(lines_or_digit, fill, ink=BLACK):
    width, height = PAD_KEY
    if isinstance(lines_or_digit, int):
        glyph = GLYPHS[lines_or_digit]

        def paint(x, y):
            return ink if glyph_pixel(glyph, 6, x - 16, y - 12) else None
    else:
        paint = lettering(lines_or_digit, width, height, 4, ink)
    return boxed(width, height, fill, (40, 50, 60, 255), 2, paint)


def letter_keypad(out):
    looks = [(170, 200, 220, 255), (100, 110, 120, 255), (240, 250, 160, 255)]
    digits = [(DIGIT_PAD[0], DIGIT_PAD[1], PAD_KEY[0], PAD_KEY[1], pad_key(0 if k == 9 else k + 1, fill))
              for k in range(10) for fill in looks]
    write(out / "P_Digilettre_B01.SPR", digits)
    letters = [(LETTER_PAD[0], LETTER_PAD[1], PAD_KEY[0], PAD_KEY[1], pad_key([chr(ord("A") + n)], fill))
               for n in range(26) for fill in looks]
    write(out / "P_Digilettre_alphab.spr", letters)
    pending, lit, paper = (70, 110, 130, 255), (170, 230, 255, 255), (16, 22, 28, 255)
    write(out / "P_Digilettre_C1.SPR", entered_digits(PAIRS[0], PAIRS[1], pending, lit, 20, 34, 4))
    written = []
    for ink in (pending, lit):
        written.append((PAIRS[0] + 21, PAIRS[1], 20, 34, dash(ink)))
        written += [(PAIRS[0] + 21, PAIRS[1], 20, 34, lettering([chr(ord("A") + n)], 20, 34, 3, ink))
                    for n in range(26)]
    # Pending: the empty position, then A to Z; lit: the same 27 further.
    write(out / "P_Digilettre_C2.SPR", [(x, y, w, h, with_paper(p, paper)) for x, y, w, h, p in written])
    write(out / "P_Digilettre_D1.SPR", lamps_row(PAIRS[0] + 4, PAIRS[1] + 40, 51, 12))
    write(out / "P_Digilettre_D2.SPR", lamps_row(PAIRS[0] + 25, PAIRS[1] + 40, 51, 12))


def dash(ink):
    return lambda x, y: ink if 4 <= x < 16 and 15 <= y < 19 else None


def with_paper(paint, paper):
    return lambda x, y: paint(x, y) or paper


# ---- Message box, profiles, projector ----

def message_box(out):
    """The panel and its buttons, drawn centred on where the box puts them."""
    width, height = 360, 180
    write(out / "I_popup_fond.SPR", [(-width // 2, -height // 2, width, height,
                                      boxed(width, height, (30, 40, 70, 255), (200, 200, 230, 255), 3))])
    button_width, button_height = 74, 30
    for name, colour in (("I_popup_oui.SPR", (200, 226, 190)), ("I_popup_non.SPR", (236, 196, 186))):
        looks = [colour, tuple(min(255, c + 20) for c in colour), (150, 150, 150),
                 tuple(int(c * 0.8) for c in colour)]
        frames = [boxed(button_width, button_height, rgba(fill), (60, 60, 70, 255)) for fill in looks]
        # The opening: the button widens from its middle over twelve frames.
        frames += [opening(button_width, button_height, max(4, button_width // 2 * (step + 1) // 12), rgba(colour))
                   for step in range(12)]
        write(out / name, [(-button_width // 2, -button_height // 2, button_width, button_height, frame)
                           for frame in frames])


def opening(width, height, half, fill):
    def pixel(x, y):
        if abs(x - width // 2) >= half:
            return CLEAR
        edge = y < 2 or y >= height - 2 or abs(x - width // 2) >= half - 2
        return (60, 60, 70, 255) if edge else fill
    return pixel


def profiles_focus(out):
    """Two arrows that point at the slot from its sides, centred on it: the
    slot's width follows the screen, the arrows keep their pixel size."""
    width, height, reach = 300, 24, 22

    def frame(colour):
        def pixel(x, y):
            d = abs(y - height / 2 + 0.5)
            if x < reach and x >= d * reach / (height / 2):
                return colour
            if x >= width - reach and width - 1 - x >= d * reach / (height / 2):
                return colour
            return CLEAR
        return pixel
    write(out / "I_focus_on_demarrage.SPR", [(-width // 2, -height // 2, width, height, frame(c)) for c in
                                            ((240, 200, 60, 255), (230, 110, 40, 255))])


def navigation(out):
    """The projector's and the gallery's buttons, centred on their places:
    to the first, to the previous, to the next and to the last, each in its
    four looks (normal, hovered, disabled, pressed)."""
    # 22 pixels: at 640 x 480 the first two buttons stand 24 pixels apart.
    size = 22
    looks = [((214, 196, 150), BLACK), ((240, 226, 180), BLACK), ((110, 110, 110), (70, 70, 70, 255)),
             ((170, 150, 100), BLACK)]
    buttons = (("A_Bouton_zoom_retour_debut.SPR", True, True), ("A_Bouton_zoom_retour.SPR", True, False),
               ("A_Bouton_zoom_avance.SPR", False, False), ("A_Bouton_zoom_avance_fin.SPR", False, True))
    for name, backwards, bar in buttons:
        write(out / name, [(-size // 2, -size // 2, size, size, arrow_button(size, rgba(fill), ink, backwards, bar))
                           for fill, ink in looks])
    # The bar behind the buttons shows nothing: its place follows the
    # screen's size while a picture keeps its pixels, so no picture of it
    # would stay under the buttons at every size.
    write(out / "A_cadre_boutons.SPR", [(0, 0, 4, 4, lambda x, y: CLEAR)])


def pda_buttons(out):
    """The PDA's buttons, centred on their places (their widgets draw them
    at their middles) in four looks (normal, lit, disabled, active): the
    telephone, the news and the GPS with their names, and the news' first,
    previous, next and last with the gallery's arrows."""
    looks = [((150, 170, 160), BLACK), ((230, 240, 170), BLACK), ((90, 96, 92), (60, 64, 62, 255)),
             ((120, 200, 150), BLACK)]
    width, height = 66, 24
    for name, label in (("pda_tel.spr", "PHONE"), ("pda_news.spr", "NEWS"), ("pda_gps.spr", "GPS")):
        write(out / name, [(-width // 2, -height // 2, width, height,
                            boxed(width, height, rgba(fill), (40, 44, 42, 255), 2, lettering([label], width, height, 2,
                                                                                              rgba(ink))))
                           for fill, ink in looks])
    size = 22
    for name, backwards, bar in (("pda_rr.spr", True, True), ("pda_r.spr", True, False), ("pda_a.spr", False, False),
                                 ("pda_ar.spr", False, True)):
        write(out / name, [(-size // 2, -size // 2, size, size, arrow_button(size, rgba(fill), rgba(ink), backwards,
                                                                             bar))
                           for fill, ink in looks])


def arrow_button(size, fill, ink, backwards, bar):
    def pixel(x, y):
        if x < 2 or y < 2 or x >= size - 2 or y >= size - 2:
            return (60, 50, 30, 255)
        # Drawn pointing forwards (a triangle whose tip is on the right, the
        # bar past it), mirrored for the buttons that go back.
        u = size - 1 - x if backwards else x
        d = abs(y - size / 2 + 0.5)
        if 6 <= u <= 14 and 14 - u >= d * 1.2:
            return ink
        if bar and 15 <= u <= 17 and d <= 6:
            return ink
        return fill
    return pixel


def projector_lamp(out):
    """A lamp above the screen whose rays flicker."""
    def frame(phase):
        def pixel(x, y):
            d = math.hypot(x - 30, y - 10)
            if d < 7:
                return (255, 250, 200, 255)
            angle = math.atan2(y - 10, x - 30)
            ray = int((angle + math.pi) / (math.pi / 6)) % 4 == phase
            if d < 18 and ray and y >= 10:
                return (255, 220, 120, 255)
            return CLEAR
        return pixel
    write(out / "RH_lum.SPR", [(520, 0, 60, 22, frame(phase)) for phase in range(4)])


# ---- Pictures ----

def picture(out, name, width, height, pixel):
    folder = out / "pictures"
    folder.mkdir(parents=True, exist_ok=True)
    png(folder / f"{name}.png", width, height, lambda x, y: rgba(pixel(x, y)))


def titled(colour, line, ink=(220, 220, 200)):
    """A background of one colour with a line written along its bottom left,
    under the text area and left of the back button: the screen's sprites
    stay in the top left of the 640 x 480 layout while the background
    stretches over the screen."""
    scale, top = 3, 718
    cells = text_cells([line], 6 * scale * len(line), 8 * scale, scale)
    return lambda x, y: ink if (x - 20, y - top) in cells else colour


def notebook(x, y):
    """The keeper's notebook: what the symbols of the symbol lock stand for,
    and how the letter lock opens, written on a ruled page."""
    page = (236, 226, 196)
    if x < 60 or x >= 964 or y < 30 or y >= 560:
        return (60, 44, 30)
    if (y - 30) % 40 == 39:
        page = (190, 200, 220)
    ink = (40, 40, 70)
    if (x, y) in NOTEBOOK_TEXT:
        return ink
    # The symbols, each above the digit it stands for.
    for symbol in range(10):
        left, top = 110 + 82 * symbol, 150
        if left <= x < left + 40 and top <= y < top + 40 and symbol_shape(symbol)(x - left, y - top):
            return ink
    return page


def notebook_text():
    cells = set()
    for lines, left, top, scale in (
            (["THE KEEPER'S NOTEBOOK"], 100, 50, 4),
            (["1", "2", "4", "5", "6", "8", "3/7", "0", "0", "0"], None, 205, 3),
            (["SYMBOL LOCK: EACH SIGN IS THE DIGIT UNDER IT."], 100, 280, 3),
            (["LETTER LOCK: 1 8 6 0, EACH DIGIT FOLLOWED BY"], 100, 360, 3),
            (["THE ONE KEY THAT SHOWS A LETTER OF BREVANT."], 100, 410, 3)):
        if left is None:
            for symbol, digit in enumerate(lines):
                for x, y in text_cells([digit], 82, 30, scale):
                    cells.add((90 + 82 * symbol + x, top + y))
            continue
        for x, y in text_cells(lines, 860, 40, scale):
            cells.add((left + x - 0, top + y))
    return cells


NOTEBOOK_TEXT = set()


def slide(kind):
    """The projector's slides, 560 x 306: the house being built, its keeper,
    its vault door."""
    def pixel(x, y):
        if x < 6 or y < 6 or x >= 554 or y >= 300:
            return (20, 20, 20)
        sepia = (200, 180, 140)
        ground = y > 230
        colour = (150, 130, 100) if ground else sepia
        if kind == 0:
            if 180 <= x < 380 and 120 <= y < 230:
                colour = (120, 100, 70)
                if (x - 180) % 50 < 20 and 140 <= y < 170:
                    colour = (60, 50, 40)
            if 120 > y >= 50 and abs(x - 280) <= (y - 50) * 1.6:
                colour = (90, 60, 40)
            if (x - 390) % 30 < 3 and 80 <= y < 230 and x > 390:
                colour = (70, 60, 50)
        elif kind == 1:
            if math.hypot(x - 280, y - 90) < 30:
                colour = (230, 210, 170)
            if abs(x - 280) < 45 - (230 - y) // 6 and 125 <= y < 300:
                colour = (70, 60, 50)
        else:
            d = math.hypot(x - 280, y - 150)
            if d < 110:
                colour = (110, 110, 120) if d > 100 or d < 24 else (150, 150, 160)
                if abs(x - 280) < 6 and d < 96 or abs(y - 150) < 6 and d < 96:
                    colour = (90, 90, 100)
        return colour
    return pixel


def profiles_background(x, y):
    """The five slots where the screen writes its players' names, at the
    same fractions of the screen as its texts."""
    width, height = 1024, 768
    u, v = x / width, y / height
    for i in range(5):
        top = 0.358333 + 0.1 * i
        if 0.31125 <= u < 0.6575 and top <= v < top + 0.083:
            edge = u < 0.31125 + 3 / width or u >= 0.6575 - 3 / width or v < top + 3 / height or \
                v >= top + 0.083 - 3 / height
            return (120, 100, 70) if edge else (230, 220, 190)
    if (x, y) in PROFILES_TITLE:
        return (240, 230, 200)
    return (40, 50, 70)


PROFILES_TITLE = set()


def pictures(out):
    picture(out, "P_circuit_fond", 1024, 768, titled((24, 34, 40), "TURN THE KNOBS TO LIGHT THE FIVE LAMPS"))
    picture(out, "P_N_rotation_fond", 1024, 768, titled((44, 36, 28), "CLICK A PIECE TO TURN IT"))
    picture(out, "P_D2_fond", 1024, 768, titled((30, 22, 36), "THE SYMBOL LOCK"))
    picture(out, "P_Digilettre_fond", 1024, 768,
            titled((22, 30, 36), "MADE AT BREVANT: A DIGIT, THEN A LETTER", ink=(230, 200, 120)))
    NOTEBOOK_TEXT.update(notebook_text())
    picture(out, "Notebook", 1024, 768, notebook)
    PROFILES_TITLE.update((312 + x, 170 + y) for x, y in text_cells(["WHO IS PLAYING?"], 400, 40, 4))
    picture(out, "Profiles_Tw9", 1024, 768, profiles_background)
    for kind in range(3):
        picture(out, f"Slide{kind + 1}", 560, 306, slide(kind))


# ---- The profiles screen's two short movies ----

def movie(out, name, words, colour):
    """Fifteen frames of 320 x 240 in which a word grows out of the dark."""
    folder = out / "movies" / name
    folder.mkdir(parents=True, exist_ok=True)
    cells = text_cells(words, 320, 240, 3)
    for k in range(15):
        t = min(1.0, (k + 1) / 10)
        ink = bytes(int(c * t) for c in colour)
        dark = bytes((8, 8, 16))
        rows = bytearray()
        for y in range(240):
            for x in range(320):
                rows += ink if (x, y) in cells else dark
        (folder / f"frame{k:02d}.ppm").write_bytes(b"P6\n320 240\n255\n" + bytes(rows))


def main():
    out = Path(sys.argv[1])
    circuit(out)
    rotate(out)
    symbol_keypad(out)
    letter_keypad(out)
    message_box(out)
    profiles_focus(out)
    navigation(out)
    pda_buttons(out)
    projector_lamp(out)
    pictures(out)
    movie(out, "tac", ["A SAMPLE STUDIO"], (240, 200, 120))
    movie(out, "ombrel", ["PRESENTS"], (160, 200, 255))


if __name__ == "__main__":
    main()
