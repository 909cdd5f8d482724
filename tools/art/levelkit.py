"""Level kit: turns one level's description (roads, build spots, gates,
waves, theme) into its template (assets/templates/Level/Level<n>.json),
its ground picture (assets/sprites/level<n>_ground.svg) and the map's
preview (assets/sprites/preview_level<n>.svg), so that the picture and the
data always agree.

World units: the 16:9 core is 17.78 x 10 around the origin, where roads,
build spots and goals stay; the picture is 24 units wide so a 21:9 screen
sees more land at both sides. 90 pixels a unit. A level larger than the
screen (`scroll`) gives its own size and its ground the camera's bounds:
the player drags the view over all of it.
"""
import json
import math
import os
import random

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "assets")
PX = 90
SCREEN_SIZE = (24.0, 10.0)  # a level that does not scroll
WIDTH, HEIGHT = SCREEN_SIZE  # of the level being built (see build)
CORE_X = 8.89
INK = "#2b2118"


def px(p):
    return ((p[0] + WIDTH / 2) * PX, (HEIGHT / 2 - p[1]) * PX)


def fmt(v):
    return f"{v:.1f}".rstrip("0").rstrip(".")


# ------------------------------------------------------------------ geometry

def rounded(points, radius=0.7, steps=4):
    """The polyline with each inner corner replaced by a short curve."""
    points = [p for i, p in enumerate(points) if i == 0 or math.dist(p, points[i - 1]) > 1e-6]
    out = [points[0]]
    for i in range(1, len(points) - 1):
        a, b, c = points[i - 1], points[i], points[i + 1]
        la, lc = math.dist(a, b), math.dist(b, c)
        r = min(radius, la / 2, lc / 2)
        p0 = (b[0] + (a[0] - b[0]) * r / la, b[1] + (a[1] - b[1]) * r / la)
        p2 = (b[0] + (c[0] - b[0]) * r / lc, b[1] + (c[1] - b[1]) * r / lc)
        for s in range(steps + 1):
            t = s / steps
            out.append(((1 - t) ** 2 * p0[0] + 2 * (1 - t) * t * b[0] + t * t * p2[0],
                        (1 - t) ** 2 * p0[1] + 2 * (1 - t) * t * b[1] + t * t * p2[1]))
    out.append(points[-1])
    return out


def resample(points, spacing):
    """Points along the polyline no farther than `spacing` apart, corners kept."""
    out = [points[0]]
    for a, b in zip(points, points[1:]):
        n = max(1, math.ceil(math.dist(a, b) / spacing))
        for k in range(1, n + 1):
            out.append((a[0] + (b[0] - a[0]) * k / n, a[1] + (b[1] - a[1]) * k / n))
    return out


def seg_dist(p, a, b):
    ax, ay = b[0] - a[0], b[1] - a[1]
    l2 = ax * ax + ay * ay
    t = 0 if l2 == 0 else max(0, min(1, ((p[0] - a[0]) * ax + (p[1] - a[1]) * ay) / l2))
    return math.dist(p, (a[0] + ax * t, a[1] + ay * t))


def poly_dist(p, pts):
    return min(seg_dist(p, a, b) for a, b in zip(pts, pts[1:]))


def crossing(a, b, c, d):
    """Where segments ab and cd cross, or None."""
    den = (b[0] - a[0]) * (d[1] - c[1]) - (b[1] - a[1]) * (d[0] - c[0])
    if abs(den) < 1e-9:
        return None
    t = ((c[0] - a[0]) * (d[1] - c[1]) - (c[1] - a[1]) * (d[0] - c[0])) / den
    u = ((c[0] - a[0]) * (b[1] - a[1]) - (c[1] - a[1]) * (b[0] - a[0])) / den
    if 0 <= t <= 1 and 0 <= u <= 1:
        return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)
    return None


def d_of(points):
    x, y = px(points[0])
    d = f"M{fmt(x)} {fmt(y)}"
    for p in points[1:]:
        x, y = px(p)
        d += f"L{fmt(x)} {fmt(y)}"
    return d


# ------------------------------------------------------------------ description

class Road:
    """A drawn road: the points of its centre line, entrance to exit."""

    def __init__(self, points):
        self.points = rounded(points)


class Level:
    def __init__(self, number, title, theme, seed):
        self.number, self.title, self.theme, self.seed = number, title, theme, seed
        self.roads = []        # drawn roads
        self.paths = {}        # name -> (spawn, points) walked or flown
        self.flight = set()    # names of flight routes
        self.spots = []        # build spot centres
        self.icons = []        # (name, position, side)
        self.gates = []        # (name, entrance, [(exit name, exit point, path name)])
        self.waves = []        # [[(template, number, path name)...]]
        self.wave_icons = []   # call icons per wave
        self.hero = (0, 0)
        self.gold = 250
        self.countdown = 12
        self.spawn_gap = 0.9
        self.group_gap = 1.6
        self.water = []        # polylines drawn as streams or lakes: (kind, points, width)
        self.props = []        # (kind, position, scale) placed by hand
        self.decor_density = 1.0
        self.animated = []     # (template, position)
        self.size = SCREEN_SIZE  # not WIDTH, HEIGHT: those are the last built level's
        self.scroll = False    # larger than the screen: the camera may be dragged over it
        self.view = (0.0, 0.0)  # where the view opens, from the centre (kept on the ground)

    def road(self, points):
        r = Road(points)
        self.roads.append(r)
        return r

    def path(self, name, spawn, points, out=None, draw=True):
        """A walked path (corners rounded) entered from `spawn`; its road is
        drawn from the spawn to `out`, past the goal, unless `draw` is off."""
        self.paths[name] = (spawn, rounded(points))
        if draw:
            self.road([spawn] + points + ([out] if out else []))

    def fly(self, name, spawn, points):
        self.paths[name] = (spawn, points)
        self.flight.add(name)

    def wave(self, icons, *groups):
        self.waves.append(list(groups))
        self.wave_icons.append(icons)


# ------------------------------------------------------------------ template

def waypoints(points, spacing=0.9):
    return [{"name": f"W{i}", "position": [round(p[0], 2), round(p[1], 2), 0]}
            for i, p in enumerate(resample(points, spacing))]


