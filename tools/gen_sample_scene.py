#!/usr/bin/env python3
"""Writes the sample game's 3D room as a Wavefront OBJ file with its MTL
materials and a PNG picture: a floor of wooden boards, three walls, a table
of a top and four legs, and a vase standing on the table. dbtool build turns
it into the house's .db scene. Units are centimetres, y up.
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
Kd 0.85 0.8 0.7

newmtl Wood
Ka 0.2 0.2 0.2
Kd 0.55 0.35 0.2
Ks 0.3 0.3 0.3

newmtl Glaze
Ka 0.2 0.2 0.2
Kd 0.2 0.4 0.8
Ks 0.9 0.9 0.9
d 0.9
"""


class Obj:
    def __init__(self):
        self.lines = ["mtllib House.mtl"]
        self.vertices = 0

    def box(self, name, material, low, high):
        """An axis-aligned box of six outward quads."""
        self.lines += ["o " + name, "usemtl " + material]
        first = self.vertices + 1
        for z in (low[2], high[2]):
            for y in (low[1], high[1]):
                for x in (low[0], high[0]):
                    self.lines.append("v %g %g %g" % (x, y, z))
        self.vertices += 8
        # Corners numbered x + 2y + 4z, each quad counter-clockwise seen from outside.
        for quad in ((0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2), (1, 3, 7, 5)):
            self.lines.append("f " + " ".join(str(first + c) for c in quad))

    def room(self, size, height):
        """The floor (textured, the boards repeating every metre) and three walls, facing in."""
        self.lines += ["o Room", "usemtl Floor"]
        first = self.vertices + 1
        for x, z in ((0, 0), (size, 0), (size, size), (0, size)):
            self.lines.append("v %g 0 %g" % (x, z))
            self.lines.append("vt %g %g" % (x / 100.0, z / 100.0))
        for x, z in ((0, 0), (size, 0), (size, size), (0, size)):
            self.lines.append("v %g %g %g" % (x, height, z))
        self.vertices += 8
        f, t = first, first
        self.lines.append("f %d/%d %d/%d %d/%d %d/%d" % (f, t, f + 3, t + 3, f + 2, t + 2, f + 1, t + 1))
        self.lines.append("usemtl Wall")
        for a, b in ((0, 1), (1, 2), (3, 0)):
            self.lines.append("f %d %d %d %d" % (f + a, f + b, f + 4 + b, f + 4 + a))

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


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    obj = Obj()
    obj.room(400, 250)
    obj.box("Table", "Wood", (150, 70, 150), (250, 75, 230))
    for number, (x, z) in enumerate(((152, 152), (244, 152), (152, 224), (244, 224)), 1):
        obj.box("Leg%d" % number, "Wood", (x, 0, z), (x + 4, 70, z + 4))
    obj.vase((200, 75, 190), 8, 25)
    (out / "House.obj").write_text("\n".join(obj.lines) + "\n")
    (out / "House.mtl").write_text(MATERIALS)
    (out / "Boards.png").write_bytes(boards())


if __name__ == "__main__":
    main()
