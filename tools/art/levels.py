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
    lv.view = (-3.0, 0.0)  # the first wave's road in sight on every screen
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


def level3():
    lv = Level(3, "Red Canyon", "canyon", seed=31)
    lv.view = (-3.0, 0.0)  # the first wave's road in sight on every screen
    lv.gold, lv.countdown = 400, 12
    lv.hero = (4.6, 0.4)
    goal = [(6.0, 0.4), (8.8, 0.4)]
    # The western road ends in a teleporter that sends walkers out of one of
    # two gates on the far side of the canyon.
    lv.path("A", (-12.6, 2.6), [(-11.5, 2.6), (-6.6, 2.6), (-6.6, -0.9), (-1.0, -0.9)])
    lv.path("X1", (0.8, 3.1), [(0.8, 3.1), (6.0, 3.1)] + goal, out=(12.6, 0.4))
    lv.path("X2", (0.8, -3.4), [(0.8, -3.4), (6.0, -3.4)] + goal, draw=False)
    lv.path("B", (-2.8, -5.6), [(-2.8, -5.2), (-2.8, -3.4), (0.8, -3.4), (6.0, -3.4)] + goal)
    lv.gates = [("Teleporter", (-1.5, -0.9), [("ExitNorth", (0.8, 3.1), "X1"), ("ExitSouth", (0.8, -3.4), "X2")])]
    lv.fly("FlyA", (-12.6, 4.2), [(-11.5, 4.2), (-4.0, 3.6), (2.0, 1.2), (8.8, 0.5)])
    lv.icons = [("IconA", (-8.2, 2.6), LEFT), ("IconB", (-2.8, -4.3), DOWN)]
    lv.spots = [(-7.9, 0.9), (-4.8, 1.0), (-4.4, -2.2), (-2.4, 0.9), (1.4, 1.6), (1.6, -1.6),
                (4.5, 1.7), (4.5, -1.8), (7.6, 2.0), (7.6, -1.4), (-1.2, -2.4)]
    lv.water = [("pond", [(-10.8, -2.6), (-9.6, -2.2), (-8.8, -3.0), (-9.4, -3.9), (-10.6, -3.8)], 0)]
    lv.props = [("mesa", (-10.4, 1.2), 1.3), ("mesa", (10.6, 3.4), 1.5), ("mesa", (10.4, -2.6), 1.2),
                ("mesa", (-2.6, 4.1), 1.0), ("mesa", (6.4, -4.6), 0.9), ("bones", (-3.8, 3.4), 1.2),
                ("mesa", (-11.2, 4.4), 0.8)]
    lv.decor_density = 0.8
    A, B = ["IconA"], ["IconA", "IconB"]
    lv.wave(A, ("Scout", 6, "A"))
    lv.wave(B, ("Runner", 5, "A"), ("Scout", 4, "B"))
    lv.wave(B, ("Knight", 2, "A"), ("Scout", 5, "B"), ("Bat", 3, "FlyA"))
    lv.wave(B, ("Hunter", 2, "A"), ("Wraith", 2, "B"), ("Runner", 5, "A"))
    lv.wave(B, ("Knight", 2, "A"), ("Brute", 2, "B"), ("Wraith", 2, "A"), ("Bat", 4, "FlyA"))
    lv.wave(B, ("Wraith", 3, "B"), ("Hunter", 2, "A"), ("Runner", 6, "A"), ("Knight", 2, "B"))
    lv.wave(B, ("Knight", 3, "A"), ("Brute", 2, "B"), ("Shaman", 3, "A"), ("Wyvern", 2, "FlyA"))
    lv.wave(B, ("Runner", 8, "A"), ("Knight", 4, "B"), ("Wraith", 3, "A"), ("Brute", 2, "A"), ("Hunter", 3, "B"),
            ("Bat", 5, "FlyA"))
    return lv