def limit_areas(lv):
    """Boxes over every walked road, one per stretch, where powers and the hero may go."""
    areas = []
    seen = []
    for name, (_, pts) in lv.paths.items():
        if name in lv.flight:
            continue
        for a, b in zip(pts, pts[1:]):
            if any(math.dist(a, s[0]) < 0.05 and math.dist(b, s[1]) < 0.05 for s in seen):
                continue
            seen.append((a, b))
    # Join straight runs so the boxes stay few.
    merged = []
    for a, b in seen:
        if merged:
            pa, pb = merged[-1]
            same_dir = abs(math.atan2(b[1] - a[1], b[0] - a[0]) - math.atan2(pb[1] - pa[1], pb[0] - pa[0])) < 0.02
            if same_dir and math.dist(pb, a) < 1e-6:
                merged[-1] = (pa, b)
                continue
        merged.append((a, b))
    for i, (a, b) in enumerate(merged):
        length = math.dist(a, b)
        if length < 0.05:
            continue
        areas.append({"name": f"A{i}", "tag": "LimitSpell",
                      "position": [round((a[0] + b[0]) / 2, 3), round((a[1] + b[1]) / 2, 3)],
                      "rotation": round(math.degrees(math.atan2(b[1] - a[1], b[0] - a[0])), 2),
                      "components": [{"type": "BoxCollider2D", "size": [round(length + 0.3, 3), 1.0], "isTrigger": True}]})
    return areas


def gate_object(name, at, teleporter=None):
    comps = [{"type": "Animator", "controller": "teleport_gate"}]
    if teleporter is not None:
        comps = [{"type": "BoxCollider2D", "size": [0.5, 0.9], "isTrigger": True},
                 {"type": "TelePortEnemy", "_gate": teleporter}] + comps
    return {"name": name, "position": [at[0], at[1]], "components": comps,
            "children": [
                {"name": "Glow", "position": [0, 0.35], "components": [
                    {"type": "SpriteRenderer", "sprite": "teleport_glow", "size": [1.3, 1.3], "order": 4}]},
                {"name": "Arch", "position": [0, 0.45], "components": [
                    {"type": "SpriteRenderer", "sprite": "teleport_gate", "size": [1.3, 1.3], "order": 3}]}]}


def template(lv):
    children = [{"name": "Ground", "position": [0, 0], "components": [
        {"type": "SpriteRenderer", "sprite": f"level{lv.number}_ground", "size": [WIDTH, HEIGHT], "order": -100}]
        + [dict({"type": "CameraBounds", "size": [WIDTH, HEIGHT] if lv.scroll else [round(2 * CORE_X, 2), HEIGHT]},
                **({"start": list(lv.view)} if lv.view != (0.0, 0.0) else {}))]}]
    children.append({"name": "Paths", "position": [0, 0], "children": [
        {"name": name, "position": [0, 0], "tag": "Path", "children": waypoints(pts)}
        for name, (_, pts) in lv.paths.items()]})
    children.append({"name": "Spawns", "position": [0, 0], "children": [
        {"name": name, "position": [round(spawn[0], 2), round(spawn[1], 2)]} for name, (spawn, _) in lv.paths.items()]})
    children.append({"name": "Nodes", "position": [0, 0], "children": [
        {"template": "Node", "name": f"Node{i + 1}", "position": [p[0], p[1]]} for i, p in enumerate(lv.spots)]})
    if lv.gates:
        gates, exits_built = [], set()
        for name, entrance, exits in lv.gates:
            exits = exits or lv.gates[0][2]  # no exits of its own: the first teleporter's
            records = [{"gate": f"Gates/{exit_name}", "Path": f"Paths/{path}"} for exit_name, _, path in exits]
            gates.append(gate_object(name, entrance, records))
            for exit_name, point, _ in exits:
                if exit_name not in exits_built:
                    gates.append(gate_object(exit_name, point))
                    exits_built.add(exit_name)
        children.append({"name": "Gates", "position": [0, 0], "children": gates})
    if lv.animated:
        children.append({"name": "Decor", "position": [0, 0], "children": [
            {"template": t, "name": f"Decor{i}", "position": [p[0], p[1]]} for i, (t, p) in enumerate(lv.animated)]})
    children.append({"name": "LimitSpell", "position": [0, 0], "children": limit_areas(lv)})
    # The battle interface pieces are level 1's, with this level's gold.
    first = {c["name"]: c for c in json.load(open(os.path.join(ROOT, "templates", "Level", "Level1.json")))["children"]}
    ui = json.loads(json.dumps(first["UI"]))
    ui["overrides"]["Manager"]["initCoin"] = lv.gold
    children.append(ui)
    children.append(first["Canvas_Tower"])
    children.append({"template": "Info/Canvas_Info", "name": "Canvas_Info"})
    icons = []
    for name, at, side in lv.icons:
        icons.append({"name": name, "position": [at[0], at[1]], "active": False, "components": [
            {"type": "Image", "sprite": "wave_call", "size": [0.9, 0.9], "fillMethod": "radial"},
            {"type": "Button", "size": [0.9, 0.9], "handler": "Spawn_Now"},
            {"type": "Circle_Spawn", side: True, "preview": "Battle/WavePreview"}],
            "children": [{"name": "Back", "position": [0, 0], "components": [
                {"type": "Canvas", "order": 8}, {"type": "Image", "sprite": "wave_call_back", "size": [0.9, 0.9]}]}]})
    children.append({"name": "CallIcons", "position": [0, 0], "components": [{"type": "Canvas", "order": 9}],
                     "children": icons})
    waves = []
    for groups, calls in zip(lv.waves, lv.wave_icons):
        waves.append({"enemyType": [{"EnemyPref": f"Enemy/{t}", "number": n, "Path": f"Paths/{p}",
                                     "positon_spawn": f"Spawns/{p}"} for t, n, p in groups],
                      "iconSkull": [f"CallIcons/{c}" for c in calls]})
    children.append({"name": "WaveSpawner", "position": [0, 0], "components": [
        {"type": "WaveSpawnManager", "time_to_spawn_1_enemy": lv.spawn_gap,
         "time_to_different_Type_Enemy": lv.group_gap, "countToNextWave": lv.countdown, "waves": waves}]})
    return {"name": f"Level{lv.number}", "position": [0, 0], "children": children}


# ------------------------------------------------------------------ pictures

