#!/usr/bin/env python3
"""Writes the sample game's 3D room as a Wavefront OBJ file with its MTL
materials and PNG pictures: a floor of wooden boards, three walls, a table
of a top and four legs, a vase standing on the table and a pane of tinted
glass in front of it, drawn blended over them. dbtool build turns
it into the house's .db scene. Units are centimetres, y up.
Every opaque material is textured: the software path draws an untextured
material with rows that neither test nor write depth, so legs drawn before
the floor would be painted over by it.
Usage: gen_sample_scene.py OUTPUT_FOLDER"""
import math
import struct
import sys
import zlib
from pathlib import Path

MATERIALS = """newmtl Floor
Ka 0.2 0.2 0.2
Kd 1 1 1
map_Kd Boards.png

newmtl Wall
Ka 0.2 0.2 0.2
Kd 1 1 1
map_Kd Plaster.png

newmtl Wood
Ka 0.2 0.2 0.2
Kd 1 1 1
Ks 0.3 0.3 0.3
map_Kd Grain.png

newmtl Glaze
Ka 0.2 0.2 0.2
Kd 0.2 0.4 0.8
Ks 0.9 0.9 0.9
d 0.9

newmtl Glass
Ka 0.2 0.2 0.2
Kd 1 1 1
Ke 0.5 0.5 0.5
d 0.5
map_Kd Glass.png
"""


class Obj:
    def __init__(self):
        self.lines = ["mtllib House.mtl"]
        self.vertices = 0
        self.texcoords = 0

    def box(self, name, material, low, high):
        """An axis-aligned box of six outward quads."""
        self.lines += ["o " + name, "usemtl " + material]
        first = self.vertices + 1
        for z in (low[2], high[2]):
            for y in (low[1], high[1]):
                for x in (low[0], high[0]):
                    self.lines.append("v %g %g %g" % (x, y, z))
        self.vertices += 8
        # Each side shows the whole texture once.
        t = self.texcoords + 1
        self.lines += ["vt 0 0", "vt 1 0", "vt 1 1", "vt 0 1"]
        self.texcoords += 4
        # Corners numbered x + 2y + 4z, each quad counter-clockwise seen from outside.
        for quad in ((0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2), (1, 3, 7, 5)):
            self.lines.append("f " + " ".join("%d/%d" % (first + c, t + k) for k, c in enumerate(quad)))

    def room(self, size, height):
        """The floor (the boards repeating every metre) and three plastered walls, facing in."""
        self.lines += ["o Room", "usemtl Floor"]
        first = self.vertices + 1
        for x, z in ((0, 0), (size, 0), (size, size), (0, size)):
            self.lines.append("v %g 0 %g" % (x, z))
            self.lines.append("vt %g %g" % (x / 100.0, z / 100.0))
        for x, z in ((0, 0), (size, 0), (size, size), (0, size)):
            self.lines.append("v %g %g %g" % (x, height, z))
        self.vertices += 8
        f, t = first, self.texcoords + 1
        self.texcoords += 4
        self.lines.append("f %d/%d %d/%d %d/%d %d/%d" % (f, t, f + 3, t + 3, f + 2, t + 2, f + 1, t + 1))
        self.lines += ["usemtl Wall", "vt 0 0", "vt 2 0", "vt 2 1", "vt 0 1"]
        t = self.texcoords + 1
        self.texcoords += 4
        for a, b in ((0, 1), (1, 2), (3, 0)):
            self.lines.append("f %d/%d %d/%d %d/%d %d/%d" % (f + a, t, f + b, t + 1, f + 4 + b, t + 2, f + 4 + a, t + 3))

    def pane(self, name, material, low, high):
        """A textured quad at depth low[2], facing +z (towards the open side)."""
        self.lines += ["o " + name, "usemtl " + material]
        first, t = self.vertices + 1, self.texcoords + 1
        for x, y, u, v in ((low[0], low[1], 0, 0), (high[0], low[1], 1, 0), (high[0], high[1], 1, 1),
                           (low[0], high[1], 0, 1)):
            self.lines.append("v %g %g %g" % (x, y, low[2]))
            self.lines.append("vt %g %g" % (u, v))
        self.vertices += 4
        self.texcoords += 4
        self.lines.append("f " + " ".join("%d/%d" % (first + c, t + c) for c in range(4)))

    def vase(self, centre, radius, height, sides=8):
        """A closed cone of `sides` faces and its base."""
        self.lines += ["o Vase", "usemtl Glaze"]
        first = self.vertices + 1
        for i in range(sides):
            angle = 2 * math.pi * i / sides
            self.lines.append("v %.3f %g %.3f" % (centre[0] + radius * math.cos(angle), centre[1],
                                                  centre[2] + radius * math.sin(angle)))
        self.lines.append("v %g %g %g" % (centre[0], centre[1] + height, centre[2]))
        self.vertices += sides + 1
        apex = first + sides
        for i in range(sides):
            self.lines.append("f %d %d %d" % (first + (i + 1) % sides, first + i, apex))
        self.lines.append("f " + " ".join(str(first + i) for i in range(sides)))


def png(width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def boards():
    """32 x 32 pixels: four boards, a dark seam between them and a grain."""
    rows = []
    for y in range(32):
        row = []
        for x in range(32):
            seam = x % 8 == 0
            shade = 60 if seam else 150 + (7 * y + 3 * (x // 8) * 11) % 40
            row += [shade, shade * 3 // 4, shade // 2]
        rows.append(row)
    return png(32, 32, rows)


def grain():
    """16 x 16 pixels: reddish-brown wood with darker streaks."""
    rows = []
    for y in range(16):
        row = []
        for x in range(16):
            shade = 120 + (11 * x + 5 * (y // 4)) % 23 - (25 if (x + y // 3) % 7 == 0 else 0)
            row += [shade, shade * 2 // 3, shade * 3 // 8]
        rows.append(row)
    return png(16, 16, rows)


def plaster():
    """16 x 16 pixels: a warm off-white with a faint mottle."""
    rows = []
    for y in range(16):
        row = []
        for x in range(16):
            mottle = (13 * x + 7 * y + x * y) % 9
            row += [212 + mottle, 200 + mottle, 175 + mottle]
        rows.append(row)
    return png(16, 16, rows)


def glass():
    """32 x 32 pixels: pale blue with a brighter diagonal streak."""
    rows = []
    for y in range(32):
        row = []
        for x in range(32):
            streak = abs(x - y) < 3
            row += [230, 250, 255] if streak else [120, 170, 230]
        rows.append(row)
    return png(32, 32, rows)


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    obj = Obj()
    obj.room(400, 250)
    obj.box("Table", "Wood", (150, 70, 150), (250, 75, 230))
    for number, (x, z) in enumerate(((152, 152), (244, 152), (152, 224), (244, 224)), 1):
        obj.box("Leg%d" % number, "Wood", (x, 0, z), (x + 4, 70, z + 4))
    obj.vase((200, 75, 190), 8, 25)
    obj.pane("Pane", "Glass", (165, 80, 300), (235, 140, 300))
    (out / "House.obj").write_text("\n".join(obj.lines) + "\n")
    (out / "House.mtl").write_text(MATERIALS)
    (out / "Boards.png").write_bytes(boards())
    (out / "Glass.png").write_bytes(glass())
    (out / "Grain.png").write_bytes(grain())
    (out / "Plaster.png").write_bytes(plaster())


if __name__ == "__main__":
    main()
