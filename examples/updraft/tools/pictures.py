#!/usr/bin/env python3
"""Paints the game's pictures into ../assets. Needs nothing but Python.

A shape is a bounding box and a function that gives a point's distance from its edge, negative inside.
"""
import random
import struct
import zlib
from math import cos, exp, hypot, pi, radians, sin, sqrt
from pathlib import Path

WIDTH, HEIGHT = 800, 480
INK, CREAM, CORAL, GOLD, TEAL = 0x252349, 0xFFF4DE, 0xEF5B5B, 0xFFD04A, 0x2FB5AE


def rgba(colour, alpha=1.0):
    return colour if isinstance(colour, tuple) else (colour >> 16, colour >> 8 & 255, colour & 255, alpha)


def clamp(t):
    return max(0.0, min(1.0, t))


def mix(a, b, t):
    return tuple(p + (q - p) * clamp(t) for p, q in zip(rgba(a), rgba(b)))


def gradient(top, bottom, *colours):
    def paint(x, y):
        place = clamp((y - top) / (bottom - top)) * (len(colours) - 1)
        index = min(int(place), len(colours) - 2)
        return mix(colours[index], colours[index + 1], place - index)
    return paint


def box(left, top, right, bottom, radius=0):
    def distance(x, y):
        dx, dy = max(left - x, x - right) + radius, max(top - y, y - bottom) + radius
        return hypot(max(dx, 0), max(dy, 0)) + min(max(dx, dy), 0) - radius
    return (left, top, right, bottom), distance


def disc(x, y, radius):
    return box(x - radius, y - radius, x + radius, y + radius, radius)