def level4():
    lv = Level(4, "Frozen Pass", "frozen", seed=44)
    lv.view = (-3.0, 0.0)  # the first wave's road in sight on every screen
    lv.gold, lv.countdown = 500, 12
    lv.hero = (1.6, 0.8)
    # The western road climbs round a ridge and crosses the northern one; the
    # southern road joins the northern one for the last stretch.
    lv.path("A", (-12.6, 0.8), [(-11.5, 0.8), (-7.0, 0.8), (-7.0, 2.9), (-1.2, 2.9), (-1.2, 0.8), (8.8, 0.8)],
            out=(12.6, 0.8))
    lv.path("B", (3.2, 5.6), [(3.2, 5.2), (3.2, -1.6), (8.8, -1.6)], out=(12.6, -1.6))
    lv.path("C", (-5.2, -5.6), [(-5.2, -5.2), (-5.2, -1.6), (3.2, -1.6), (8.8, -1.6)])
    lv.fly("FlyA", (-12.6, 4.4), [(-11.5, 4.4), (-3.0, 4.0), (4.0, 1.0), (8.8, -1.5)])
    lv.fly("FlyB", (-12.6, -4.2), [(-11.5, -4.2), (-2.0, -3.6), (4.5, -2.6), (8.8, 0.9)])
    lv.icons = [("IconA", (-8.2, 0.8), LEFT), ("IconB", (3.2, 4.3), UP), ("IconC", (-5.2, -4.3), DOWN)]
    lv.spots = [(-4.1, 1.85), (-4.1, -0.3), (-8.0, -0.6), (-2.0, -3.0), (0.9, -0.4), (1.3, 2.0),
                (5.0, 2.2), (5.2, -0.4), (1.4, -3.0), (5.8, -3.0), (0.8, 3.3), (7.6, 2.6)]
    lv.water = [("pond", [(-10.6, -1.6), (-8.9, -1.5), (-8.2, -2.6), (-9.0, -3.6), (-10.8, -3.4), (-11.4, -2.4)], 0),
                ("pond", [(9.6, 3.8), (11.2, 3.6), (11.6, 2.6), (10.4, 2.2), (9.4, 2.8)], 0)]
    lv.props = [("ice", (-1.0, -3.9), 1.2), ("crystal", (6.8, 4.2), 1.2), ("crystal", (-9.8, 2.4), 1.1),
                ("snowrock", (-6.2, 4.4), 1.5), ("snowrock", (10.6, -3.4), 1.6)]
    lv.decor_density = 0.9
    A, AB, ABC = ["IconA"], ["IconA", "IconB"], ["IconA", "IconB", "IconC"]
    lv.wave(A, ("Scout", 6, "A"))
    lv.wave(AB, ("Runner", 6, "A"), ("Scout", 4, "B"))
    lv.wave(ABC, ("Hunter", 3, "C"), ("Scout", 5, "A"), ("Bat", 4, "FlyA"))
    lv.wave(ABC, ("Knight", 3, "B"), ("Wraith", 2, "A"), ("Runner", 5, "C"))
    lv.wave(ABC, ("Brute", 3, "A"), ("Hunter", 3, "B"), ("Wyvern", 2, "FlyA"), ("Runner", 6, "C"))
    lv.wave(ABC, ("Troll", 1, "A"), ("Wraith", 3, "C"), ("Knight", 3, "B"), ("Bat", 5, "FlyB"))
    lv.wave(ABC, ("Knight", 3, "A"), ("Wraith", 3, "B"), ("Runner", 6, "C"), ("Shaman", 2, "A"))
    lv.wave(ABC, ("Troll", 1, "B"), ("Hunter", 3, "A"), ("Brute", 2, "C"), ("Wyvern", 2, "FlyB"), ("Runner", 5, "A"))
    lv.wave(ABC, ("Troll", 2, "A"), ("Knight", 4, "C"), ("Wraith", 3, "B"), ("Runner", 8, "A"), ("Hunter", 3, "C"),
            ("Wyvern", 2, "FlyA"), ("Bat", 5, "FlyB"))
    return lv


