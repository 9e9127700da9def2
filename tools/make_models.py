#!/usr/bin/env python3
"""Writes the sample models into models/ (or the directory given).

A model file is plain text: the vertex count, then x y z for each vertex,
then the stroke count, then one "vertex colour" pair per stroke.  The strokes
are a pen path: each one moves the pen to its vertex and, when its colour is
not 0, draws a line there from the previous stroke's vertex.  Colours are the
16 EGA colours (1 blue, 2 green, 4 red, 9 to 15 their bright forms, 14
yellow, 15 white).
"""

import math
import pathlib
import sys

BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, GREY = 1, 2, 3, 4, 5, 6, 7
DARK_GREY, LIGHT_BLUE, LIGHT_GREEN, LIGHT_CYAN = 8, 9, 10, 11
LIGHT_RED, LIGHT_MAGENTA, YELLOW, WHITE = 12, 13, 14, 15

# The arena a model must fit with the default memory: 12 x 4,700 bytes.
DEFAULT_ARENA = 56_400


class Model:
    def __init__(self):
        self.vertices = []
        self.index = {}
        self.strokes = []

    def vertex(self, x, y, z):
        key = tuple(round(c, 4) + 0.0 for c in (x, y, z))
        if key not in self.index:
            self.vertices.append(key)
            self.index[key] = len(self.vertices)
        return self.index[key]

    def path(self, points, color, closed=False):
        """Moves to the first point, then draws through the rest."""
        numbers = [self.vertex(*p) for p in points]
        if closed:
            numbers.append(numbers[0])
        self.strokes.append((numbers[0], 0))
        self.strokes.extend((n, color) for n in numbers[1:])

    def segment(self, a, b, color):
        self.path([a, b], color)

    def text(self):
        lines = [str(len(self.vertices))]
        lines += [" ".join(number(c) for c in v) for v in self.vertices]
        lines.append(str(len(self.strokes)))
        lines += [f"{n} {c}" for n, c in self.strokes]
        return "\n".join(lines) + "\n"

    def arena_bytes(self):
        n, m = len(self.vertices), len(self.strokes)
        return max(12 * n, 10 * n + 4 * m + 4)


def number(value):
    text = f"{value:.4f}".rstrip("0").rstrip(".")
    return "0" if text in ("", "-0") else text


def circle(center, radius, axis_u, axis_v, steps):
    cx, cy, cz = center
    out = []
    for k in range(steps):
        a = 2 * math.pi * k / steps
        cu, sv = radius * math.cos(a), radius * math.sin(a)
        out.append((cx + cu * axis_u[0] + sv * axis_v[0],
                    cy + cu * axis_u[1] + sv * axis_v[1],
                    cz + cu * axis_u[2] + sv * axis_v[2]))
    return out


def cube():
    m = Model()
    lo, hi = -1, 1
    bottom = [(lo, lo, lo), (hi, lo, lo), (hi, hi, lo), (lo, hi, lo)]
    top = [(x, y, hi) for x, y, _ in bottom]
    m.path(bottom, LIGHT_BLUE, closed=True)
    m.path(top, LIGHT_GREEN, closed=True)
    for b, t in zip(bottom, top):
        m.segment(b, t, YELLOW)
    return m


def tetrahedron():
    m = Model()
    s = math.sqrt(2.0)
    a, b, c, d = (s, 0, -0.5), (-s / 2, 1.2247, -0.5), (-s / 2, -1.2247, -0.5), (0, 0, 1.5)
    m.path([a, b, c], LIGHT_CYAN, closed=True)
    m.segment(a, d, LIGHT_RED)
    m.segment(b, d, YELLOW)
    m.segment(c, d, LIGHT_MAGENTA)
    return m


def box(m, x0, y0, z0, x1, y1, z1, color):
    bottom = [(x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0)]
    top = [(x, y, z1) for x, y, _ in bottom]
    m.path(bottom, color, closed=True)
    m.path(top, color, closed=True)
    for b, t in zip(bottom, top):
        m.segment(b, t, color)