THEMES = {
    "farmland": dict(base="#7fb04e", light="#93c25c", dark="#6a9a40", verge="#62963f",
                     road=["#8f6b3c", "#b08850", "#d4b078"], stone="#a08a6a"),
    "canyon": dict(base="#d69a5c", light="#e4b074", dark="#c0824a", verge="#b9783f",
                   road=["#8a5a32", "#b98a58", "#ecd0a0"], stone="#9c6a40"),
    "frozen": dict(base="#e6eff6", light="#f7fbfe", dark="#cfdeea", verge="#c3d4e2",
                   road=["#6f7f8e", "#9aa8b4", "#c4ced6"], stone="#8a98a6"),
    "highland": dict(base="#8fa86a", light="#a3b87a", dark="#7a9258", verge="#6f8650",
                     road=["#5e5648", "#85796a", "#b0a48e"], stone="#8a8478"),
    "ember": dict(base="#5a4a44", light="#6e5a50", dark="#483a36", verge="#3e302c",
                  road=["#2b2118", "#6b5a4a", "#9a8470"], stone="#7a6a60"),
    "autumn": dict(base="#9aa04a", light="#b0b45a", dark="#868a3c", verge="#7e8436",
                   road=["#7a5230", "#9c7046", "#c8a070"], stone="#8a7a62"),
    "marsh": dict(base="#5d8a48", light="#6f9c56", dark="#4d7a3c", verge="#4a7038",
                  road=["#5a4630", "#7c6444", "#a48c62"], stone="#6e6450"),
    "moor": dict(base="#8f9a62", light="#a3ac74", dark="#7a8452", verge="#6c7548",
                 road=["#5a4a36", "#8a7658", "#bca880"], stone="#7a7468"),
    "ashen": dict(base="#6e625a", light="#82766c", dark="#5a4f48", verge="#4e443e",
                  road=["#3a302a", "#8a7a68", "#b4a48c"], stone="#50463e"),
}