def stroke(radius, *points, filled=False):
    def distance(x, y):
        nearest, inside = 1e9, False
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            t = clamp(((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / ((bx - ax) ** 2 + (by - ay) ** 2 or 1))
            nearest = min(nearest, hypot(x - ax - t * (bx - ax), y - ay - t * (by - ay)))
            inside ^= filled and (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay)
        return (-nearest if inside else nearest) - radius
    xs, ys = zip(*points)
    return (min(xs) - radius, min(ys) - radius, max(xs) + radius, max(ys) + radius), distance


def polygon(*points, rounding=0):
    return stroke(rounding, *points, points[0], filled=True)


def polar(x, y, radius, degrees):
    return x + radius * cos(radians(degrees)), y + radius * sin(radians(degrees))


def arc(x, y, radius, start, end):
    return [polar(x, y, radius, start + (end - start) * step / 16) for step in range(17)]


def union(*shapes):
    left, top, right, bottom = zip(*(bounds for bounds, _ in shapes))
    return (min(left), min(top), max(right), max(bottom)), lambda x, y: min(shape(x, y) for _, shape in shapes)


class Picture:
    def __init__(self, width, height):
        # Even a transparent pixel has a colour, which shows at the edges of a sprite that is rotated or scaled.
        self.width, self.height = width, height
        self.rows = [[rgba(CREAM, 0)] * width for _ in range(height)]

    def fill(self, shape, paint, blur=1, at=(0, 0)):
        (left, top, right, bottom), distance = shape
        for y in range(max(0, int(top + at[1] - blur)), min(self.height, int(bottom + at[1] + blur) + 1)):
            for x in range(max(0, int(left + at[0] - blur)), min(self.width, int(right + at[0] + blur) + 1)):
                point = x + 0.5 - at[0], y + 0.5 - at[1]
                cover = clamp(0.5 - distance(*point) / blur)
                if cover:
                    over, under = rgba(paint(*point) if callable(paint) else paint), self.rows[y][x]
                    weight = over[3] * cover * cover * (3 - 2 * cover)
                    alpha = weight + under[3] * (1 - weight)
                    self.rows[y][x] = mix(under, over, weight / (alpha or 1))[:3] + (alpha,)

    def save(self, name):
        def chunk(kind, body):
            return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
        data = b''
        for row in self.rows:
            line = bytes(round(value) for r, g, b, a in row for value in (r, g, b, a * 255))
            data += b'\1' + bytes(value - left & 255 for value, left in zip(line, bytes(4) + line))
        header = struct.pack('>IIBBBBB', self.width, self.height, 8, 6, 0, 0, 0)
        chunks = chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(data, 9)) + chunk(b'IEND', b'')
        (Path(__file__).parent / '../assets' / name).write_bytes(b'\x89PNG\r\n\x1a\n' + chunks)


def sky():
    picture, chance = Picture(WIDTH, HEIGHT), random.Random(4)
    dusk = gradient(0, 370, 0x2B3577, 0x50509B, 0x9568AE, 0xE88AA0, 0xFFBE92)
    picture.fill(box(0, 0, WIDTH, HEIGHT), lambda x, y: mix(dusk(x, y), 0xFFDCA6, exp(-hypot(x - 330, y - 318) / 95)))
    picture.fill(disc(330, 318, 52), gradient(266, 350, 0xFFF8DC, 0xFFE2A4))
    for _ in range(90):
        x, y = chance.uniform(0, WIDTH), 190 * chance.random() ** 1.5
        picture.fill(disc(x, y, chance.uniform(0.5, 1.3)), rgba(CREAM, 0.85 - y / 230))
    picture.save('sky.png')


def ridge(picture, middle, waves, paint, jagged=False):
    """Fills a skyline that repeats with the picture's width, and returns its height as a function."""
    def height(x):
        turns = [(size, count * x / WIDTH + phase) for size, count, phase in waves]
        return middle + sum(size * (abs(turn % 1 - 0.5) * 4 - 1 if jagged else sin(2 * pi * turn)) for size, turn in turns)
    picture.fill(((0, 0, WIDTH, picture.height), lambda x, y: (height(x) - y) * 0.8), paint)
    return height


def pine(picture, x, y, size, paint):
    for tier in range(4):
        top, half = y - size * (1 - tier * 0.19), size * (0.11 + tier * 0.045)
        picture.fill(polygon((x, top), (x + half, top + size * 0.35), (x - half, top + size * 0.35), rounding=0.4), paint)
    picture.fill(stroke(size / 28, (x, y - size / 4), (x, y + 6)), paint)


def land():
    picture = Picture(WIDTH, 170)
    ridge(picture, 56, [(25, 3, 0.75), (14, 5, 0.2), (5, 13, 0.6), (2, 29, 0)], gradient(10, 120, 0xB274AC, 0xF0A59F), True)
    ridge(picture, 100, [(17, 4, 0.1), (9, 7, 0.5), (3, 17, 0.3)], gradient(70, 170, 0x85599F, 0xC583A6), True)
    picture.save('mountains.png')

    picture, chance = Picture(WIDTH, 130), random.Random(2)
    paint = gradient(40, 130, 0x52448A, 0x70549A)
    height = ridge(picture, 64, [(11, 2, 0.25), (6, 3, 0.7), (2, 7, 0)], paint)
    for x in [*range(20, 120, 13), *range(400, 500, 12), *range(690, 780, 14)]:
        pine(picture, x + chance.uniform(-4, 4), height(x) + 2, chance.uniform(18, 32), paint)
    for x, half in (278, 10), (308, 13), (338, 9), (584, 12), (612, 9):
        y = height(x) + 2
        picture.fill(box(x - half, y - 14, x + half, y + 6), paint)
        picture.fill(polygon((x - half - 3, y - 13), (x, y - 15 - half), (x + half + 3, y - 13)), 0x433874)
        for window in x - half / 2, x + half / 2:
            picture.fill(disc(window, y - 6, 5), rgba(GOLD, 0.3), blur=8)
            picture.fill(box(window - 1.5, y - 9, window + 1.5, y - 4), 0xFFDF8A)
    picture.fill(polygon((195, 14), (200, 7), (205, 14), (212, 80), (188, 80), rounding=1), paint)  # the mill
    picture.fill(box(198, 38, 202, 45, 2), 0xFFDF8A)
    picture.save('hills.png')

    picture = Picture(WIDTH, 130)
    paint = gradient(30, 130, 0x322E63, 0x222149)
    height = ridge(picture, 102, [(9, 1, 0.1), (6, 3, 0.3)], paint)
    for x, size in (40, 52), (72, 84), (102, 62), (128, 38), (372, 40), (398, 58), (612, 48), (642, 74), (676, 56):
        pine(picture, x, height(x), size, paint)
    picture.save('woods.png')


def balloon(picture, at):
    def half_width(y):
        return sqrt(max(1, 35 ** 2 - (y - 39) ** 2)) if y < 60 else 28 - (y - 60) * 0.8

    def cloth(x, y):
        across = max(-1, min(1, (x - 48) / half_width(y)))
        colour = mix(CORAL, CREAM, 0.5 - cos((across + across ** 3 * 0.4) * 2.5 * pi) * half_width(y) / 9)
        colour = mix(colour, TEAL, y - 64 + 3 * across ** 2)
        return mix(colour, 0x5A3C8C, (hypot(x - 62, y - 30) - 24) / 75)
    for top, bottom in (38, 40), (58, 56):
        picture.fill(stroke(0.7, (top, 80), (bottom, 98)), 0x4A2F3C, at=at)
    picture.fill(disc(48, 88, 6), rgba(GOLD, 0.7), blur=12, at=at)
    picture.fill(polygon((48, 82), (50, 90), (46, 90), rounding=1.5), 0xFFF0B0, at=at)
    picture.fill(union(disc(48, 39, 35), polygon((21, 60), (75, 60), (58, 81), (38, 81), rounding=0.5)), cloth, at=at)
    picture.fill(box(36, 79, 60, 83, 2), 0x217C86, at=at)
    picture.fill(polygon((39, 98), (57, 98), (55, 108), (41, 108), rounding=2), gradient(98, 110, 0xC98A4B, 0x8A5238), at=at)
    picture.fill(box(35, 95, 61, 99, 2), 0xE8B46C, at=at)


def star(picture, at):
    points = [polar(32, 32, 6.5 if corner % 2 else 14, corner * 36 - 90) for corner in range(10)]
    picture.fill(disc(32, 32, 17), rgba(0xFFE9A0, 0.4), blur=26, at=at)
    picture.fill(polygon(*points, rounding=3), 0xF09A2E, at=at)
    picture.fill(polygon(*points, rounding=1.3), lambda x, y: mix(0xFFFBE0, GOLD, hypot(x - 32, y - 32) / 11), at=at)


def crow(picture, at, wing):
    picture.fill(polygon((25, 30), (34, 30 + wing * 0.8), (40, 30), rounding=1.5), 0x171633, at=at)
    picture.fill(polygon((2, 30), (11, 26), (11, 32)), 0xFFA53D, at=at)
    body = union(disc(15, 29, 6.5), stroke(7, (25, 33), (35, 33)), polygon((36, 28), (59, 28), (57, 37), (36, 39), rounding=1))
    picture.fill(body, gradient(24, 42, INK, 0x171633), at=at)
    picture.fill(polygon((24, 32), (30, 32 + wing * 0.65), (48, 32 + wing), (40, 32), rounding=2), 0x3B3872, at=at)
    picture.fill(disc(14, 27.5, 2.6), CREAM, at=at)
    picture.fill(disc(13.2, 27.7, 1.2), INK, at=at)


def sails(picture, at):
    for angle in range(0, 360, 90):
        picture.fill(stroke(0.8, (32, 32), polar(32, 32, 28, angle)), 0x433874, at=at)
        corners = (8, 0), (28, 0), (29, 15), (10, 35)
        picture.fill(polygon(*(polar(32, 32, radius, angle + turn) for radius, turn in corners)), 0x433874, at=at)


def cloud(picture, at):
    puffs = union(box(6, 46, 186, 70, 12), disc(52, 46, 20), disc(88, 36, 30), disc(128, 46, 22))
    picture.fill(puffs, gradient(6, 70, 0xFFE9E4, 0xFFB4B4), at=at)


def sprites():
    picture = Picture(512, 192)
    for row in picture.rows[:64]:
        row[160:] = [rgba(INK, 0)] * 352  # behind the dark ones
    balloon(picture, (0, 0))
    star(picture, (96, 0))
    sails(picture, (160, 0))
    for frame, wing in enumerate((-24, -10, 20, 8)):
        crow(picture, (224 + frame * 64, 0), wing)
    cloud(picture, (96, 64))
    picture.fill(box(2, 4, 158, 46, 21), rgba(INK, 0.3), blur=3, at=(288, 64))  # a plate for text
    picture.fill(box(2, 2, 158, 43, 20), CREAM, at=(288, 64))
    picture.save('sprites.png')


def card():
    picture = Picture(360, 300)
    picture.fill(box(18, 22, 342, 288, 22), rgba(INK, 0.4), blur=22)
    picture.fill(box(16, 12, 344, 280, 22), gradient(12, 280, CREAM, 0xFFE6CF))
    bowl = [(0, 44), (0, 0), *arc(12, 12, 12, -90, 90), (0, 24)]
    letters = [
        (38, [(0, 0), *arc(12, 32, 12, 180, 0), (24, 0)]),
        (37, bowl),
        (40, [(0, 0), *arc(9, 17, 17, -90, 0), *arc(9, 27, 17, 0, 90), (0, 44), (0, 0)]),
        (38, bowl, [(11, 24), (24, 44)]),
        (44, [(0, 44), (15, 0), (30, 44)], [(5, 32), (25, 32)]),
        (35, [(0, 44), (0, 0), (22, 0)], [(0, 21), (17, 21)]),
        (26, [(0, 0), (26, 0)], [(13, 0), (13, 44)]),
    ]
    x = 51
    for number, (advance, *lines) in enumerate(letters):
        letter, y = union(*(stroke(4.6, *line) for line in lines)), 48 - number * 2
        picture.fill(letter, 0x8A3B62, at=(x, y + 3))
        picture.fill(letter, gradient(0, 44, 0xFF8A5C, CORAL), at=(x, y))
        x += advance
    picture.save('card.png')


for paint_one in sky, land, sprites, card:
    paint_one()
