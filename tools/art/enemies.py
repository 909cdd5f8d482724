#!/usr/bin/env python3
"""Draws the campaign's ground attackers: every kind is one figure with its
own colours, headgear and weapon, in three walking directions (two frames
each) and a fallen pose. Bosses add a cape behind the figure. Writes
assets/sprites/enemy_<kind>_*.svg.

  python3 tools/art/enemies.py
"""
import math
import os

INK = "#2b2118"
OUT = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "sprites")


def limb(points, colour, width):
    pts = " ".join(f"{x:.1f},{y:.1f}" for x, y in points)
    return (f'<polyline points="{pts}" fill="none" stroke="{INK}" stroke-width="{width + 6}"/>'
            f'<polyline points="{pts}" fill="none" stroke="{colour}" stroke-width="{width}"/>')


def boot(x, y, colour, facing=1):
    return (f'<path d="M{x - 6 * facing},{y + 5} L{x - 6 * facing},{y - 2} L{x + 2 * facing},{y - 2} '
            f'Q{x + 9 * facing},{y} {x + 10 * facing},{y + 5} Z" fill="{colour}" stroke="{INK}" stroke-width="3"/>')


class Kind:
    def __init__(self, name, skin, skin_dark, cloth, cloth_dark, cloth_light, head, weapon,
                 ears=True, ghost=False, boots="#5a3a20", eye="#f5d742", belly=1.0, cape=None, shielded=None):
        self.__dict__.update(locals())
        del self.__dict__["self"]
        if shielded is None:
            self.shielded = weapon == "sword"


# ------------------------------------------------------------------ parts

