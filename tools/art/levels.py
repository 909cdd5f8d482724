#!/usr/bin/env python3
"""The campaign's levels. Each one is described here once; the kit writes
its template, ground picture and map preview from it.

  python3 tools/art/levels.py          # every level
  python3 tools/art/levels.py 3        # level 3 only
"""
import sys

from levelkit import Level, build

LEFT, RIGHT, UP, DOWN = "Left", "Right", "Up", "Down"


def level2():
    lv = Level(2, "Harvest Road", "farmland", seed=20)
    lv.gold, lv.countdown = 380, 12
    lv.hero = (0.6, -1.8)
    tail = [(2.6, -1.8), (2.6, 1.2), (6.4, 1.2), (6.4, -2.6), (8.8, -2.6)]
    lv.path("A1", (-12.6, 1.6), [(-11.5, 1.6), (-5.2, 1.6), (-5.2, -1.8), (-1.2, -1.8)] + tail, out=(12.6, -2.6))
    lv.path("A2", (-12.6, 1.6), [(-11.5, 1.6), (-1.2, 1.6), (-1.2, -1.8)] + tail)
    lv.path("B", (4.6, 5.6), [(4.6, 5.2), (4.6, 1.2), (6.4, 1.2), (6.4, -2.6), (8.8, -2.6)])
    lv.fly("FlyA", (-12.6, -3.8), [(-11.5, -3.8), (-3.0, -3.3), (3.0, -3.7), (8.8, -2.7)])
    lv.icons = [("IconA", (-8.2, 1.6), LEFT), ("IconB", (4.6, 4.3), UP)]
    lv.spots = [(-7.0, 0.2), (-7.0, 2.9), (-3.2, 0.0), (-3.2, 2.9), (0.8, -0.2), (0.6, -3.4),
                (4.5, -0.6), (2.9, 2.9), (8.0, -0.6), (4.5, -3.6)]
    lv.water = [("stream", [(-9.6, 5.5), (-9.0, 3.2), (-10.2, 0.0), (-9.4, -2.4), (-10.6, -5.5)], 0.5)]
    lv.props = [("field", (-8.2, -3.3), 1.1), ("field", (-11.0, 3.8), 1.0), ("house", (-10.8, 2.6), 1.2),
                ("hay", (-7.8, -1.3), 1), ("field", (10.4, 2.6), 1.1), ("field", (10.6, -0.8), 1.0),
                ("house", (9.8, 4.2), 1.1), ("fence", (-3.2, -1.0), 1), ("field", (-3.2, 1.0), 0.7)]
    A, B = ["IconA"], ["IconA", "IconB"]
    lv.wave(A, ("Scout", 6, "A1"))
    lv.wave(A, ("Scout", 4, "A2"), ("Runner", 4, "A1"))
    lv.wave(B, ("Scout", 4, "B"), ("Hunter", 2, "A1"), ("Runner", 4, "A2"))
    lv.wave(A, ("Brute", 3, "A1"), ("Scout", 5, "A2"), ("Bat", 4, "FlyA"))
    lv.wave(B, ("Hunter", 2, "B"), ("Runner", 6, "A1"), ("Shaman", 2, "A2"))
    lv.wave(B, ("Brute", 2, "A2"), ("Knight", 3, "A1"), ("Hunter", 2, "A1"), ("Scout", 5, "B"), ("Bat", 4, "FlyA"))
    lv.wave(B, ("Runner", 6, "A1"), ("Knight", 5, "A2"), ("Brute", 2, "A1"), ("Hunter", 3, "B"), ("Knight", 3, "B"),
            ("Bat", 5, "FlyA"))
    return lv


LEVELS = {2: level2}

if __name__ == "__main__":
    wanted = [int(a) for a in sys.argv[1:]] or sorted(LEVELS)
    for n in wanted:
        build(LEVELS[n]())
