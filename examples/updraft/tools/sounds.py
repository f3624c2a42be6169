#!/usr/bin/env python3
"""Writes the game's sounds and its music into ../assets. Needs nothing but Python."""
import struct
import wave
from math import exp, pi, sin
from pathlib import Path

ASSETS = Path(__file__).parent / '../assets'
RATE = 22050


def bell(time, pitch, decay):
    turn = 2 * pi * pitch * time
    return min(1, time * 400) * exp(-time * decay) * (sin(turn) + 0.3 * sin(2 * turn)) / 1.3 if time > 0 else 0


def sound(name, seconds, level):
    count = int(seconds * RATE)
    with wave.open(str(ASSETS / name), 'wb') as file:
        file.setparams((1, 2, RATE, 0, 'NONE', ''))
        file.writeframes(b''.join(struct.pack('<h', round(14000 * level(i / RATE) * (1 - i / count))) for i in range(count)))


def music():
    """A four-channel tracker module, which holds half a minute in a few kilobytes. Notes count semitones from C."""
    def instrument(period, length, decay, volume):
        data = bytes(round(120 * bell(i / 8287, 8287 / period, decay) * (1 - i / length)) & 255 for i in range(length))
        return struct.pack('>22sHBBHH', b'', length // 2, 0, volume, 0, 1), data

    def cell(number, note):
        return bytes(4) if note is None else struct.pack('>HBB', round(856 / 2 ** (note / 12)), number << 4, 0)

    instruments = [instrument(16, 8000, 2, 40), instrument(32, 5000, 4, 20), instrument(64, 8000, 1, 32)]
    _ = None
    bars = [  # a chord, and the eight notes of the tune over it
        ((12, 16, 19), (16, _, 19, _, 24, _, 19, 16)), ((7, 11, 14), (14, _, _, 16, 19, _, _, _)),
        ((9, 12, 16), (12, _, 16, _, 21, _, 19, 16)), ((5, 9, 12), (17, _, 16, _, 12, _, _, _)),
        ((12, 16, 19), (16, _, 19, _, 24, _, 26, 28)), ((7, 11, 14), (26, _, _, 24, 19, _, _, _)),
        ((5, 9, 12), (21, _, 24, _, 21, 19, 17, _)), ((7, 11, 14), (19, _, _, _, 14, _, _, _)),
        ((9, 12, 16), (21, _, _, 19, 21, _, 24, _)), ((4, 7, 11), (19, _, _, 16, 19, _, _, _)),
        ((5, 9, 12), (17, _, _, 16, 17, _, 21, _)), ((12, 16, 19), (19, _, 16, _, 12, _, _, _)),
        ((2, 5, 9), (14, _, 17, _, 21, _, 17, _)), ((7, 11, 14), (19, _, 23, _, 26, _, 23, _)),
        ((12, 16, 19), (24, _, _, 19, 16, _, 19, _)), ((12, 16, 19), (24, _, _, _, _, _, _, _)),
    ]
    rows = b''
    for chord, tune in bars:
        for step, note in enumerate(tune):
            ripple, bass = chord[(0, 1, 2, 1)[step % 4]] + 12, _ if step % 4 else chord[0]
            # The middle channels are heard on the right, the others on the left. The tune echoes on the right.
            rows += cell(1, note) + cell(2, ripple) + cell(0, _) + cell(3, bass)
            rows += cell(0, _) + cell(0, _) + cell(1, note) + cell(0, _)
    patterns = len(bars) // 4
    headers = b''.join(header for header, data in instruments).ljust(31 * 30, b'\0')
    order = bytes([patterns, 127, *range(patterns)]).ljust(130, b'\0')
    samples = b''.join(data for header, data in instruments)
    (ASSETS / 'music.mod').write_bytes(b'Updraft'.ljust(20, b'\0') + headers + order + b'M.K.' + rows + samples)


sound('star.wav', 0.3, lambda t: 0.6 * bell(t, 1036, 18) + 0.6 * bell(t - 0.05, 1552, 10))
sound('bump.wav', 0.35, lambda t: bell(t, 190 - 170 * t, 5) * (1 + 0.4 * sin(2 * pi * 31 * t)))
sound('fanfare.wav', 0.7, lambda t: sum(0.55 * bell(t - i * 0.08, f, 6) for i, f in enumerate((518, 653, 776, 1036))))
music()