def weapon_side(k, hand):
    x, y = hand
    w = k.weapon
    if w == "dagger":
        return (f'<polygon points="{x + 2},{y - 3} {x + 16},{y - 12} {x + 4},{y + 3}" fill="#d8d8d8" stroke="{INK}" stroke-width="2.5"/>'
                f'<polyline points="{x - 2},{y + 3} {x + 5},{y - 4}" stroke="{INK}" stroke-width="4"/>')
    if w == "bow":
        return (f'<path d="M{x + 2},{y - 24} Q{x + 16},{y} {x + 2},{y + 24}" fill="none" stroke="{INK}" stroke-width="6"/>'
                f'<path d="M{x + 2},{y - 24} Q{x + 16},{y} {x + 2},{y + 24}" fill="none" stroke="#a8733f" stroke-width="3"/>'
                f'<polyline points="{x + 2},{y - 24} {x - 4},{y} {x + 2},{y + 24}" fill="none" stroke="#f4f0e0" stroke-width="1.2"/>')
    if w == "sword":
        return (f'<polygon points="{x + 1},{y - 4} {x + 5},{y - 34} {x + 9},{y - 4}" fill="#e4e8ec" stroke="{INK}" stroke-width="2.5"/>'
                f'<polyline points="{x - 3},{y - 4} {x + 13},{y - 4}" stroke="{INK}" stroke-width="4.5"/>'
                f'<polyline points="{x + 5},{y - 3} {x + 5},{y + 4}" stroke="#5a3a20" stroke-width="4"/>')
    if w == "club":
        return (f'<path d="M{x - 2},{y + 4} L{x + 6},{y - 24} Q{x + 14},{y - 34} {x + 18},{y - 22} L{x + 4},{y + 6} Z" '
                f'fill="#8a5a32" stroke="{INK}" stroke-width="3"/>'
                f'<circle cx="{x + 12}" cy="{y - 24}" r="2" fill="#d8d8d8" stroke="{INK}" stroke-width="1.2"/>'
                f'<circle cx="{x + 8}" cy="{y - 16}" r="2" fill="#d8d8d8" stroke="{INK}" stroke-width="1.2"/>')
    if w == "scythe":
        return (f'<polyline points="{x},{y + 20} {x + 4},{y - 30}" stroke="{INK}" stroke-width="6"/>'
                f'<polyline points="{x},{y + 20} {x + 4},{y - 30}" stroke="#5b4a6e" stroke-width="3"/>'
                f'<path d="M{x + 4},{y - 30} Q{x + 26},{y - 32} {x + 30},{y - 14} Q{x + 20},{y - 26} {x + 4},{y - 24} Z" '
                f'fill="#bfe3e0" stroke="{INK}" stroke-width="2.5"/>')
    if w == "axe":
        return (f'<polyline points="{x - 1},{y + 6} {x + 6},{y - 26}" stroke="{INK}" stroke-width="6"/>'
                f'<polyline points="{x - 1},{y + 6} {x + 6},{y - 26}" stroke="#8a5a32" stroke-width="3"/>'
                f'<path d="M{x + 4},{y - 24} Q{x + 18},{y - 30} {x + 20},{y - 14} Q{x + 12},{y - 18} {x + 3},{y - 15} Z" '
                f'fill="#cfd6dc" stroke="{INK}" stroke-width="2.5"/>')
    if w == "greataxe":
        return (f'<polyline points="{x - 2},{y + 16} {x + 6},{y - 34}" stroke="{INK}" stroke-width="7"/>'
                f'<polyline points="{x - 2},{y + 16} {x + 6},{y - 34}" stroke="#5a3a20" stroke-width="3.5"/>'
                f'<path d="M{x + 5},{y - 32} Q{x + 26},{y - 40} {x + 28},{y - 16} Q{x + 16},{y - 22} {x + 3},{y - 20} Z" '
                f'fill="#dfe6ec" stroke="{INK}" stroke-width="3"/>'
                f'<path d="M{x + 4},{y - 32} Q{x - 16},{y - 40} {x - 17},{y - 18} Q{x - 6},{y - 23} {x + 3},{y - 20} Z" '
                f'fill="#b8c2cc" stroke="{INK}" stroke-width="3"/>'
                f'<circle cx="{x + 4}" cy="{y - 26}" r="3" fill="#f2c230" stroke="{INK}" stroke-width="1.5"/>')
    if w == "mace":
        return (f'<polyline points="{x - 1},{y + 6} {x + 5},{y - 22}" stroke="{INK}" stroke-width="6"/>'
                f'<polyline points="{x - 1},{y + 6} {x + 5},{y - 22}" stroke="#5a3a20" stroke-width="3"/>'
                f'<circle cx="{x + 6}" cy="{y - 27}" r="8" fill="#7c8894" stroke="{INK}" stroke-width="3"/>'
                + "".join(f'<polygon points="{x + 6 + 7 * dx},{y - 27 + 7 * dy} {x + 6 + 13 * dx},{y - 27 + 13 * dy} '
                          f'{x + 6 + 7 * dx - 3 * dy},{y - 27 + 7 * dy + 3 * dx}" fill="#c9d2da" stroke="{INK}" stroke-width="2"/>'
                          for dx, dy in ((0, -1), (1, 0), (-1, 0), (0.7, -0.7), (-0.7, -0.7))))
    if w == "staff":
        return (f'<polyline points="{x},{y + 22} {x + 3},{y - 28}" stroke="{INK}" stroke-width="6"/>'
                f'<polyline points="{x},{y + 22} {x + 3},{y - 28}" stroke="#6b4a2f" stroke-width="3"/>'
                f'<circle cx="{x + 3}" cy="{y - 32}" r="8" fill="{k.eye}" fill-opacity="0.35"/>'
                f'<circle cx="{x + 3}" cy="{y - 32}" r="4.5" fill="{k.eye}" stroke="{INK}" stroke-width="2"/>')
    return ""


