#!/usr/bin/env python3
"""Writes the sample game's two sounds as small 22,050 Hz mono 16-bit WAV files:
a soft hum that loops without a seam (whole periods of each tone) and a short
decaying click. Usage: gen_sample_sounds.py OUTPUT_FOLDER"""
import math
import struct
import sys
from pathlib import Path

RATE = 22050


def wave_file(samples):
    data = struct.pack("<%dh" % len(samples), *samples)
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(data), b"WAVE", b"fmt ", 16, 1, 1, RATE,
                         RATE * 2, 2, 16, b"data", len(data))
    return header + data


def ambience():
    frames = RATE // 10  # 0.1 s holds whole periods of 110, 220 and 330 Hz
    return [int(3000 * math.sin(2 * math.pi * 110 * i / RATE) + 1500 * math.sin(2 * math.pi * 220 * i / RATE) +
                800 * math.sin(2 * math.pi * 330 * i / RATE)) for i in range(frames)]


def click():
    frames = RATE // 50
    return [int(12000 * math.exp(-i / 60.0) * math.sin(2 * math.pi * 1800 * i / RATE)) for i in range(frames)]


def main():
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "Ambience.wav").write_bytes(wave_file(ambience()))
    (folder / "Click.wav").write_bytes(wave_file(click()))


if __name__ == "__main__":
    main()