def level5():
    lv = Level(5, "Mire of Stones", "marsh", seed=57)
    lv.view = (-3.0, 0.0)  # the first wave's road in sight on every screen
    lv.gold, lv.countdown = 560, 12
    lv.hero = (5.0, 0.6)
    last = [(6.2, 0.6), (8.8, 0.6)]
    # Both roads end in standing stones; each sends its walkers out of the
    # northern or the southern gate, whose roads meet before the exit.
    lv.path("A", (-12.6, -0.6), [(-11.5, -0.6), (-6.8, -0.6), (-6.8, 2.8), (-1.6, 2.8)])
    lv.path("B", (-3.6, -5.6), [(-3.6, -5.2), (-3.6, -3.2), (5.6, -3.2)])
    lv.path("N", (2.2, 3.6), [(2.2, 3.6), (6.2, 3.6)] + last, out=(12.6, 0.6))
    lv.path("S", (0.2, -0.8), [(0.2, -0.8), (3.6, -0.8), (3.6, 0.6)] + last)
    exits = [("GateNorth", (2.2, 3.6), "N"), ("GateSouth", (0.2, -0.8), "S")]
    lv.gates = [("StonesWest", (-2.1, 2.8), exits), ("StonesSouth", (5.1, -3.2), [])]
    lv.fly("FlyA", (-12.6, 4.3), [(-11.5, 4.3), (-4.0, 3.9), (3.0, 2.0), (8.8, 0.7)])
    lv.fly("FlyB", (-12.6, -3.0), [(-11.5, -3.0), (-5.0, -1.8), (2.0, -2.2), (8.8, 0.5)])
    lv.icons = [("IconA", (-8.2, -0.6), LEFT), ("IconB", (-3.6, -4.3), DOWN)]
    lv.spots = [(-5.0, 1.2), (0.4, 3.0), (-5.6, -2.2), (-1.6, -1.8), (1.8, 1.6), (4.9, 2.1),
                (2.0, -2.0), (7.6, 2.4), (7.6, -0.9), (5.4, -1.5), (0.4, -4.25), (-0.2, 1.2)]
    lv.water = [("pond", [(-10.8, 1.4), (-9.2, 1.8), (-8.4, 2.8), (-9.4, 3.8), (-11.2, 3.4)], 0),
                ("pond", [(-10.6, -2.4), (-8.6, -2.2), (-8.2, -3.4), (-9.6, -4.4), (-11.2, -3.8)], 0),
                ("pond", [(9.4, -2.0), (11.4, -1.8), (11.6, -3.4), (10.2, -4.2), (9.2, -3.2)], 0),
                ("pond", [(2.4, -4.1), (3.6, -3.9), (4.0, -4.6), (3.0, -5.1), (2.1, -4.8)], 0)]
    lv.props = [("deadtree", (10.2, 3.6), 1.3), ("deadtree", (-6.2, 4.5), 1.1), ("mushroom", (-4.6, -4.2), 1.3)]
    lv.decor_density = 1.0
    A, B = ["IconA"], ["IconA", "IconB"]
    lv.wave(A, ("Scout", 6, "A"))
    lv.wave(B, ("Runner", 6, "A"), ("Scout", 5, "B"))
    lv.wave(B, ("Hunter", 3, "B"), ("Knight", 2, "A"), ("Bat", 4, "FlyA"))
    lv.wave(B, ("Wraith", 3, "A"), ("Runner", 6, "B"), ("Brute", 2, "A"))
    lv.wave(B, ("Troll", 1, "B"), ("Knight", 3, "A"), ("Hunter", 3, "A"), ("Bat", 5, "FlyB"))
    lv.wave(B, ("Wraith", 3, "B"), ("Runner", 6, "A"), ("Shaman", 3, "B"), ("Wyvern", 2, "FlyA"))
    lv.wave(B, ("Troll", 1, "A"), ("Knight", 3, "B"), ("Brute", 3, "A"), ("Hunter", 3, "B"))
    lv.wave(B, ("Runner", 10, "A"), ("Wraith", 4, "B"), ("Knight", 3, "A"), ("Wyvern", 3, "FlyB"))
    lv.wave(B, ("Troll", 2, "B"), ("Brute", 3, "A"), ("Wraith", 4, "A"), ("Hunter", 4, "B"), ("Bat", 6, "FlyA"))
    lv.wave(B, ("Troll", 2, "A"), ("Knight", 4, "B"), ("Wraith", 4, "A"), ("Runner", 8, "B"), ("Hunter", 4, "A"),
            ("Wyvern", 3, "FlyA"), ("Bat", 6, "FlyB"))
    return lv