class Painter:
    def __init__(self, lv):
        self.lv = lv
        self.t = THEMES[lv.theme]
        self.rng = random.Random(lv.seed)
        self.out = []

    def add(self, s):
        self.out.append(s)

    # -- ground
    def blobs(self, n, colours, rmin, rmax, alpha):
        for _ in range(n):
            cx, cy = self.rng.uniform(0, WIDTH * PX), self.rng.uniform(0, HEIGHT * PX)
            r = self.rng.uniform(rmin, rmax)
            pts = []
            for k in range(8):
                a = k / 8 * math.tau
                rr = r * self.rng.uniform(0.7, 1.2)
                pts.append((cx + math.cos(a) * rr * 1.4, cy + math.sin(a) * rr * 0.8))
            d = f"M{fmt(pts[0][0])} {fmt(pts[0][1])}"
            for i in range(8):
                p, q = pts[(i + 1) % 8], pts[(i + 2) % 8]
                d += f"Q{fmt(p[0])} {fmt(p[1])} {fmt((p[0] + q[0]) / 2)} {fmt((p[1] + q[1]) / 2)}"
            self.add(f'<path d="{d}Z" fill="{self.rng.choice(colours)}" fill-opacity="{alpha}"/>')

    def water(self):
        for kind, pts, width in self.lv.water:
            if kind == "stream":
                d = d_of(rounded(pts, 1.2, 8))
                colours = {"frozen": ["#7fb0cc", "#a8d8f0", "#d8f0fb"], "marsh": ["#2f4f44", "#3e6e66", "#56877c"],
                           "ashen": ["#5a1e10", "#e0641c", "#f5b23a"],
                           "ember": ["#2b2118", "#d8452f", "#f2a030"]}.get(
                    self.lv.theme, ["#2b2118", "#3d82b8", "#4f9bd1"])
                for w, c in zip((width + 0.2, width, width - 0.2), colours):
                    self.add(f'<path d="{d}" fill="none" stroke="{c}" stroke-width="{fmt(w * PX)}" stroke-linecap="round" stroke-linejoin="round"/>')
            else:  # a pond: the points are its rim
                d = d_of(rounded(pts + [pts[0]], 0.8, 6)) + "Z"
                rim, deep, shine = {"frozen": ("#8fb8d0", "#bfe3f5", "#eaf7fd"), "marsh": ("#2b3f2e", "#3f6b63", "#5a8a80"),
                                    "canyon": ("#6b4a2c", "#3d82b8", "#6fb0e0"),
                                    "ashen": ("#5a1e10", "#e0641c", "#f5d35a")}.get(self.lv.theme, (INK, "#3d82b8", "#4f9bd1"))
                self.add(f'<path d="{d}" fill="{deep}" stroke="{rim}" stroke-width="10" stroke-linejoin="round"/>')
                cx = sum(p[0] for p in pts) / len(pts)
                cy = sum(p[1] for p in pts) / len(pts)
                x, y = px((cx - 0.3, cy + 0.2))
                self.add(f'<path d="M{fmt(x - 30)} {fmt(y)}q30 -10 60 0" fill="none" stroke="{shine}" stroke-width="5" stroke-linecap="round"/>')

    def roads(self):
        t = self.t
        layers = [(1.18, t["verge"]), (1.05, t["road"][0]), (0.96, t["road"][1]), (0.78, t["road"][2])]
        for w, c in layers:
            for r in self.lv.roads:
                self.add(f'<path d="{d_of(r.points)}" fill="none" stroke="{c}" stroke-width="{fmt(w * PX)}" '
                         f'stroke-linejoin="round" stroke-linecap="round"/>')
        # Pebbles and ruts along the middle.
        for r in self.lv.roads:
            for p in resample(r.points, 0.5)[1:-1]:
                if self.rng.random() < 0.45:
                    x, y = px((p[0] + self.rng.uniform(-0.3, 0.3), p[1] + self.rng.uniform(-0.3, 0.3)))
                    self.add(f'<ellipse cx="{fmt(x)}" cy="{fmt(y)}" rx="{fmt(self.rng.uniform(3, 6))}" '
                             f'ry="{fmt(self.rng.uniform(2, 4))}" fill="{t["stone"]}" fill-opacity="0.7"/>')

    def bridges(self):
        """Planks wherever a road crosses a stream."""
        for kind, pts, width in self.lv.water:
            if kind != "stream":
                continue
            stream = rounded(pts, 1.2, 8)
            for r in self.lv.roads:
                for a, b in zip(r.points, r.points[1:]):
                    for c, d in zip(stream, stream[1:]):
                        hit = crossing(a, b, c, d)
                        if not hit:
                            continue
                        x, y = px(hit)
                        ang = -math.degrees(math.atan2(b[1] - a[1], b[0] - a[0]))
                        L, W = (width + 0.7) * PX, 1.0 * PX
                        planks = "".join(
                            f'<rect x="{fmt(-L / 2 + k * L / 6)}" y="{fmt(-W / 2)}" width="{fmt(L / 6)}" height="{fmt(W)}" '
                            f'fill="{"#b08850" if k % 2 else "#a07840"}" stroke="{INK}" stroke-width="2.5"/>' for k in range(6))
                        self.add(f'<g transform="translate({fmt(x)} {fmt(y)}) rotate({fmt(ang)})">{planks}'
                                 f'<path d="M{fmt(-L / 2)} {fmt(-W / 2)}L{fmt(L / 2)} {fmt(-W / 2)}M{fmt(-L / 2)} {fmt(W / 2)}L{fmt(L / 2)} {fmt(W / 2)}" '
                                 f'stroke="{INK}" stroke-width="7"/></g>')

    def spots_clearings(self):
        for s in self.lv.spots:
            x, y = px(s)
            self.add(f'<ellipse cx="{fmt(x)}" cy="{fmt(y + 4)}" rx="{fmt(0.95 * PX)}" ry="{fmt(0.6 * PX)}" '
                     f'fill="{self.t["dark"]}" fill-opacity="0.45"/>')

    # -- decorations (all drawn with the feet at x, y in pixels)
    def tree(self, x, y, s):
        if self.lv.theme == "autumn":
            c = self.rng.choice([("#d9822b", "#b8641c"), ("#c8402f", "#a0301f"), ("#e0b030", "#b88a1c")])
        else:
            c = {"marsh": ("#3f6e36", "#2f5a2a")}.get(self.lv.theme, ("#5fa040", "#4a8534"))
        self.add(f'<ellipse cx="{fmt(x)}" cy="{fmt(y)}" rx="{fmt(26 * s)}" ry="{fmt(8 * s)}" fill="#000" fill-opacity="0.18"/>'
                 f'<rect x="{fmt(x - 5 * s)}" y="{fmt(y - 22 * s)}" width="{fmt(10 * s)}" height="{fmt(22 * s)}" fill="#8a5a32" stroke="{INK}" stroke-width="3"/>'
                 f'<circle cx="{fmt(x)}" cy="{fmt(y - 42 * s)}" r="{fmt(28 * s)}" fill="{c[0]}" stroke="{INK}" stroke-width="3.5"/>'
                 f'<path d="M{fmt(x - 26 * s)} {fmt(y - 34 * s)}A{fmt(28 * s)} {fmt(28 * s)} 0 0 0 {fmt(x + 26 * s)} {fmt(y - 34 * s)}'
                 f'A{fmt(30 * s)} {fmt(24 * s)} 0 0 1 {fmt(x - 26 * s)} {fmt(y - 34 * s)}Z" fill="{c[1]}"/>'
                 f'<circle cx="{fmt(x - 9 * s)}" cy="{fmt(y - 52 * s)}" r="{fmt(7 * s)}" fill="#ffffff" fill-opacity="0.18"/>')

    def pine(self, x, y, s, snow=False):
        green, dark = ("#3f7a4a", "#2f5e3a")
        self.add(f'<ellipse cx="{fmt(x)}" cy="{fmt(y)}" rx="{fmt(20 * s)}" ry="{fmt(6 * s)}" fill="#000" fill-opacity="0.18"/>'
                 f'<rect x="{fmt(x - 4 * s)}" y="{fmt(y - 14 * s)}" width="{fmt(8 * s)}" height="{fmt(14 * s)}" fill="#6b4426" stroke="{INK}" stroke-width="3"/>')
        for k, (w, h) in enumerate(((26, 30), (21, 28), (15, 26))):
            base = y - 12 * s - k * 18 * s
            self.add(f'<path d="M{fmt(x - w * s)} {fmt(base)}L{fmt(x)} {fmt(base - h * s)}L{fmt(x + w * s)} {fmt(base)}Z" '
                     f'fill="{green}" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>'
                     f'<path d="M{fmt(x)} {fmt(base - h * s)}L{fmt(x + w * s)} {fmt(base)}L{fmt(x + w * 0.3 * s)} {fmt(base)}Z" fill="{dark}"/>')
            if snow:
                self.add(f'<path d="M{fmt(x - w * 0.55 * s)} {fmt(base - h * 0.45 * s)}L{fmt(x)} {fmt(base - h * s)}'
                         f'L{fmt(x + w * 0.55 * s)} {fmt(base - h * 0.45 * s)}Q{fmt(x)} {fmt(base - h * 0.3 * s)} {fmt(x - w * 0.55 * s)} {fmt(base - h * 0.45 * s)}Z" '
                         f'fill="#ffffff" stroke="{INK}" stroke-width="2" stroke-linejoin="round"/>')

    def rock(self, x, y, s, snow=False):
        c = self.t["stone"]
        self.add(f'<ellipse cx="{fmt(x)}" cy="{fmt(y)}" rx="{fmt(22 * s)}" ry="{fmt(6 * s)}" fill="#000" fill-opacity="0.15"/>'
                 f'<path d="M{fmt(x - 20 * s)} {fmt(y)}L{fmt(x - 14 * s)} {fmt(y - 16 * s)}L{fmt(x + 2 * s)} {fmt(y - 22 * s)}'
                 f'L{fmt(x + 18 * s)} {fmt(y - 12 * s)}L{fmt(x + 20 * s)} {fmt(y)}Z" fill="{c}" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>'
                 f'<path d="M{fmt(x + 2 * s)} {fmt(y - 22 * s)}L{fmt(x + 18 * s)} {fmt(y - 12 * s)}L{fmt(x + 20 * s)} {fmt(y)}L{fmt(x + 6 * s)} {fmt(y)}Z" fill="#000" fill-opacity="0.18"/>')
        if snow:
            self.add(f'<path d="M{fmt(x - 14 * s)} {fmt(y - 16 * s)}L{fmt(x + 2 * s)} {fmt(y - 22 * s)}L{fmt(x + 18 * s)} {fmt(y - 12 * s)}'
                     f'Q{fmt(x + 2 * s)} {fmt(y - 14 * s)} {fmt(x - 14 * s)} {fmt(y - 16 * s)}Z" fill="#fff" stroke="{INK}" stroke-width="2"/>')

    def bush(self, x, y, s):
        c = {"canyon": ("#8f9a4a", "#6f7a36"), "frozen": ("#7a9a8a", "#5e7e70"), "marsh": ("#4f8a3e", "#3a6e2e")}.get(
            self.lv.theme, ("#5c9e4a", "#447a36"))
        for dx, r in ((-10, 11), (10, 11), (0, 14)):
            self.add(f'<circle cx="{fmt(x + dx * s)}" cy="{fmt(y - 10 * s)}" r="{fmt(r * s)}" fill="{c[0]}" stroke="{INK}" stroke-width="2.5"/>')
        self.add(f'<path d="M{fmt(x - 18 * s)} {fmt(y - 6 * s)}Q{fmt(x)} {fmt(y + 2 * s)} {fmt(x + 18 * s)} {fmt(y - 6 * s)}" fill="none" stroke="{c[1]}" stroke-width="{fmt(5 * s)}"/>')

    def flowers(self, x, y, s):
        for _ in range(4):
            fx, fy = x + self.rng.uniform(-16, 16) * s, y + self.rng.uniform(-8, 8) * s
            col = self.rng.choice(["#f4f0e8", "#f2c230", "#e06a8a", "#c07aa8"])
            self.add(f'<circle cx="{fmt(fx)}" cy="{fmt(fy)}" r="{fmt(3.5 * s)}" fill="{col}" stroke="{INK}" stroke-width="1"/>')

    def cactus(self, x, y, s):
        g = "#5f8f3a"
        self.add(f'<ellipse cx="{fmt(x)}" cy="{fmt(y)}" rx="{fmt(14 * s)}" ry="{fmt(4 * s)}" fill="#000" fill-opacity="0.18"/>'
                 f'<path d="M{fmt(x - 6 * s)} {fmt(y)}L{fmt(x - 6 * s)} {fmt(y - 44 * s)}Q{fmt(x)} {fmt(y - 52 * s)} {fmt(x + 6 * s)} {fmt(y - 44 * s)}L{fmt(x + 6 * s)} {fmt(y)}Z" fill="{g}" stroke="{INK}" stroke-width="3"/>'
                 f'<path d="M{fmt(x - 6 * s)} {fmt(y - 20 * s)}L{fmt(x - 16 * s)} {fmt(y - 20 * s)}L{fmt(x - 16 * s)} {fmt(y - 34 * s)}" fill="none" stroke="{INK}" stroke-width="{fmt(10 * s + 3)}" stroke-linecap="round" stroke-linejoin="round"/>'
                 f'<path d="M{fmt(x - 6 * s)} {fmt(y - 20 * s)}L{fmt(x - 16 * s)} {fmt(y - 20 * s)}L{fmt(x - 16 * s)} {fmt(y - 34 * s)}" fill="none" stroke="{g}" stroke-width="{fmt(8 * s)}" stroke-linecap="round" stroke-linejoin="round"/>'
                 f'<path d="M{fmt(x + 6 * s)} {fmt(y - 28 * s)}L{fmt(x + 15 * s)} {fmt(y - 28 * s)}L{fmt(x + 15 * s)} {fmt(y - 40 * s)}" fill="none" stroke="{INK}" stroke-width="{fmt(10 * s + 3)}" stroke-linecap="round" stroke-linejoin="round"/>'
                 f'<path d="M{fmt(x + 6 * s)} {fmt(y - 28 * s)}L{fmt(x + 15 * s)} {fmt(y - 28 * s)}L{fmt(x + 15 * s)} {fmt(y - 40 * s)}" fill="none" stroke="{g}" stroke-width="{fmt(8 * s)}" stroke-linecap="round" stroke-linejoin="round"/>'
                 f'<path d="M{fmt(x + 1 * s)} {fmt(y - 4 * s)}L{fmt(x + 1 * s)} {fmt(y - 40 * s)}" stroke="#4a7a2c" stroke-width="{fmt(3 * s)}"/>')

    def mesa(self, x, y, s):
        top, side, band = "#d08850", "#a8582e", "#8f4a26"
        w, h = 70 * s, 60 * s
        self.add(f'<ellipse cx="{fmt(x)}" cy="{fmt(y)}" rx="{fmt(w * 1.1)}" ry="{fmt(12 * s)}" fill="#000" fill-opacity="0.18"/>'
                 f'<path d="M{fmt(x - w)} {fmt(y)}L{fmt(x - w * 0.8)} {fmt(y - h)}L{fmt(x + w * 0.8)} {fmt(y - h)}L{fmt(x + w)} {fmt(y)}Z" fill="{side}" stroke="{INK}" stroke-width="3.5" stroke-linejoin="round"/>'
                 f'<path d="M{fmt(x - w * 0.9)} {fmt(y - h * 0.45)}L{fmt(x + w * 0.9)} {fmt(y - h * 0.45)}" stroke="{band}" stroke-width="{fmt(8 * s)}"/>'
                 f'<ellipse cx="{fmt(x)}" cy="{fmt(y - h)}" rx="{fmt(w * 0.8)}" ry="{fmt(14 * s)}" fill="{top}" stroke="{INK}" stroke-width="3.5"/>'
                 f'<path d="M{fmt(x + w * 0.3)} {fmt(y - h + 10 * s)}L{fmt(x + w * 0.8)} {fmt(y - h)}L{fmt(x + w)} {fmt(y)}L{fmt(x + w * 0.45)} {fmt(y)}Z" fill="#000" fill-opacity="0.15"/>')

    def bones(self, x, y, s):
        self.add(f'<path d="M{fmt(x - 12 * s)} {fmt(y)}L{fmt(x + 12 * s)} {fmt(y - 4 * s)}" stroke="{INK}" stroke-width="{fmt(7 * s)}" stroke-linecap="round"/>'
                 f'<path d="M{fmt(x - 12 * s)} {fmt(y)}L{fmt(x + 12 * s)} {fmt(y - 4 * s)}" stroke="#f1e6c8" stroke-width="{fmt(4 * s)}" stroke-linecap="round"/>'
                 f'<circle cx="{fmt(x + 16 * s)}" cy="{fmt(y - 8 * s)}" r="{fmt(7 * s)}" fill="#f1e6c8" stroke="{INK}" stroke-width="2"/>'
                 f'<circle cx="{fmt(x + 18 * s)}" cy="{fmt(y - 9 * s)}" r="{fmt(1.8 * s)}" fill="{INK}"/>')

    def crystal(self, x, y, s):
        self.add(f'<path d="M{fmt(x - 8 * s)} {fmt(y)}L{fmt(x - 10 * s)} {fmt(y - 22 * s)}L{fmt(x - 4 * s)} {fmt(y - 34 * s)}L{fmt(x + 2 * s)} {fmt(y - 22 * s)}L{fmt(x)} {fmt(y)}Z" fill="#a8e0f5" stroke="{INK}" stroke-width="2.5" stroke-linejoin="round"/>'
                 f'<path d="M{fmt(x)} {fmt(y)}L{fmt(x + 4 * s)} {fmt(y - 18 * s)}L{fmt(x + 10 * s)} {fmt(y - 26 * s)}L{fmt(x + 14 * s)} {fmt(y - 16 * s)}L{fmt(x + 10 * s)} {fmt(y)}Z" fill="#d6f3fc" stroke="{INK}" stroke-width="2.5" stroke-linejoin="round"/>')

    def reeds(self, x, y, s):
        for k in range(3):
            dx = (k - 1) * 7 * s
            h = (26 + 8 * k) * s
            self.add(f'<path d="M{fmt(x + dx)} {fmt(y)}q-2 {fmt(-h / 2)} 3 {fmt(-h)}" fill="none" stroke="#2f5a2a" stroke-width="3" stroke-linecap="round"/>'
                     f'<ellipse cx="{fmt(x + dx + 3)}" cy="{fmt(y - h)}" rx="3" ry="7" fill="#8a5a32" stroke="{INK}" stroke-width="1.5"/>')

    def deadtree(self, x, y, s):
        self.add(f'<ellipse cx="{fmt(x)}" cy="{fmt(y)}" rx="{fmt(18 * s)}" ry="{fmt(5 * s)}" fill="#000" fill-opacity="0.18"/>'
                 f'<path d="M{fmt(x - 6 * s)} {fmt(y)}L{fmt(x - 3 * s)} {fmt(y - 40 * s)}L{fmt(x - 18 * s)} {fmt(y - 58 * s)}M{fmt(x - 3 * s)} {fmt(y - 40 * s)}'
                 f'L{fmt(x + 4 * s)} {fmt(y - 62 * s)}M{fmt(x)} {fmt(y - 30 * s)}L{fmt(x + 16 * s)} {fmt(y - 44 * s)}" fill="none" stroke="{INK}" stroke-width="{fmt(9 * s + 3)}" stroke-linecap="round" stroke-linejoin="round"/>'
                 f'<path d="M{fmt(x - 6 * s)} {fmt(y)}L{fmt(x - 3 * s)} {fmt(y - 40 * s)}L{fmt(x - 18 * s)} {fmt(y - 58 * s)}M{fmt(x - 3 * s)} {fmt(y - 40 * s)}'
                 f'L{fmt(x + 4 * s)} {fmt(y - 62 * s)}M{fmt(x)} {fmt(y - 30 * s)}L{fmt(x + 16 * s)} {fmt(y - 44 * s)}" fill="none" stroke="#6b5a48" stroke-width="{fmt(9 * s)}" stroke-linecap="round" stroke-linejoin="round"/>')

    def mushroom(self, x, y, s):
        self.add(f'<rect x="{fmt(x - 3 * s)}" y="{fmt(y - 10 * s)}" width="{fmt(6 * s)}" height="{fmt(10 * s)}" fill="#f1e6c8" stroke="{INK}" stroke-width="2"/>'
                 f'<path d="M{fmt(x - 10 * s)} {fmt(y - 9 * s)}Q{fmt(x)} {fmt(y - 24 * s)} {fmt(x + 10 * s)} {fmt(y - 9 * s)}Z" fill="#c8402f" stroke="{INK}" stroke-width="2"/>'
                 f'<circle cx="{fmt(x - 3 * s)}" cy="{fmt(y - 14 * s)}" r="{fmt(1.8 * s)}" fill="#fff"/>')

    def lily(self, x, y, s):
        self.add(f'<path d="M{fmt(x)} {fmt(y)}L{fmt(x + 10 * s)} {fmt(y - 3 * s)}A{fmt(11 * s)} {fmt(7 * s)} 0 1 1 {fmt(x + 10 * s)} {fmt(y + 3 * s)}Z" fill="#5c9e4a" stroke="#2f6330" stroke-width="2"/>')

    def field(self, x, y, s):
        """A patch of crops in rows (farmland)."""
        w, h = 120 * s, 70 * s
        soil, crop = self.rng.choice([("#9a6b3f", "#e3c15a"), ("#8a5e36", "#7fb04e"), ("#9a6b3f", "#c9d85a")])
        self.add(f'<rect x="{fmt(x - w / 2)}" y="{fmt(y - h)}" width="{fmt(w)}" height="{fmt(h)}" rx="8" fill="{soil}" stroke="{INK}" stroke-width="3"/>')
        rows = 5
        for k in range(rows):
            ry = y - h + (k + 0.5) * h / rows
            self.add(f'<path d="M{fmt(x - w / 2 + 8)} {fmt(ry)}L{fmt(x + w / 2 - 8)} {fmt(ry)}" stroke="{crop}" stroke-width="{fmt(h / rows * 0.55)}" stroke-linecap="round"/>')

    def hay(self, x, y, s):
        self.add(f'<ellipse cx="{fmt(x)}" cy="{fmt(y)}" rx="{fmt(18 * s)}" ry="{fmt(5 * s)}" fill="#000" fill-opacity="0.18"/>'
                 f'<path d="M{fmt(x - 16 * s)} {fmt(y)}Q{fmt(x - 18 * s)} {fmt(y - 30 * s)} {fmt(x)} {fmt(y - 32 * s)}Q{fmt(x + 18 * s)} {fmt(y - 30 * s)} {fmt(x + 16 * s)} {fmt(y)}Z" fill="#e3c15a" stroke="{INK}" stroke-width="3"/>'
                 f'<path d="M{fmt(x - 8 * s)} {fmt(y - 8 * s)}q8 -6 16 0M{fmt(x - 10 * s)} {fmt(y - 18 * s)}q10 -6 20 0" fill="none" stroke="#b8962e" stroke-width="2.5"/>')

    def fence(self, x, y, s):
        w = 70 * s
        self.add(f'<path d="M{fmt(x - w / 2)} {fmt(y - 10 * s)}L{fmt(x + w / 2)} {fmt(y - 10 * s)}M{fmt(x - w / 2)} {fmt(y - 20 * s)}L{fmt(x + w / 2)} {fmt(y - 20 * s)}" stroke="{INK}" stroke-width="{fmt(6 * s + 2)}"/>'
                 f'<path d="M{fmt(x - w / 2)} {fmt(y - 10 * s)}L{fmt(x + w / 2)} {fmt(y - 10 * s)}M{fmt(x - w / 2)} {fmt(y - 20 * s)}L{fmt(x + w / 2)} {fmt(y - 20 * s)}" stroke="#b08850" stroke-width="{fmt(4 * s)}"/>')
        for k in range(4):
            fx = x - w / 2 + k * w / 3
            self.add(f'<rect x="{fmt(fx - 3 * s)}" y="{fmt(y - 28 * s)}" width="{fmt(6 * s)}" height="{fmt(28 * s)}" fill="#8a5a32" stroke="{INK}" stroke-width="2"/>')

    def house(self, x, y, s):
        w, h = 60 * s, 36 * s
        self.add(f'<ellipse cx="{fmt(x)}" cy="{fmt(y)}" rx="{fmt(w * 0.7)}" ry="{fmt(8 * s)}" fill="#000" fill-opacity="0.18"/>'
                 f'<rect x="{fmt(x - w / 2)}" y="{fmt(y - h)}" width="{fmt(w)}" height="{fmt(h)}" fill="#e8d8b0" stroke="{INK}" stroke-width="3"/>'
                 f'<path d="M{fmt(x - w / 2 - 8 * s)} {fmt(y - h)}L{fmt(x)} {fmt(y - h - 30 * s)}L{fmt(x + w / 2 + 8 * s)} {fmt(y - h)}Z" fill="#c8402f" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>'
                 f'<rect x="{fmt(x - 8 * s)}" y="{fmt(y - 20 * s)}" width="{fmt(16 * s)}" height="{fmt(20 * s)}" fill="#8a5a32" stroke="{INK}" stroke-width="2.5"/>'
                 f'<rect x="{fmt(x + 12 * s)}" y="{fmt(y - 28 * s)}" width="{fmt(10 * s)}" height="{fmt(10 * s)}" fill="#9fd0f0" stroke="{INK}" stroke-width="2"/>')

    def ice(self, x, y, s):
        self.add(f'<ellipse cx="{fmt(x)}" cy="{fmt(y)}" rx="{fmt(40 * s)}" ry="{fmt(16 * s)}" fill="#bfe3f5" stroke="#8fb8d0" stroke-width="3"/>'
                 f'<path d="M{fmt(x - 20 * s)} {fmt(y - 4 * s)}l14 -4M{fmt(x + 4 * s)} {fmt(y + 4 * s)}l18 -6" stroke="#fff" stroke-width="3" stroke-linecap="round"/>')

    def bone_pile(self, x, y, s):
        self.bones(x, y, s)

    def basalt(self, x, y, s):
        """Dark stone columns with a glowing crack (ashen lands)."""
        self.add(f'<ellipse cx="{fmt(x)}" cy="{fmt(y)}" rx="{fmt(26 * s)}" ry="{fmt(7 * s)}" fill="#000" fill-opacity="0.2"/>')
        for dx, h, w in ((-12, 30, 11), (10, 38, 12), (-1, 52, 13)):
            cx = x + dx * s
            self.add(f'<path d="M{fmt(cx - w * s)} {fmt(y)}L{fmt(cx - w * s)} {fmt(y - h * s)}L{fmt(cx)} {fmt(y - (h + 8) * s)}'
                     f'L{fmt(cx + w * s)} {fmt(y - h * s)}L{fmt(cx + w * s)} {fmt(y)}Z" fill="#3a3236" stroke="{INK}" stroke-width="3"/>'
                     f'<path d="M{fmt(cx + 3 * s)} {fmt(y - h * s)}L{fmt(cx + w * s)} {fmt(y - h * s)}L{fmt(cx + w * s)} {fmt(y)}'
                     f'L{fmt(cx + 3 * s)} {fmt(y)}Z" fill="#000" fill-opacity="0.25"/>')
        self.add(f'<path d="M{fmt(x - 3 * s)} {fmt(y - 6 * s)}l4 -12l-3 -10l5 -12" fill="none" stroke="#f5892a" stroke-width="{fmt(3 * s)}"/>')

    def heather(self, x, y, s):
        for k in range(5):
            hx, hy = x + self.rng.uniform(-14, 14) * s, y + self.rng.uniform(-6, 4) * s
            self.add(f'<circle cx="{fmt(hx)}" cy="{fmt(hy)}" r="{fmt(6 * s)}" fill="{self.rng.choice(["#9a5a9a", "#b070a8", "#7e4a86"])}" '
                     f'stroke="{INK}" stroke-width="1.5"/>')

    def ember(self, x, y, s):
        self.add(f'<ellipse cx="{fmt(x)}" cy="{fmt(y)}" rx="{fmt(16 * s)}" ry="{fmt(6 * s)}" fill="#e0641c" fill-opacity="0.35"/>'
                 f'<ellipse cx="{fmt(x)}" cy="{fmt(y)}" rx="{fmt(8 * s)}" ry="{fmt(3 * s)}" fill="#f5b23a"/>')

    DECOR = {
        "farmland": [("tree", 5), ("bush", 3), ("flowers", 3), ("rock", 1), ("hay", 1)],
        "canyon": [("cactus", 4), ("rock", 4), ("bush", 2), ("bones", 1)],
        "frozen": [("snowpine", 6), ("snowrock", 3), ("crystal", 1), ("ice", 1)],
        "highland": [("pine", 4), ("rock", 4), ("bush", 2), ("flowers", 3)],
        "ember": [("deadtree", 3), ("rock", 5), ("bones", 1), ("crystal", 1)],
        "autumn": [("tree", 6), ("pine", 2), ("bush", 2), ("rock", 2), ("mushroom", 1)],
        "marsh": [("tree", 3), ("reeds", 4), ("deadtree", 2), ("mushroom", 2), ("bush", 2)],
        "moor": [("pine", 4), ("rock", 3), ("bush", 2), ("heather", 3)],
        "ashen": [("rock", 4), ("basalt", 2), ("deadtree", 3), ("bones", 1), ("ember", 2)],
    }

    def draw(self, kind, x, y, s):
        if kind == "snowpine":
            self.pine(x, y, s, snow=True)
        elif kind == "snowrock":
            self.rock(x, y, s, snow=True)
        elif kind == "pine":
            self.pine(x, y, s)
        else:
            getattr(self, kind)(x, y, s)

    def free(self, p, clearance):
        lv = self.lv
        if any(poly_dist(p, r.points) < 0.7 + clearance for r in lv.roads):
            return False
        if any(math.dist(p, s) < 1.0 + clearance for s in lv.spots):
            return False
        if any(math.dist(p, g[1]) < 1.2 for g in lv.gates) or any(math.dist(p, e[1]) < 1.2 for g in lv.gates for e in g[2]):
            return False
        if any(math.dist(p, q) < 0.8 for _, q, _ in lv.icons):
            return False
        for kind, pts, width in lv.water:
            if kind == "stream" and poly_dist(p, rounded(pts, 1.2, 8)) < width / 2 + 0.3:
                return False
            if kind == "pond":
                cx = sum(q[0] for q in pts) / len(pts)
                cy = sum(q[1] for q in pts) / len(pts)
                if math.dist(p, (cx, cy)) < max(math.dist((cx, cy), q) for q in pts) + 0.2:
                    return False
        return True

    def decorations(self):
        table = self.DECOR[self.lv.theme]
        kinds = [k for k, w in table for _ in range(w)]
        placed = []
        for kind, p, s in self.lv.props:
            placed.append((p[1], kind, p, s))
        step = 0.85 / math.sqrt(self.lv.decor_density)
        y = HEIGHT / 2 + 0.3
        while y > -HEIGHT / 2 - 0.3:
            x = -WIDTH / 2 - 0.3
            while x < WIDTH / 2 + 0.3:
                p = (x + self.rng.uniform(-0.35, 0.35), y + self.rng.uniform(-0.3, 0.3))
                if self.rng.random() < 0.55 and self.free(p, 0.15):
                    placed.append((p[1], self.rng.choice(kinds), p, self.rng.uniform(0.8, 1.15)))
                x += step
            y -= step
        # Marsh water plants sit on the ponds.
        if self.lv.theme == "marsh":
            for kind, pts, _ in self.lv.water:
                if kind == "pond":
                    for q in pts[::2]:
                        cx = sum(r[0] for r in pts) / len(pts)
                        cy = sum(r[1] for r in pts) / len(pts)
                        placed.append((-99, "lily", ((q[0] * 2 + cx) / 3, (q[1] * 2 + cy) / 3), 1))
        for _, kind, p, s in sorted(placed, key=lambda e: -e[0]):
            x, y = px(p)
            self.draw(kind, x, y, s)

    def svg(self):
        t = self.t
        self.add(f'<rect width="{fmt(WIDTH * PX)}" height="{fmt(HEIGHT * PX)}" fill="{t["base"]}"/>')
        self.blobs(60, [t["light"], t["dark"]], 40, 110, 0.45)
        self.water()
        self.roads()
        self.bridges()
        self.spots_clearings()
        self.decorations()
        body = "\n".join(self.out)
        return body