def house():
    m = Model()
    w, d, h, ridge = 2.0, 1.5, 1.6, 2.8
    box(m, -w, -d, 0, w, d, h, GREY)
    # Roof: two sloping faces meeting at a ridge along x, with eaves.
    e = 0.25
    m.path([(-w - e, -d - e, h - 0.15), (-w - e, 0, ridge), (-w - e, d + e, h - 0.15)], RED)
    m.path([(w + e, -d - e, h - 0.15), (w + e, 0, ridge), (w + e, d + e, h - 0.15)], RED)
    m.segment((-w - e, 0, ridge), (w + e, 0, ridge), LIGHT_RED)
    m.segment((-w - e, -d - e, h - 0.15), (w + e, -d - e, h - 0.15), RED)
    m.segment((-w - e, d + e, h - 0.15), (w + e, d + e, h - 0.15), RED)
    # Door and windows on the front, the side that faces the viewer at
    # longitude 0 (y = +d).
    m.path([(-0.35, d, 0), (-0.35, d, 1.1), (0.35, d, 1.1), (0.35, d, 0)], BROWN)
    for x0 in (-1.6, 0.8):
        m.path([(x0, d, 0.7), (x0 + 0.8, d, 0.7), (x0 + 0.8, d, 1.3), (x0, d, 1.3)], LIGHT_CYAN, closed=True)
        m.segment((x0 + 0.4, d, 0.7), (x0 + 0.4, d, 1.3), LIGHT_CYAN)
    # Chimney standing on the back slope.
    slope = (ridge - (h - 0.15)) / (d + e)
    base = lambda y: ridge + slope * y
    x0, x1, y0, y1, top = 1.0, 1.4, -0.9, -0.5, ridge + 0.5
    m.path([(x0, y0, base(y0)), (x1, y0, base(y0)), (x1, y1, base(y1)), (x0, y1, base(y1))], LIGHT_RED, closed=True)
    m.path([(x0, y0, top), (x1, y0, top), (x1, y1, top), (x0, y1, top)], LIGHT_RED, closed=True)
    for x, y in ((x0, y0), (x1, y0), (x1, y1), (x0, y1)):
        m.segment((x, y, base(y)), (x, y, top), LIGHT_RED)
    # A path to the door.
    m.path([(-0.35, d, 0), (-0.35, d + 1.2, 0)], GREEN)
    m.path([(0.35, d, 0), (0.35, d + 1.2, 0)], GREEN)
    return m


def axes():
    m = Model()
    length, head, size = 2.0, 0.18, 0.15
    # Letter strokes in the x-z plane, which faces the viewer at longitude 0.
    letters = {
        "X": [[(-1, -1), (1, 1)], [(-1, 1), (1, -1)]],
        "Y": [[(-1, 1), (0, 0), (1, 1)], [(0, 0), (0, -1)]],
        "Z": [[(-1, 1), (1, 1), (-1, -1), (1, -1)]],
    }
    specs = [("X", (1, 0, 0), (0, 1, 0), (0, 0, 1), LIGHT_RED, RED),
             ("Y", (0, 1, 0), (1, 0, 0), (0, 0, 1), LIGHT_GREEN, GREEN),
             ("Z", (0, 0, 1), (1, 0, 0), (0, 1, 0), LIGHT_BLUE, BLUE)]
    for name, axis, side, up, bright, dim in specs:
        at = lambda t, s=0.0, u=0.0: tuple(t * a + s * b + u * c for a, b, c in zip(axis, side, up))
        m.segment(at(-length * 0.5), at(0), dim)
        m.segment(at(0), at(length), bright)
        for s_, u in ((head, 0), (-head, 0), (0, head), (0, -head)):
            m.segment(at(length - 2 * head, s_ * 0.5, u * 0.5), at(length), bright)
        cx, cy, cz = at(length + 0.4)
        for stroke in letters[name]:
            m.path([(cx + size * h, cy, cz + size * v) for h, v in stroke], bright)
    return m


