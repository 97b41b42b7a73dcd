#!/usr/bin/env python3
"""Writes the voice lines of the sample game's keeper, of its comic's
narrator and of the player at the PDA as 22,050 Hz mono 16-bit WAV files: a voiced buzz through two vowel
formants, cut into syllables, one pitch per line so that each line sounds its
own. Usage:
gen_sample_voices.py OUTPUT_FOLDER"""
import math
import struct
import sys
from pathlib import Path

RATE = 22050
# name: (syllables, pitch in Hz)
LINES = {"Keeper1": (6, 120), "Keeper2": (8, 132), "Answer1": (4, 110), "Answer2": (5, 140), "Answer3": (3, 125),
         "Narrator": (12, 100),
         # The player's lines at the PDA, named by their text ids.
         "Pda837": (6, 180), "Pda838": (5, 180), "Pda839": (5, 180), "Pda842": (7, 185), "Pda852": (8, 175),
         "Pda853": (8, 175), "Pda854": (9, 175), "Pda856": (6, 180), "Pda857": (3, 185)}
# Formant pairs of a few vowels (a, e, o, i).
VOWELS = [(730, 1090), (530, 1840), (570, 840), (270, 2290)]
SYLLABLE = 0.18  # seconds


def wave_file(samples):
    data = struct.pack("<%dh" % len(samples), *samples)
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(data), b"WAVE", b"fmt ", 16, 1, 1, RATE,
                         RATE * 2, 2, 16, b"data", len(data))
    return header + data


def line(syllables, pitch):
    samples = []
    length = int(SYLLABLE * RATE)
    for s in range(syllables):
        f1, f2 = VOWELS[(s * 3 + pitch) % len(VOWELS)]
        glide = 1 + 0.08 * math.sin(s)
        for i in range(length):
            t = i / RATE
            envelope = math.sin(math.pi * i / length) ** 2
            phase = 2 * math.pi * pitch * glide * t
            # The buzz's harmonics near each formant carry the vowel.
            value = sum(math.sin(k * phase) / k * (math.exp(-((k * pitch - f1) / 250) ** 2) +
                                                   0.6 * math.exp(-((k * pitch - f2) / 300) ** 2))
                        for k in range(1, 24))
            samples.append(int(9000 * envelope * value))
    samples.extend([0] * (RATE // 10))
    return samples


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for name, (syllables, pitch) in LINES.items():
        (out / f"{name}.wav").write_bytes(wave_file(line(syllables, pitch)))


if __name__ == "__main__":
    main()