def level6():
    lv = Level(6, "Warlord's Wood", "autumn", seed=66)
    lv.view = (-3.0, 2.0)  # the first wave's road in sight on every screen
    lv.size, lv.scroll = (24.0, 14.0), True
    lv.gold, lv.countdown = 800, 12
    lv.hero = (2.0, -3.6)
    lv.path("A", (-5.0, 7.6), [(-5.0, 6.6), (-5.0, 3.0), (-1.0, 3.0), (-1.0, 5.4), (4.0, 5.4), (4.0, 1.0), (7.0, 1.0),
                               (7.0, -3.0), (2.0, -3.0), (2.0, -6.6)], out=(2.0, -7.6))
    lv.path("B", (-12.6, -1.0), [(-11.5, -1.0), (-6.0, -1.0), (-6.0, -4.4), (2.0, -4.4), (2.0, -6.6)])
    lv.fly("FlyA", (9.5, 7.6), [(9.0, 6.8), (5.0, 2.0), (4.0, -3.5), (2.1, -6.6)])
    lv.icons = [("IconA", (-5.0, 3.6), UP), ("IconB", (-8.2, -1.0), LEFT)]
    lv.spots = [(-3.0, 4.7), (1.5, 3.7), (5.5, 3.2), (4.5, -1.0), (8.1, -1.0), (-2.8, 1.3),
                (-3.6, -2.7), (0.2, -2.0), (-8.0, 1.0), (4.4, -4.8), (-0.2, -5.9), (-7.8, -3.0)]
    lv.water = [("stream", [(12.6, 4.0), (9.6, 3.2), (8.6, 6.0), (7.0, 7.6)], 0.5),
                ("pond", [(-10.8, 4.2), (-8.8, 4.6), (-8.2, 3.4), (-9.4, 2.6), (-11.0, 3.0)], 0)]
    lv.props = [("house", (-9.8, -5.6), 1.2), ("rock", (9.8, -5.6), 1.6)]
    A, B = ["IconA"], ["IconA", "IconB"]
    lv.wave(A, ("Scout", 6, "A"))
    lv.wave(B, ("Runner", 4, "B"), ("Scout", 5, "A"))
    lv.wave(B, ("Marauder", 2, "A"), ("Hunter", 2, "B"), ("Bat", 4, "FlyA"))
    lv.wave(B, ("Knight", 2, "A"), ("Wraith", 2, "B"), ("Runner", 5, "A"))
    lv.wave(B, ("Troll", 1, "A"), ("Marauder", 2, "B"), ("Hunter", 3, "A"))
    lv.wave(B, ("Wraith", 3, "A"), ("Knight", 3, "B"), ("Wyvern", 2, "FlyA"))
    lv.wave(B, ("Runner", 5, "B"), ("Marauder", 2, "A"), ("Shaman", 2, "B"))
    lv.wave(B, ("Troll", 1, "B"), ("Knight", 2, "A"), ("Bat", 4, "FlyA"))
    lv.wave(B, ("Wraith", 3, "A"), ("Marauder", 2, "B"), ("Hunter", 3, "A"), ("Wyvern", 2, "FlyA"))
    lv.wave(B, ("Troll", 2, "A"), ("Knight", 4, "B"), ("Runner", 8, "A"))
    lv.wave(B, ("Warlord", 1, "A"), ("Knight", 2, "A"), ("Marauder", 2, "B"), ("Wraith", 2, "B"), ("Bat", 5, "FlyA"))
    return lv


def level7():
    lv = Level(7, "Long Highland", "highland", seed=77)
    lv.size, lv.scroll = (32.0, 10.0), True
    lv.gold, lv.countdown = 900, 12
    lv.hero = (4.4, 1.0)
    # A road as long as the highland: the view is dragged along it.
    lv.path("A", (-16.6, 1.8), [(-15.5, 1.8), (-11.5, 1.8), (-11.5, -2.6), (-7.5, -2.6), (-7.5, 2.4), (-3.0, 2.4),
                                (-3.0, -1.6), (2.0, -1.6), (2.0, 2.6), (6.5, 2.6), (6.5, -2.4), (11.5, -2.4),
                                (11.5, 1.6), (15.4, 1.6)], out=(16.6, 1.6))
    lv.path("B", (4.4, 5.6), [(4.4, 5.2), (4.4, 2.6), (6.5, 2.6), (6.5, -2.4), (11.5, -2.4), (11.5, 1.6), (15.4, 1.6)])
    lv.fly("FlyA", (-16.6, -4.0), [(-15.5, -4.0), (-4.0, -3.6), (6.0, -3.8), (15.4, 1.7)])
    lv.icons = [("IconA", (-6.0, 2.4), LEFT), ("IconB", (4.4, 4.3), UP)]
    lv.spots = [(-5.2, 0.4), (-9.6, 2.8), (-0.5, 0.5), (0.0, -3.3), (4.2, 0.4), (8.3, 0.3),
                (-9.4, 0.2), (9.0, -3.9), (-8.5, -4.0), (13.5, -0.4), (-13.5, -0.4), (2.4, 4.1)]
    lv.water = [("stream", [(-1.2, 5.6), (-0.6, 3.6), (-1.8, 1.0), (-0.8, -2.6), (-1.6, -5.6)], 0.45),
                ("pond", [(13.2, 3.4), (14.8, 3.8), (15.4, 2.9), (14.2, 2.4)], 0)]
    lv.props = [("house", (-13.6, 3.8), 1.2), ("house", (9.6, 4.2), 1.1), ("fence", (-12.8, 3.0), 1)]
    A, B = ["IconA"], ["IconA", "IconB"]
    lv.wave(A, ("Scout", 8, "A"))
    lv.wave(B, ("Runner", 6, "A"), ("Scout", 5, "B"))
    lv.wave(B, ("Marauder", 2, "A"), ("Hunter", 3, "B"), ("Bat", 5, "FlyA"))
    lv.wave(B, ("Knight", 3, "A"), ("Warlock", 2, "B"), ("Runner", 6, "A"))
    lv.wave(B, ("Troll", 1, "A"), ("Wraith", 3, "B"), ("Hunter", 3, "A"))
    lv.wave(B, ("Marauder", 3, "A"), ("Knight", 3, "B"), ("Wyvern", 2, "FlyA"))
    lv.wave(B, ("Runner", 8, "B"), ("Warlock", 3, "A"), ("Shaman", 3, "B"))
    lv.wave(B, ("Troll", 2, "A"), ("Knight", 3, "B"), ("Bat", 6, "FlyA"))
    lv.wave(B, ("Wraith", 4, "A"), ("Marauder", 3, "B"), ("Hunter", 3, "A"), ("Wyvern", 2, "FlyA"))
    lv.wave(B, ("Troll", 2, "B"), ("Knight", 4, "A"), ("Runner", 8, "A"))
    lv.wave(B, ("Warlock", 4, "A"), ("Marauder", 4, "B"), ("Brute", 3, "A"), ("Bat", 6, "FlyA"))
    lv.wave(B, ("Troll", 2, "A"), ("Knight", 4, "B"), ("Wraith", 4, "A"), ("Marauder", 3, "A"), ("Wyvern", 3, "FlyA"))
    return lv