def svg_file(body, width, height, view):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{fmt(width)}" height="{fmt(height)}" viewBox="{view}">\n'
            f'<g stroke-linejoin="round" stroke-linecap="round">\n{body}\n</g>\n</svg>\n')


def place_hero(lv):
    """The battle scene keeps one hero entry point per level, in level order.
    Levels may be built out of order: a lower level not built yet gets a
    point at the centre until its own build places it."""
    path = os.path.join(ROOT, "scenes", "Battle.json")
    scene = json.load(open(path))
    roots = {o["name"]: o for o in scene["objects"]}
    points = roots["HeroPoints"]["children"]
    spawner = next(c for c in roots["SpawnLevel"]["components"] if c["type"] == "SpawnLevel")
    listed = spawner["_pos_Hero"]
    for n in range(1, lv.number + 1):
        name = f"Level{n}"
        entry = next((p for p in points if p["name"] == name), None)
        if entry is None:
            entry = {"name": name, "position": [0, 0]}
            points.append(entry)
        if n == lv.number:
            entry["position"] = [lv.hero[0], lv.hero[1]]
        if len(listed) < n:
            listed.append(f"HeroPoints/{name}")
    with open(path, "w") as f:
        json.dump(scene, f, indent=1)


def name_on_map(lv):
    """The level map's flag for this level shows its title."""
    path = os.path.join(ROOT, "scenes", "Map.json")
    scene = json.load(open(path))

    def walk(o):
        for c in o.get("components", []):
            if c["type"] == "Level" and c.get("indexLV") == lv.number:
                c["title"] = f"Level {lv.number}: {lv.title}"
        for ch in o.get("children", []):
            walk(ch)

    for o in scene["objects"]:
        walk(o)
    with open(path, "w") as f:
        json.dump(scene, f, indent=1)


def build(lv):
    global WIDTH, HEIGHT
    WIDTH, HEIGHT = lv.size
    place_hero(lv)
    name_on_map(lv)
    body = Painter(lv).svg()
    full = f"0 0 {fmt(WIDTH * PX)} {fmt(HEIGHT * PX)}"
    with open(os.path.join(ROOT, "sprites", f"level{lv.number}_ground.svg"), "w") as f:
        f.write(svg_file(body, WIDTH * PX, HEIGHT * PX, full))
    # The map's preview: the middle 16:9 of the same picture, small.
    view_w = HEIGHT * 16 / 9
    with open(os.path.join(ROOT, "sprites", f"preview_level{lv.number}.svg"), "w") as f:
        f.write(svg_file(body, 320, 180, f"{fmt((WIDTH - view_w) / 2 * PX)} 0 {fmt(view_w * PX)} {fmt(HEIGHT * PX)}"))
    with open(os.path.join(ROOT, "templates", "Level", f"Level{lv.number}.json"), "w") as f:
        json.dump(template(lv), f, indent=1)
        f.write("\n")