def sphere():
    m = Model()
    steps = 36
    for lat in range(-75, 90, 15):
        phi = math.radians(lat)
        ring = circle((0, 0, math.sin(phi)), math.cos(phi), (1, 0, 0), (0, 1, 0), steps)
        m.path(ring, LIGHT_RED if lat == 0 else LIGHT_CYAN, closed=True)
    for k in range(12):
        lam = 2 * math.pi * k / 12
        meridian = []
        for lat in range(-90, 91, 5):
            phi = math.radians(lat)
            meridian.append((math.cos(phi) * math.cos(lam), math.cos(phi) * math.sin(lam), math.sin(phi)))
        m.path(meridian, YELLOW)
    return m


def torus():
    m = Model()
    big, small, around, tube = 2.0, 0.75, 32, 12
    def point(i, j):
        u, v = 2 * math.pi * i / around, 2 * math.pi * j / tube
        r = big + small * math.cos(v)
        return (r * math.cos(u), r * math.sin(u), small * math.sin(v))
    for j in range(tube):
        m.path([point(i, j) for i in range(around)], LIGHT_MAGENTA if j % 3 == 0 else MAGENTA, closed=True)
    for i in range(around):
        m.path([point(i, j) for j in range(tube)], LIGHT_CYAN, closed=True)
    return m


def wave(columns=56, rows=55, extra_target=DEFAULT_ARENA):
    """A rippled surface over a grid, its lines coloured by height, with a
    border of posts filling the arena to within a few bytes."""
    m = Model()
    def height(x, y):
        r = math.hypot(x, y)
        return 1.2 * math.cos(r * 1.6) * math.exp(-r * 0.18)
    def colour(z):
        bands = [BLUE, LIGHT_BLUE, CYAN, LIGHT_CYAN, GREEN, LIGHT_GREEN, YELLOW, LIGHT_RED, WHITE]
        k = int((z + 1.2) / 2.4 * len(bands))
        return bands[max(0, min(len(bands) - 1, k))]
    xs = [-6 + 12 * i / (columns - 1) for i in range(columns)]
    ys = [-6 + 12 * j / (rows - 1) for j in range(rows)]
    grid = [[(x, y, height(x, y)) for x in xs] for y in ys]
    for row in grid:
        numbers = [m.vertex(*p) for p in row]
        m.strokes.append((numbers[0], 0))
        for a, n in zip(row[1:], numbers[1:]):
            m.strokes.append((n, colour(a[2])))
    for i in range(columns):
        column = [grid[j][i] for j in range(rows)]
        numbers = [m.vertex(*p) for p in column]
        m.strokes.append((numbers[0], 0))
        for a, n in zip(column[1:], numbers[1:]):
            m.strokes.append((n, colour(a[2])))
    # Posts down from the rim, as many as the arena holds: each adds a
    # vertex (10 bytes) and a move and a line (8 bytes).
    rim = [grid[0][i] for i in range(columns)] + [grid[j][-1] for j in range(1, rows)]
    rim += [grid[-1][i] for i in range(columns - 2, -1, -1)] + [grid[j][0] for j in range(rows - 2, 0, -1)]
    for p in rim[::3]:
        if m.arena_bytes() + 18 > extra_target:
            break
        m.segment(p, (p[0], p[1], -2.0), DARK_GREY)
    return m


MODELS = {
    "cube.3d": cube,
    "tetra.3d": tetrahedron,
    "house.3d": house,
    "axes.3d": axes,
    "sphere.3d": sphere,
    "torus.3d": torus,
    "wave.3d": wave,
}


def main():
    out = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "models")
    out.mkdir(parents=True, exist_ok=True)
    for name, make in MODELS.items():
        model = make()
        size = model.arena_bytes()
        if size > DEFAULT_ARENA:
            raise SystemExit(f"{name} needs {size} bytes, more than the default arena's {DEFAULT_ARENA}")
        (out / name).write_text(model.text(), newline="\n")
        print(f"{name}: {len(model.vertices)} vertices, {len(model.strokes)} strokes, {size} bytes of arena")


if __name__ == "__main__":
    main()