def cape(k, cx, top, bottom, frame, view):
    """A boss's cape, drawn first so the figure stands in front of it."""
    sway = 4 if frame else -4
    if view == "side":
        d = (f'M{cx - 4},{top} Q{cx - 24},{top + 14} {cx - 28 + sway},{bottom} L{cx - 8 + sway},{bottom + 2} '
             f'Q{cx - 6},{top + 20} {cx + 6},{top} Z')
    else:
        d = (f'M{cx - 15},{top} Q{cx - 24},{top + 20} {cx - 22 + sway},{bottom} L{cx + 22 + sway},{bottom} '
             f'Q{cx + 24},{top + 20} {cx + 15},{top} Z')
    return f'<path d="{d}" fill="{k.cape}" stroke="{INK}" stroke-width="3"/>'


def shield(x, y):
    return (f'<path d="M{x - 11},{y - 12} L{x + 11},{y - 12} L{x + 11},{y + 2} Q{x},{y + 16} {x - 11},{y + 2} Z" '
            f'fill="#7c8894" stroke="{INK}" stroke-width="3"/>'
            f'<path d="M{x - 4},{y - 12} L{x + 4},{y - 12} L{x + 4},{y + 9} Q{x},{y + 12} {x - 4},{y + 9} Z" fill="#c8402f"/>')