def level8():
    lv = Level(8, "Ember Fields", "ember", seed=88)
    lv.view = (-3.0, 0.0)  # the first wave's road in sight on every screen
    lv.gold, lv.countdown = 900, 12
    lv.hero = (4.0, -1.0)
    tail = [(0.0, 0.8), (4.0, 0.8), (4.0, -3.0), (8.8, -3.0)]
    # The western road ends in a teleporter: a walker comes out either close
    # to the exit or at the start of the long way round.
    lv.path("A", (-12.6, 3.0), [(-11.5, 3.0), (-4.0, 3.0), (-4.0, 0.9)])
    lv.path("Near", (0.0, -1.2), [(0.0, -1.2)] + tail, out=(12.6, -3.0))
    lv.path("Far", (-8.0, -0.6), [(-8.0, -0.6), (-8.0, -3.4), (0.0, -3.4)] + tail)
    lv.path("B", (6.5, 5.6), [(6.5, 5.2), (6.5, -3.0), (8.8, -3.0)])
    lv.gates = [("Teleporter", (-4.0, 1.4), [("ExitNear", (0.0, -1.2), "Near"), ("ExitFar", (-8.0, -0.6), "Far")])]
    lv.fly("FlyA", (-12.6, -4.4), [(-11.5, -4.4), (-3.0, -4.2), (4.0, -4.0), (8.8, -3.1)])
    lv.fly("FlyB", (9.5, 5.6), [(9.0, 5.0), (2.0, 2.0), (4.2, -2.0), (8.8, -2.9)])
    lv.icons = [("IconA", (-8.2, 3.0), LEFT), ("IconB", (6.5, 4.3), UP)]
    lv.spots = [(-6.0, -1.8), (-2.0, 1.5), (-2.0, -1.8), (2.0, -1.2), (2.0, 2.3), (5.3, -1.0),
                (8.0, -0.8), (-2.0, -4.3), (2.0, -4.3), (8.0, 2.6), (-6.2, 1.4)]
    lv.water = [("stream", [(-12.6, -1.2), (-10.2, -2.2), (-9.6, -4.4), (-10.4, -5.6)], 0.45),
                ("stream", [(12.6, 1.6), (10.2, 0.4), (9.8, -1.4), (10.6, -5.6)], 0.45)]
    A, B = ["IconA"], ["IconA", "IconB"]
    lv.wave(A, ("Scout", 8, "A"))
    lv.wave(B, ("Runner", 6, "A"), ("Scout", 5, "B"))
    lv.wave(B, ("Marauder", 2, "A"), ("Warlock", 2, "B"), ("Bat", 5, "FlyA"))
    lv.wave(B, ("Knight", 3, "A"), ("Wraith", 2, "B"), ("Runner", 6, "A"))
    lv.wave(B, ("Troll", 1, "A"), ("Hunter", 3, "B"), ("Wyvern", 2, "FlyB"))
    lv.wave(B, ("Marauder", 3, "B"), ("Warlock", 3, "A"), ("Bat", 5, "FlyA"))
    lv.wave(B, ("Runner", 8, "A"), ("Knight", 3, "B"), ("Shaman", 3, "A"))
    lv.wave(B, ("Troll", 2, "A"), ("Wraith", 3, "B"), ("Wyvern", 2, "FlyB"))
    lv.wave(B, ("Marauder", 3, "A"), ("Warlock", 3, "B"), ("Hunter", 3, "A"), ("Bat", 6, "FlyA"))
    lv.wave(B, ("Troll", 2, "B"), ("Knight", 4, "A"), ("Runner", 8, "A"))
    lv.wave(B, ("Warlock", 4, "A"), ("Marauder", 3, "B"), ("Brute", 3, "A"), ("Wyvern", 3, "FlyB"))
    lv.wave(B, ("Troll", 2, "A"), ("Knight", 3, "B"), ("Wraith", 4, "A"), ("Bat", 6, "FlyA"))
    lv.wave(B, ("Troll", 3, "A"), ("Marauder", 4, "B"), ("Warlock", 4, "A"), ("Knight", 4, "B"), ("Wyvern", 3, "FlyB"))
    return lv


