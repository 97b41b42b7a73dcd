#!/usr/bin/env python3
"""Writes the pictures and the sound of the sample game's intro movie: 48
frames of 320 x 240 (3.2 seconds at 15 frames per second) in which a sun
rises over a sea while the sky brightens, as binary PPM files frame00.ppm to
frame47.ppm, and intro.wav, a rising chord of the same length (22,050 Hz mono
16-bit). movtool makes the movie from them.
Usage: gen_intro.py OUTPUT_FOLDER"""
import math
import struct
import sys
from pathlib import Path

WIDTH, HEIGHT = 320, 240
FRAMES = 48
FPS = 15
RATE = 22050
HORIZON = 160


def mix(a, b, t):
    return tuple(int(x + (y - x) * t) for x, y in zip(a, b))


def frame(k):
    t = k / (FRAMES - 1)
    sky_top = mix((8, 10, 40), (40, 90, 170), t)
    sky_low = mix((60, 20, 50), (250, 170, 90), t)
    sea = mix((5, 15, 35), (20, 60, 110), t)
    sun_x, sun_y, radius = WIDTH // 2, int(HORIZON + 30 - 90 * t), 26
    rows = []
    for y in range(HEIGHT):
        if y < HORIZON:
            colour = mix(sky_top, sky_low, y / HORIZON)
        else:
            # Light stripes on the water, moving with the frame number.
            shade = 1.0 + 0.15 * math.sin((y - HORIZON) * 0.6 - k * 0.8)
            colour = tuple(min(255, int(c * shade)) for c in sea)
        row = bytearray(bytes(colour) * WIDTH)
        dy = y - sun_y
        if y < HORIZON and abs(dy) < radius:
            half = int(math.sqrt(radius * radius - dy * dy))
            left, right = max(0, sun_x - half), min(WIDTH, sun_x + half)
            row[left * 3:right * 3] = bytes((255, 230, 120)) * (right - left)
        rows.append(bytes(row))
    return b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT) + b"".join(rows)


def sound():
    count = RATE * FRAMES // FPS
    samples = []
    for i in range(count):
        time = i / RATE
        rise = 1.0 + 0.5 * time / (count / RATE)
        envelope = min(1.0, time * 4) * min(1.0, (count - i) / (RATE * 0.3))
        value = sum(math.sin(2 * math.pi * f * rise * time) for f in (220.0, 277.2, 329.6)) / 3
        samples.append(int(9000 * envelope * value))
    data = struct.pack("<%dh" % count, *samples)
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(data), b"WAVE", b"fmt ", 16, 1, 1, RATE,
                         RATE * 2, 2, 16, b"data", len(data))
    return header + data


def main():
    folder = Path(sys.argv[1])
    frames = folder / "frames"
    frames.mkdir(parents=True, exist_ok=True)
    for k in range(FRAMES):
        (frames / ("frame%02d.ppm" % k)).write_bytes(frame(k))
    (folder / "intro.wav").write_bytes(sound())


if __name__ == "__main__":
    main()
