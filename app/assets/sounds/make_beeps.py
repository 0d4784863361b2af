#!/usr/bin/env python3
"""Writes the two scan sounds beside this script: a short bright two-note chirp for a good scan
and a low double buzz for a bad one (16-bit mono PCM, 44.1 kHz)."""
import math, os, struct, wave

RATE = 44100
HERE = os.path.dirname(os.path.abspath(__file__))


def tone(freq, ms, volume=0.45, square=False):
    n = int(RATE * ms / 1000)
    fade = int(RATE * 0.006)
    out = []
    for i in range(n):
        s = math.sin(2 * math.pi * freq * i / RATE)
        if square:
            s = 0.6 if s >= 0 else -0.6
        env = min(1.0, i / fade, (n - 1 - i) / fade) if fade else 1.0
        out.append(s * env * volume)
    return out


def silence(ms):
    return [0.0] * int(RATE * ms / 1000)


def write(name, samples):
    with wave.open(os.path.join(HERE, name), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 32767)) for s in samples))


write("beep_ok.wav", tone(1760, 70) + tone(2349, 90))
write("beep_bad.wav", tone(220, 140, square=True) + silence(50) + tone(196, 180, square=True))