def headgear(k, cx, cy, view):
    """Headgear over a head of radius 16 at (cx, cy); view is side, front or back."""
    h = k.head
    if h == "helmet":
        out = (f'<path d="M{cx - 17},{cy + 2} Q{cx - 17},{cy - 19} {cx},{cy - 19} Q{cx + 17},{cy - 19} {cx + 17},{cy + 2} '
               f'L{cx + 17},{cy + 6} L{cx - 17},{cy + 6} Z" fill="#9aa6b2" stroke="{INK}" stroke-width="3"/>'
               f'<path d="M{cx - 11},{cy - 12} Q{cx - 4},{cy - 17} {cx + 3},{cy - 16}" fill="none" stroke="#dfe6ec" stroke-width="3"/>')
        if view != "back":
            slit = cx + (6 if view == "side" else 0)
            out += (f'<rect x="{slit - (5 if view == "side" else 10)}" y="{cy - 3}" width="{10 if view == "side" else 20}" height="4" '
                    f'fill="{INK}"/>')
        out += f'<path d="M{cx - 3},{cy - 19} L{cx},{cy - 30} L{cx + 3},{cy - 19} Z" fill="#c8402f" stroke="{INK}" stroke-width="2.5"/>'
        return out
    if h == "hood":
        tip = cx - 12 if view == "side" else cx
        return (f'<path d="M{cx - 19},{cy + 10} Q{cx - 20},{cy - 14} {tip},{cy - 24} Q{cx + 18},{cy - 16} {cx + 19},{cy + 10} '
                f'Q{cx + 14},{cy - 6} {cx},{cy - 7} Q{cx - 14},{cy - 6} {cx - 19},{cy + 10} Z" fill="{k.cloth}" stroke="{INK}" stroke-width="3"/>'
                + (f'<path d="M{cx - 19},{cy + 10} Q{cx - 20},{cy - 14} {tip},{cy - 24} Q{cx + 18},{cy - 16} {cx + 19},{cy + 10} Z" '
                   f'fill="{k.cloth}" stroke="{INK}" stroke-width="3"/>' if view == "back" else ""))
    if h == "horns":
        return (f'<path d="M{cx - 12},{cy - 10} Q{cx - 26},{cy - 14} {cx - 24},{cy - 30} Q{cx - 18},{cy - 18} {cx - 7},{cy - 15} Z" '
                f'fill="#f1e6c8" stroke="{INK}" stroke-width="2.5"/>'
                f'<path d="M{cx + 12},{cy - 10} Q{cx + 26},{cy - 14} {cx + 24},{cy - 30} Q{cx + 18},{cy - 18} {cx + 7},{cy - 15} Z" '
                f'fill="#f1e6c8" stroke="{INK}" stroke-width="2.5"/>')
    if h == "mohawk":
        ridge = cx - 4 if view == "side" else cx
        return (f'<path d="M{ridge - 5},{cy - 13} Q{ridge - 10},{cy - 32} {ridge + 2},{cy - 34} Q{ridge + 8},{cy - 28} {ridge + 5},{cy - 14} Z" '
                f'fill="{k.cloth_light}" stroke="{INK}" stroke-width="2.5"/>'
                f'<path d="M{cx - 16},{cy - 2} L{cx + 16},{cy - 2}" stroke="{INK}" stroke-width="5"/>'
                f'<path d="M{cx - 16},{cy - 2} L{cx + 16},{cy - 2}" stroke="#8a5a32" stroke-width="2.5"/>')
    if h == "warhelm":
        out = (f'<path d="M{cx - 12},{cy - 10} Q{cx - 30},{cy - 10} {cx - 30},{cy - 34} Q{cx - 22},{cy - 20} {cx - 8},{cy - 17} Z" '
               f'fill="#f1e6c8" stroke="{INK}" stroke-width="2.5"/>'
               f'<path d="M{cx + 12},{cy - 10} Q{cx + 30},{cy - 10} {cx + 30},{cy - 34} Q{cx + 22},{cy - 20} {cx + 8},{cy - 17} Z" '
               f'fill="#f1e6c8" stroke="{INK}" stroke-width="2.5"/>'
               f'<path d="M{cx - 18},{cy + 1} Q{cx - 18},{cy - 20} {cx},{cy - 20} Q{cx + 18},{cy - 20} {cx + 18},{cy + 1} '
               f'L{cx + 18},{cy + 4} L{cx - 18},{cy + 4} Z" fill="#5e6670" stroke="{INK}" stroke-width="3"/>'
               f'<path d="M{cx - 12},{cy - 13} Q{cx - 4},{cy - 18} {cx + 4},{cy - 17}" fill="none" stroke="#a8b2bc" stroke-width="3"/>')
        if view != "back":
            nose = cx + (8 if view == "side" else 0)
            out += f'<rect x="{nose - 2}" y="{cy - 4}" width="4" height="12" fill="#5e6670" stroke="{INK}" stroke-width="2"/>'
        return out
    if h == "crown":
        pts = " ".join(f"{cx - 15 + i * 7.5},{cy - 12 - (12 if i % 2 == 0 else 4)}" for i in range(5))
        return (f'<path d="M{cx - 17},{cy + 8} Q{cx - 20},{cy - 16} {cx},{cy - 20} Q{cx + 20},{cy - 16} {cx + 17},{cy + 8} '
                f'Q{cx},{cy - 4} {cx - 17},{cy + 8} Z" fill="{k.cloth}" stroke="{INK}" stroke-width="3"/>'
                f'<polygon points="{cx - 16},{cy - 10} {pts} {cx + 16},{cy - 10}" fill="#f2c230" stroke="{INK}" stroke-width="2.5"/>'
                f'<circle cx="{cx}" cy="{cy - 16}" r="2.6" fill="#c8402f" stroke="{INK}" stroke-width="1.2"/>')
    if h == "bandana":
        knot = cx - 16 if view != "front" else cx + 14
        return (f'<path d="M{cx - 16},{cy - 4} Q{cx - 15},{cy - 18} {cx},{cy - 18} Q{cx + 15},{cy - 18} {cx + 16},{cy - 4} '
                f'Q{cx},{cy - 9} {cx - 16},{cy - 4} Z" fill="{k.cloth_light}" stroke="{INK}" stroke-width="3"/>'
                f'<path d="M{knot},{cy - 8} L{knot - 9},{cy - 2} L{knot - 3},{cy + 2} Z" fill="{k.cloth_light}" stroke="{INK}" stroke-width="2.5"/>')
    return ""