def level9():
    lv = Level(9, "Heather Crossing", "moor", seed=93)
    lv.view = (-6.0, 1.0)  # the first wave's road in sight on every screen
    lv.size, lv.scroll = (28.0, 12.0), True
    lv.gold, lv.countdown = 850, 14
    lv.hero = (7.5, 0.0)
    # The two western roads cross in the middle of the moor; the northern
    # one joins the second for its last bends before the eastern pass.
    last = [(9.0, 0.0), (13.2, 0.0)]
    lv.path("A", (-14.6, 3.8), [(-13.5, 3.8), (-4.0, 3.8), (-4.0, -3.0), (5.0, -3.0), (5.0, 0.0)] + last,
            out=(14.6, 0.0))
    lv.path("B", (-14.6, -1.0), [(-13.5, -1.0), (1.5, -1.0), (1.5, 3.0), (9.0, 3.0)] + last)
    lv.path("C", (4.0, 6.6), [(4.0, 5.9), (4.0, 3.0), (9.0, 3.0)] + last)
    lv.fly("FlyA", (-14.6, 5.2), [(-13.5, 5.2), (-5.0, 5.0), (4.0, 1.5), (13.2, 0.1)])
    lv.fly("FlyB", (-14.6, -5.0), [(-13.5, -5.0), (-3.0, -5.2), (6.0, -1.5), (13.2, -0.1)])
    lv.icons = [("IconA", (-11.5, 3.8), LEFT), ("IconB", (-11.5, -1.0), LEFT), ("IconC", (4.0, 4.8), UP)]
    lv.spots = [(-10.0, 2.2), (-7.0, 2.5), (-8.5, 0.6), (-10.0, -2.6), (-5.6, 0.6), (-2.4, 0.6), (-5.6, -2.6),
                (-2.4, -4.6), (1.5, -4.6), (3.2, -1.5), (0.0, 1.6), (3.0, 1.5), (2.6, 4.6), (5.6, 4.6),
                (7.2, 1.5), (6.6, -1.6), (9.0, -1.7), (10.6, 1.6), (11.0, -1.6)]
    lv.water = [("stream", [(-14.6, -4.2), (-9.0, -4.9), (-5.0, -4.6), (-3.2, -6.6)], 0.5),
                ("pond", [(10.1, 5.3), (12.1, 5.5), (12.9, 4.4), (11.6, 3.8), (10.2, 4.2)], 0)]
    lv.props = [("rock", (-12.4, 0.9), 1.6), ("rock", (8.0, -4.6), 1.5), ("pine", (-1.0, 5.4), 1.3),
                ("heather", (6.0, -4.4), 1.2), ("heather", (-7.5, -4.0), 1.1)]
    lv.decor_density = 0.9
    AB, ABC = ["IconA", "IconB"], ["IconA", "IconB", "IconC"]
    lv.wave(AB, ("Scout", 8, "A"))
    lv.wave(AB, ("Runner", 6, "B"), ("Scout", 6, "A"))
    lv.wave(ABC, ("Marauder", 3, "A"), ("Hunter", 3, "B"), ("Bat", 5, "FlyA"))
    lv.wave(ABC, ("Knight", 3, "C"), ("Warlock", 2, "A"), ("Runner", 6, "B"))
    lv.wave(ABC, ("Brute", 3, "B"), ("Wraith", 3, "A"), ("Marauder", 3, "C"), ("Wyvern", 2, "FlyB"))
    lv.wave(ABC, ("Troll", 1, "A"), ("Warlock", 3, "C"), ("Knight", 3, "B"), ("Bat", 6, "FlyA"))
    lv.wave(ABC, ("Marauder", 5, "B"), ("Shaman", 3, "A"), ("Wraith", 3, "C"), ("Hunter", 3, "B"))
    # From wave 8 on, ironclads: armour that arrows, soldiers and the hero
    # hardly dent, so the spells and shells must be there; from wave 9 on,
    # hexguards, whose rune shields turn spells aside.
    lv.wave(ABC, ("Troll", 2, "B"), ("Knight", 4, "A"), ("Ironclad", 2, "C"), ("Runner", 8, "C"), ("Wyvern", 3, "FlyB"))
    lv.wave(ABC, ("Warlock", 4, "A"), ("Marauder", 4, "C"), ("Ironclad", 3, "B"), ("Hexguard", 2, "A"), ("Bat", 6, "FlyA"))
    lv.wave(ABC, ("Knight", 4, "B"), ("Wraith", 4, "A"), ("Ironclad", 3, "C"), ("Hexguard", 3, "B"), ("Wyvern", 3, "FlyB"))
    lv.wave(ABC, ("Troll", 2, "A"), ("Marauder", 6, "B"), ("Warlock", 4, "C"), ("Ironclad", 3, "A"), ("Hexguard", 3, "C"),
            ("Bat", 6, "FlyA"))
    lv.wave(ABC, ("Knight", 5, "A"), ("Wraith", 5, "B"), ("Ironclad", 4, "C"), ("Hexguard", 4, "B"), ("Runner", 10, "C"),
            ("Shaman", 3, "A"), ("Wyvern", 3, "FlyB"))
    lv.wave(ABC, ("Troll", 3, "B"), ("Ironclad", 5, "A"), ("Hexguard", 4, "C"), ("Marauder", 6, "C"), ("Warlock", 4, "A"),
            ("Bat", 8, "FlyA"))
    lv.wave(ABC, ("Warlord", 1, "A"), ("Ironclad", 5, "B"), ("Hexguard", 4, "C"), ("Troll", 2, "B"), ("Knight", 5, "C"),
            ("Wraith", 5, "B"), ("Marauder", 6, "A"), ("Wyvern", 3, "FlyA"), ("Bat", 6, "FlyB"))
    return lv