def head(k, cx, cy, view, dead=False):
    out = ""
    if k.ears and view != "back":
        if view == "side":
            out += f'<path d="M{cx - 10},{cy} L{cx - 30},{cy - 9} Q{cx - 22},{cy + 6} {cx - 10},{cy + 9} Z" fill="{k.skin}" stroke="{INK}" stroke-width="3"/>'
        else:
            for s in (-1, 1):
                out += (f'<path d="M{cx + 12 * s},{cy - 2} L{cx + 32 * s},{cy - 10} Q{cx + 24 * s},{cy + 6} {cx + 12 * s},{cy + 8} Z" '
                        f'fill="{k.skin}" stroke="{INK}" stroke-width="3"/>')
    elif k.ears:
        for s in (-1, 1):
            out += (f'<path d="M{cx + 12 * s},{cy - 2} L{cx + 32 * s},{cy - 10} Q{cx + 24 * s},{cy + 6} {cx + 12 * s},{cy + 8} Z" '
                    f'fill="{k.skin}" stroke="{INK}" stroke-width="3"/>')
    face = k.skin if not k.ghost else "#1d1a2a"
    out += f'<circle cx="{cx}" cy="{cy}" r="16" fill="{face}" stroke="{INK}" stroke-width="3"/>'
    out += f'<path d="M{cx + 15},{cy + 5} A16,16 0 0 1 {cx - 13},{cy + 9} A22,22 0 0 0 {cx + 15},{cy + 5} Z" fill="{k.skin_dark}"/>'
    out += headgear(k, cx, cy, view)
    if view == "back":
        return out
    eyes = [(cx + 7, cy + 1)] if view == "side" else [(cx - 6, cy + 1), (cx + 6, cy + 1)]
    for ex, ey in eyes:
        if dead:
            out += (f'<polyline points="{ex - 3},{ey - 3} {ex + 3},{ey + 3}" stroke="{INK}" stroke-width="2.2"/>'
                    f'<polyline points="{ex - 3},{ey + 3} {ex + 3},{ey - 3}" stroke="{INK}" stroke-width="2.2"/>')
        elif k.head == "helmet":
            out += f'<circle cx="{ex}" cy="{ey - 1}" r="1.6" fill="{k.eye}"/>'
        else:
            out += (f'<ellipse cx="{ex}" cy="{ey}" rx="3.6" ry="3.2" fill="{k.eye}" stroke="{INK}" stroke-width="1.6"/>'
                    f'<circle cx="{ex + (1 if view == "side" else 0)}" cy="{ey + 0.4}" r="1.5" fill="{INK}"/>')
    if k.head not in ("helmet",) and not k.ghost:
        mx = cx + 6 if view == "side" else cx
        out += f'<path d="M{mx - 5},{cy + 9} Q{mx},{cy + 12} {mx + 5},{cy + 9}" fill="none" stroke="{INK}" stroke-width="2.4"/>'
    return out


def torso(k, cx, top, bottom, view):
    w = 13 * k.belly
    body = (f'M{cx - w},{top + 2} Q{cx},{top - 3} {cx + w},{top + 2} Q{cx + w + 5},{(top + bottom) / 2} {cx + w + 1},{bottom} '
            f'L{cx - w - 1},{bottom} Q{cx - w - 5},{(top + bottom) / 2} {cx - w},{top + 2} Z')
    out = f'<path d="{body}" fill="{k.cloth}"/>'
    out += (f'<path d="M{cx + w - 4},{top + 1} Q{cx + w + 5},{(top + bottom) / 2} {cx + w + 1},{bottom} L{cx + w - 7},{bottom} '
            f'Q{cx + w - 2},{(top + bottom) / 2} {cx + w - 4},{top + 1} Z" fill="{k.cloth_dark}"/>')
    out += f'<rect x="{cx - w - 2}" y="{bottom - 9}" width="{2 * w + 4}" height="5" fill="{k.cloth_dark}"/>'
    if view != "back":
        out += f'<rect x="{cx - 2.5}" y="{bottom - 9.5}" width="5" height="6" fill="#f2c230" stroke="{INK}" stroke-width="1.5"/>'
    out += f'<path d="{body}" fill="none" stroke="{INK}" stroke-width="3"/>'
    return out


def robe(k, cx, top, bottom, frame):
    sway = 3 if frame else -3
    hem = " ".join(f"L{cx + 20 - i * 8 + sway},{bottom + (4 if i % 2 else -2)}" for i in range(6))
    d = f'M{cx - 13},{top + 2} Q{cx},{top - 3} {cx + 13},{top + 2} Q{cx + 20},{top + 20} {cx + 20 + sway},{bottom} {hem} Q{cx - 20},{top + 20} {cx - 13},{top + 2} Z'
    return (f'<path d="{d}" fill="{k.cloth}" stroke="{INK}" stroke-width="3"/>'
            f'<path d="M{cx + 6},{top + 2} Q{cx + 14},{top + 22} {cx + 12 + sway},{bottom} L{cx + 4 + sway},{bottom} Q{cx + 8},{top + 20} {cx + 6},{top + 2} Z" fill="{k.cloth_dark}"/>')


# ------------------------------------------------------------------ views

def side(k, frame, dead=False):
    s = 1 if frame == 0 else -1
    parts = [cape(k, 50, 48, 88, frame, "side")] if k.cape else []
    if not k.ghost:
        parts.append(limb([(48, 72), (46 - 5 * s, 82.5), (40 - 6 * s, 90)], k.skin_dark, 6))
        parts.append(boot(40 - 6 * s, 90, k.boots))
    back_arm = [(46, 55), (41 + 3 * s, 63), (36 + 4 * s, 68)]
    parts.append(limb(back_arm, k.skin_dark, 5.5))
    if k.shielded:
        parts.append(shield(36 + 4 * s, 66))
    if k.ghost:
        parts.append(robe(k, 52, 50, 90, frame))
    else:
        parts.append(torso(k, 52, 50, 76, "side"))
        parts.append(limb([(55, 73), (60 + 5 * s, 83), (62 + 6 * s, 90)], k.skin, 6))
        parts.append(boot(62 + 6 * s, 90, k.boots))
    parts.append(head(k, 54, 35, "side", dead))
    hand = (70 - 2 * s, 60)
    parts.append(limb([(54, 55), (61, 64), hand], k.skin, 5.5))
    parts.append(weapon_side(k, hand))
    parts.append(f'<circle cx="{hand[0]}" cy="{hand[1]}" r="3.8" fill="{k.skin}" stroke="{INK}" stroke-width="2.2"/>')
    return "".join(parts)


def front(k, frame, view):
    s = 1 if frame == 0 else -1
    parts = [cape(k, 50, 48, 88, frame, view)] if k.cape and view == "front" else []
    if not k.ghost:
        for x, lift in ((44, 3 * s), (56, -3 * s)):
            parts.append(limb([(x, 72), (x, 83 - max(lift, 0)), (x, 90 - max(lift, 0))], k.skin, 6.5))
            parts.append(boot(x, 90 - max(lift, 0), k.boots))
    arms = [[(38, 56), (31, 64 + 2 * s)], [(62, 56), (70, 66 - 2 * s)]]
    if view == "back":
        parts.append(torso(k, 50, 50, 76, "back") if not k.ghost else robe(k, 50, 50, 90, frame))
    if k.cape and view == "back":
        parts.append(cape(k, 50, 48, 88, frame, view))
    held = arms[1][-1] if view == "front" else arms[0][-1]
    for arm in arms:
        parts.append(limb(arm, k.skin, 5.5))
    if view == "front":
        parts.append(torso(k, 50, 50, 76, "front") if not k.ghost else robe(k, 50, 50, 90, frame))
    if k.shielded:
        other = arms[0][-1] if view == "front" else arms[1][-1]
        parts.append(shield(other[0], other[1]))
    parts.append(weapon_side(k, held))
    for arm in arms:
        parts.append(f'<circle cx="{arm[-1][0]}" cy="{arm[-1][1]}" r="3.8" fill="{k.skin}" stroke="{INK}" stroke-width="2.2"/>')
    parts.append(head(k, 50, 35, view))
    return "".join(parts)