def level10():
    lv = Level(10, "The Ashen Throne", "ashen", seed=101)
    lv.view = (-7.0, 2.5)  # the first wave's road in sight on every screen
    lv.size, lv.scroll = (30.0, 15.0), True
    lv.gold, lv.countdown = 1000, 14
    lv.hero = (1.0, -4.0)
    # Three roads meet before the gate at the southern edge: the long western
    # one winds down the slope, the northern one comes through the lava
    # fields, the eastern one circles round the last ridge.
    tail = [(0.0, -4.0), (0.0, -6.4)]
    lv.path("A", (-15.6, 3.5), [(-14.5, 3.5), (-9.0, 3.5), (-9.0, -1.0), (-4.5, -1.0), (-4.5, -4.0)] + tail,
            out=(0.0, -8.1))
    lv.path("B", (-1.5, 8.1), [(-1.5, 7.2), (-1.5, 2.2), (2.0, 2.2), (2.0, -4.0)] + tail)
    lv.path("C", (15.6, -1.0), [(14.5, -1.0), (8.5, -1.0), (8.5, -5.5), (0.0, -5.5), (0.0, -6.4)])
    lv.fly("FlyA", (-15.6, 6.6), [(-14.5, 6.4), (-7.0, 5.0), (-2.0, -1.0), (0.0, -6.4)])
    lv.fly("FlyB", (15.6, 5.6), [(14.5, 5.4), (7.0, 4.0), (3.5, -2.0), (0.1, -6.4)])
    lv.icons = [("IconA", (-12.0, 3.5), LEFT), ("IconB", (-1.5, 6.0), UP), ("IconC", (12.0, -1.0), RIGHT)]
    lv.spots = [(-11.0, 2.0), (-7.5, 2.0), (-10.5, -2.5), (-6.5, 0.5), (-3.0, -2.5), (-6.0, -5.5),
                (-1.6, -5.6), (-3.2, 5.0), (0.3, 4.2), (0.2, 0.5), (3.7, 0.6), (0.4, -2.4),
                (11.5, 0.6), (11.5, -2.6), (6.8, -2.5), (10.2, -4.2), (4.5, -3.9), (3.5, -7.0)]
    lv.water = [("stream", [(-15.6, -5.0), (-11.0, -4.0), (-8.0, -6.6), (-6.5, -8.0)], 0.6),
                ("stream", [(4.0, 8.0), (5.0, 4.5), (8.0, 3.0), (11.0, 4.0), (15.6, 3.0)], 0.6),
                ("pond", [(-12.8, 6.2), (-10.6, 6.6), (-9.6, 5.6), (-11.0, 4.8), (-12.8, 5.0)], 0)]
    lv.props = [("basalt", (-13.2, -1.0), 1.4), ("basalt", (6.0, -6.6), 1.3), ("basalt", (13.0, 6.2), 1.5),
                ("basalt", (-5.5, 6.6), 1.2), ("bones", (4.5, 2.0), 1.3), ("bones", (-12.5, 0.6), 1.1)]
    lv.decor_density = 0.9
    A, AB, ABC = ["IconA"], ["IconA", "IconB"], ["IconA", "IconB", "IconC"]
    lv.wave(A, ("Scout", 8, "A"))
    lv.wave(AB, ("Runner", 6, "A"), ("Scout", 6, "B"))
    lv.wave(ABC, ("Marauder", 3, "C"), ("Hunter", 3, "A"), ("Bat", 5, "FlyA"))
    lv.wave(ABC, ("Knight", 3, "B"), ("Warlock", 2, "C"), ("Runner", 6, "A"))
    lv.wave(ABC, ("Brute", 3, "A"), ("Wraith", 3, "B"), ("Marauder", 3, "C"), ("Wyvern", 2, "FlyB"))
    lv.wave(ABC, ("Troll", 1, "A"), ("Warlock", 3, "B"), ("Knight", 3, "C"), ("Bat", 6, "FlyA"))
    lv.wave(ABC, ("Marauder", 5, "A"), ("Shaman", 3, "B"), ("Wraith", 3, "C"), ("Hunter", 3, "A"))
    # Ironclads from wave 10 on: only spells and heavy shells get through.
    lv.wave(ABC, ("Troll", 2, "C"), ("Knight", 4, "A"), ("Runner", 8, "B"), ("Wyvern", 3, "FlyB"))
    lv.wave(ABC, ("Warlock", 4, "A"), ("Marauder", 4, "B"), ("Bat", 6, "FlyA"), ("Wyvern", 2, "FlyB"))
    lv.wave(ABC, ("Warlord", 1, "A"), ("Knight", 4, "B"), ("Ironclad", 2, "A"), ("Wraith", 4, "C"), ("Hunter", 3, "A"))
    lv.wave(ABC, ("Troll", 2, "B"), ("Marauder", 6, "C"), ("Ironclad", 3, "B"), ("Warlock", 4, "A"), ("Wyvern", 3, "FlyA"))
    lv.wave(ABC, ("Knight", 5, "A"), ("Wraith", 5, "B"), ("Ironclad", 3, "C"), ("Runner", 10, "C"), ("Shaman", 3, "A"),
            ("Bat", 8, "FlyB"))
    lv.wave(ABC, ("Troll", 3, "A"), ("Ironclad", 2, "B"), ("Marauder", 6, "C"), ("Warlock", 4, "B"), ("Wyvern", 4, "FlyA"))
    lv.wave(ABC, ("Warlord", 1, "C"), ("Ironclad", 2, "A"), ("Knight", 5, "B"), ("Wraith", 5, "A"), ("Marauder", 6, "A"),
            ("Hunter", 4, "C"), ("Bat", 8, "FlyA"), ("Wyvern", 3, "FlyB"))
    lv.wave(ABC, ("DreadKing", 1, "A"), ("Ironclad", 2, "C"), ("Troll", 2, "B"), ("Knight", 5, "C"), ("Warlock", 5, "A"),
            ("Marauder", 6, "B"), ("Wraith", 5, "C"), ("Wyvern", 4, "FlyA"), ("Bat", 8, "FlyB"))
    return lv


LEVELS = {2: level2, 3: level3, 4: level4, 5: level5, 6: level6, 7: level7, 8: level8, 9: level9, 10: level10}

if __name__ == "__main__":
    wanted = [int(a) for a in sys.argv[1:]] or sorted(LEVELS)
    for n in wanted:
        build(LEVELS[n]())