def svg(body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="100" height="100" viewBox="0 0 100 100">\n'
            f'<g stroke-linejoin="round" stroke-linecap="round">\n{body}\n</g>\n</svg>\n')


def write(name, body):
    with open(os.path.join(OUT, name + ".svg"), "w") as f:
        f.write(svg(body))


KINDS = [
    # Quick and frail: slips past towers that fire slowly.
    Kind("runner", "#d9623b", "#a8452a", "#4a3b2c", "#33281e", "#c8402f", "bandana", "dagger", belly=0.8,
         boots="#33281e"),
    # Plate armour shrugs off arrows and shells; magic goes through.
    Kind("knight", "#7aa36a", "#587a4c", "#8a96a2", "#66717c", "#c9d2da", "helmet", "sword", ears=False,
         boots="#4d5660", eye="#ffb347"),
    # Keeps its distance and shoots soldiers.
    Kind("hunter", "#a3b86a", "#7d9148", "#3f6b3a", "#2e5029", "#5e8f52", "hood", "bow", boots="#4a3320"),
    # Spells slide off it; steel does not.
    Kind("wraith", "#8f86b8", "#6a6190", "#4b4268", "#362f4e", "#6d63a0", "hood", "scythe", ears=False,
         ghost=True, eye="#7ff5e6"),
    # Huge and slow; costs three lives if it gets through.
    Kind("troll", "#8c9a7a", "#6b7a5c", "#6b4a2f", "#4f3622", "#8a6a48", "horns", "club", belly=1.25,
         boots="#4f3622", eye="#ff6a3d"),
    # Quick and armoured: only spells and heavy shells stop it in time.
    Kind("marauder", "#c98a56", "#a06a3e", "#6b4a2f", "#4f3622", "#d8452f", "mohawk", "axe", belly=0.95,
         boots="#33281e", eye="#f5d742"),
    # Shoots soldiers from afar; spells hardly touch it.
    Kind("warlock", "#9fb0a8", "#788a82", "#2f5e5a", "#204441", "#4f8f88", "hood", "staff", ears=True,
         boots="#2b2118", eye="#8fff7a"),
    # Walking iron: arrows, blades and the hero's sword ring off it; only
    # spells and heavy shells get through.
    Kind("ironclad", "#8a9a7a", "#6b7a5c", "#4d5660", "#363d45", "#9aa6b2", "helmet", "mace", ears=False,
         boots="#2b2118", eye="#ff6a3d", belly=1.3, shielded=True),
    # Its rune shield turns spells aside; arrows, blades and shells go home.
    Kind("hexguard", "#8fb4c8", "#6a8ea2", "#2f3f6e", "#222e52", "#5fd3e0", "mohawk", "club", ears=True,
         boots="#2b2118", eye="#5fd3e0", belly=1.1, shielded=True),
    # Level 6's boss: a walking fortress who is worth ten lives.
    Kind("warlord", "#6f8f4a", "#55713a", "#7a2a22", "#5a1e18", "#a8452a", "warhelm", "greataxe", belly=1.35,
         boots="#3a2a1c", eye="#ff6a3d", cape="#a8302a"),
    # The last level's boss: the crowned ghost behind the whole war.
    Kind("dreadking", "#b8b0d8", "#8a82b0", "#2e2440", "#1c1628", "#4b3a6e", "crown", "staff", ears=False,
         ghost=True, eye="#ff4a6a", cape="#5a2a6e"),
]


def main():
    for k in KINDS:
        for f in (0, 1):
            write(f"enemy_{k.name}_side_{f + 1}", side(k, f))
            write(f"enemy_{k.name}_down_{f + 1}", front(k, f, "front"))
            write(f"enemy_{k.name}_up_{f + 1}", front(k, f, "back"))
        write(f"enemy_{k.name}_dead", f'<g transform="translate(38 -30) rotate(-90 50 92)">{side(k, 0, dead=True)}</g>')


if __name__ == "__main__":
    main()
