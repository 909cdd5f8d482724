#!/usr/bin/env python3
"""Level planner: turns a build list into a scenario script by playing it.

It replays the real game headless (`towerdefence --scenario`) from the
start for every decision, and buys each item of the build list, in order,
at the first whole second the gold allows; the powers are cast at fixed
times on the way. The script it writes plays the same battle again, so it
proves what a level does with that build: won, how many lives left, lost.

  tools/level_planner.py plan BUILD-LIST -o SCRIPT [--expect won|lost]
  tools/level_planner.py extract SCRIPT > BUILD-LIST   (the build list of a script)
  tools/level_planner.py cut SCRIPT SECONDS > SHORTER  (the script up to a time)

A build list is text, one item a line; '#' starts a comment, and the
comment lines before the first item head the script written.

  level 9                 the level (required); seed, set-key and store
  seed 7                    lines go to the script's head as they stand
  set-key Hero1 1
  perks Archer Mage       all five perks of each branch named (Archer,
                            Mage, Cannon, Barrack, Rain, Solider)
  > press 1.0 -2.2        a script line played as it stands at this point
                            (before the first wave: dragging the view, say)
  power rain X Y [X Y ...] after S every P
  power reinforcements X Y [X Y ...] after S every P
                          cast S seconds after the first wave is called,
                            then every P seconds (not less than the power's
                            cool-down), on the places given in turn
  build NODE KIND         tap the build spot NODE (its name in the level's
                            Nodes), buy KIND (Archer, Barrack, Cannon, Mage)
  up NODE [N]             upgrade the tower on NODE (N times)
  ability NODE NAME [N]   buy a level of a top tower's ability (N times):
                            Gun, Poison, Health, Blades, Chain, Area, Ray,
                            Golem
  call                    tap the wave badge (the first call starts the
                            battle; a later one calls a wave early)

An item is bought when the game shows it took the gold; one that never
succeeds (a spot taken, a tower at its top level) stops the plan with an
error naming its line. After the last item the powers go on until the
battle ends, and the script ends with `run-until ended 1800`.
"""
import argparse
import json
import math
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PERK_BRANCHES = ("Archer", "Mage", "Cannon", "Barrack", "Rain", "Solider")
POWER_BUTTONS = {"rain": "ShowRain", "reinforcements": "ShowViking"}
TOWER_TAP_LIFT = 0.6  # a tower is tapped this far above its spot
LONGEST_WAIT = 900  # seconds an item may wait for its gold before the plan gives up


class PlanError(Exception):
    pass


class Game:
    """Plays scripts headless and returns the game's summary line. The game
    is deterministic, so a script played once is not played again."""

    def __init__(self, binary, assets_dir):
        self.binary = binary
        self.assets_dir = assets_dir
        self.runs = 0
        self.seen = {}

    def play(self, lines):
        text = "\n".join(lines) + "\n"
        if text not in self.seen:
            self.seen[text] = self.run(text)
        return self.seen[text]

    def run(self, text):
        if not os.access(self.binary, os.X_OK):
            raise PlanError(f"no game at {self.binary} (build it, or name it with --game)")
        self.runs += 1
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
            f.write(text)
            name = f.name
        cmd = [self.binary, "--headless", "--scenario", name]
        if self.assets_dir:
            cmd += ["--assets-dir", self.assets_dir]
        try:
            out = subprocess.run(cmd, capture_output=True, text=True, timeout=600)
        finally:
            os.unlink(name)
        for line in reversed(out.stdout.splitlines()):
            if line.startswith("{"):
                return json.loads(line)
        raise PlanError("the game gave no summary: " + (out.stderr.strip().splitlines() or ["(nothing)"])[-1])


# ---------------------------------------------------------------- build lists


def level_nodes(assets_dir, level):
    path = os.path.join(assets_dir or os.path.join(ROOT, "assets"), "templates", "Level", f"Level{level}.json")
    with open(path) as f:
        root = json.load(f)
    for child in root.get("children", []):
        if child.get("name") == "Nodes":
            return {n["name"]: tuple(n["position"][:2]) for n in child.get("children", [])}
    raise PlanError(f"{path}: no Nodes")


def parse_build_list(text, name):
    """The list's head lines, heading comment and items (each with its line number)."""
    plan = {"name": name, "level": None, "head": [], "comment": [], "items": [], "powers": []}
    started = False

    def fail(n, msg):
        raise PlanError(f"{name}:{n}: {msg}")

    for n, raw in enumerate(text.splitlines(), 1):
        if raw.startswith(">"):
            plan["items"].append((n, ("line", raw[1:].strip())))
            started = True
            continue
        line = raw.split("#", 1)[0].strip()
        if not line:
            if raw.strip().startswith("#") and not started:
                plan["comment"].append(raw.rstrip())
            continue
        w = line.split()
        op, args = w[0], w[1:]
        if op == "level" and len(args) == 1 and args[0].isdigit():
            plan["level"] = int(args[0])
            plan["head"].append(line)
        elif op in ("seed", "set-key", "store"):
            plan["head"].append(line)
        elif op == "perks":
            for b in args:
                if b not in PERK_BRANCHES:
                    fail(n, f"no perk branch '{b}' (one of {', '.join(PERK_BRANCHES)})")
                plan["head"] += [f"set-key {b}upgrade{i} 1" for i in range(1, 6)]
        elif op == "power":
            try:
                kind, rest = args[0], args[1:]
                a, e = rest.index("after"), rest.index("every")
                xy = [float(v) for v in rest[:a]]
                after, every = float(rest[a + 1]), float(rest[e + 1])
            except (IndexError, ValueError):
                fail(n, "power KIND X Y [X Y ...] after S every P")
            if kind not in POWER_BUTTONS or not xy or len(xy) % 2 or every <= 0:
                fail(n, f"power: kind {' or '.join(POWER_BUTTONS)}, places as X Y pairs, every > 0")
            plan["powers"].append({"kind": kind, "at": list(zip(xy[::2], xy[1::2])), "after": after, "every": every})
        elif op in ("build", "up", "ability", "call"):
            started = True
            shapes = {"build": (2, 2), "up": (1, 2), "ability": (2, 3), "call": (0, 0)}
            lo, hi = shapes[op]
            if not lo <= len(args) <= hi:
                fail(n, f"'{op}' takes {lo}..{hi} words")
            count = 1
            if op in ("up", "ability") and len(args) == hi:
                if not args[-1].isdigit() or int(args[-1]) < 1:
                    fail(n, "the count must be a whole number from 1")
                count = int(args.pop())
            for _ in range(count):
                plan["items"].append((n, (op, *args)))
        else:
            fail(n, f"unknown item '{op}'")
    if plan["level"] is None:
        raise PlanError(f"{name}: no 'level N' line")
    return plan


# ---------------------------------------------------------------- planning


class Planner:
    def __init__(self, game, plan, nodes, step, log):
        self.game, self.plan, self.nodes, self.step, self.log = game, plan, nodes, step, log
        self.lines = list(plan["head"]) + ["wait 1.0"]
        self.levels = {}  # node -> (kind, level reached)
        self.bought = {}  # (node, ability) -> levels bought
        self.costs = {}  # what an item cost when first bought, by kind of item
        self.due = []  # per power: [time after the first call, casts so far]
        self.first_call = None
        self.short_of_gold = False
        self.last = self.game.play(self.lines)

    # What a script line list leads to, with `extra` lines after the plan so far.
    def probe(self, extra=()):
        return self.game.play(self.lines + list(extra))

    def commit(self, extra):
        self.lines += extra
        self.last = self.probe()

    @staticmethod
    def wait_lines(seconds):
        return [f"wait {seconds:.1f}"] if seconds > 0.05 else []

    def tap_tower(self, node):
        x, y = self.nodes[node]
        return [f"tap {x:.1f} {y + TOWER_TAP_LIFT:.1f}", "wait 0.2"]

    # The lines of an item, first as a player taps them from nothing; a top
    # tower's menu stays open after a purchase, so its second form taps the
    # ability without the tap on the tower (which would hide the menu).
    def forms(self, item):
        op = item[0]
        if op == "build":
            node, kind = item[1], item[2]
            return [[f"tap-on Node {node}", "wait 0.2", f"tap-on Turret {kind}", f"tap-on Turret {kind}", "wait 0.2"]]
        if op == "up":
            return [self.tap_tower(item[1]) + ["tap-on Upgrade", "tap-on Upgrade", "wait 0.2"]]
        if op == "ability":
            buy = [f"tap-on UpgradeAbility {item[2]}", f"tap-on UpgradeAbility {item[2]}", "wait 0.2"]
            return [self.tap_tower(item[1]) + buy, buy]
        if op == "call":
            return [["tap-on Circle_Spawn"]]
        return [[item[1]]]

    def cost_key(self, item):
        if item[0] == "build":
            return item
        if item[0] == "up":
            return ("up",) + self.levels.get(item[1], ("?", 0))
        return ("ability", item[2], self.bought.get((item[1], item[2]), 0))

    def record(self, item):
        if item[0] == "build":
            self.levels[item[1]] = (item[2], 0)
        elif item[0] == "up":
            kind, level = self.levels.get(item[1], ("?", 0))
            self.levels[item[1]] = (kind, level + 1)
        elif item[0] == "ability":
            key = (item[1], item[2])
            self.bought[key] = self.bought.get(key, 0) + 1

    def next_power(self):
        if self.first_call is None or not self.due:
            return None
        return min(range(len(self.due)), key=lambda i: self.due[i][0])

    def cast_due(self, until):
        """Casts every power due by game time `until`."""
        while (i := self.next_power()) is not None:
            when = self.first_call + self.due[i][0]
            if when > until or self.last["outcome"] != "running":
                return
            power = self.plan["powers"][i]
            x, y = power["at"][self.due[i][1] % len(power["at"])]
            skipped = self.last["skipped"]
            self.commit(self.wait_lines(round(when - self.last["time"], 1)) +
                        [f"tap-button {POWER_BUTTONS[power['kind']]}", "wait 0.2", f"press {x} {y}", "wait 0.1",
                         f"release {x} {y}", "wait 0.2"])
            if self.last["skipped"] != skipped:
                print(f"warning: {power['kind']} at {when:.1f} s was not ready (its 'every' is under its cool-down)",
                      file=self.log)
            self.due[i][0] += power["every"]
            self.due[i][1] += 1

    def attempt(self, item, wait):
        """The lines that buy `item` after `wait` seconds and what they lead to, or None."""
        before = self.probe(self.wait_lines(wait))
        self.short_of_gold = True  # every form found its buttons and spent nothing
        for form in self.forms(item):
            lines = self.wait_lines(wait) + form
            after = self.probe(lines)
            if after["skipped"] != before["skipped"]:
                self.short_of_gold = False
            elif before["money"] > after["money"]:
                return lines, before, after
        return None

    def earliest(self, ok, lo, hi):
        """The first wait in steps from `lo` where `ok` holds, galloping then
        halving (the gold only grows while nothing is bought), below `hi`;
        None if it holds nowhere below `hi`."""
        gap, last_fail = self.step, None
        w = lo
        while not ok(w):
            last_fail = w
            if w >= hi:
                return None
            w = min(hi, w + gap)
            gap *= 2
        if last_fail is None:
            return w
        good, bad = w, last_fail
        while good - bad > self.step + 1e-6:
            mid = bad + round((good - bad) / 2 / self.step) * self.step
            good, bad = (mid, bad) if ok(mid) else (good, mid)
        return good

    def buy(self, n, item):
        """Buys `item` at the first step its gold allows."""
        if item[0] == "line" or (item[0] == "call" and self.first_call is not None):
            self.commit(self.forms(item)[0])
            return
        if item[0] == "call":
            self.commit(self.forms(item)[0])
            self.first_call = self.last["time"]
            self.due = [[p["after"], 0] for p in self.plan["powers"]]
            return
        key = self.cost_key(item)
        start, lo = self.last["time"], 0.0
        while self.last["outcome"] == "running":
            # Up to the next power's cast, which happens whether this is bought or not.
            i = self.next_power()
            hi = LONGEST_WAIT if i is None else self.first_call + self.due[i][0] - self.last["time"]
            if hi < lo:
                at = self.last["time"] + lo
                self.cast_due(at)
                lo = max(0.0, round(at - self.last["time"], 1))
                continue
            cost = self.costs.get(key)
            if cost is None:
                ok = lambda w: self.attempt(item, w) is not None
            else:
                ok = lambda w: (s := self.probe(self.wait_lines(w)))["money"] >= cost or s["outcome"] != "running"
            w = self.earliest(ok, lo, min(hi, LONGEST_WAIT + start - self.last["time"]))
            if w is None and (i is None or hi > LONGEST_WAIT + start - self.last["time"]):
                raise PlanError(f"{self.plan['name']}:{n}: '{' '.join(item)}' not bought in {LONGEST_WAIT} s")
            if w is None:
                self.cast_due(self.last["time"] + hi)
                lo = 0.0
                continue
            bought = self.attempt(item, w)
            if bought is None:
                ended = self.probe(self.wait_lines(w))
                if ended["outcome"] != "running":
                    self.lines += self.wait_lines(w)
                    self.last = ended
                    return
                # Not taken: the price is more than the gold (a kill's bounty
                # hid part of it when it was learnt), or the tower is still
                # being built. Later.
                if cost is not None and self.short_of_gold:
                    self.costs[key] = max(cost, ended["money"] + 1)
                lo = w + self.step
                continue
            lines, before, after = bought
            self.costs.setdefault(key, before["money"] - after["money"])
            self.commit(lines)
            self.record(item)
            print(f"{self.last['time']:7.1f} s  {' '.join(item):28} {before['money']:5} -> "
                  f"{after['money']:5} gold  wave {after['wave']}  lives {after['life']}", file=self.log)
            return

    def run(self):
        for n, item in self.plan["items"]:
            self.buy(n, item)
            if self.last["outcome"] != "running":
                print(f"the battle ended before line {n}", file=self.log)
                return self.finish()
        # The powers go on until the battle ends.
        while (i := self.next_power()) is not None and self.last["outcome"] == "running":
            when = self.first_call + self.due[i][0]
            if self.probe(self.wait_lines(when - self.last["time"]))["outcome"] != "running":
                break
            self.cast_due(when)
        return self.finish()

    def finish(self):
        self.lines.append("run-until ended 1800")
        self.last = self.probe()
        return self.last


def plan_command(args):
    with open(args.build_list) as f:
        plan = parse_build_list(f.read(), args.build_list)
    game = Game(args.game, args.assets_dir)
    nodes = level_nodes(args.assets_dir, plan["level"])
    for n, item in plan["items"]:
        if item[0] in ("build", "up", "ability") and item[1] not in nodes:
            raise PlanError(f"{args.build_list}:{n}: no build spot '{item[1]}' on level {plan['level']}")
    planner = Planner(game, plan, nodes, args.step, sys.stderr)
    final = planner.run()
    with open(args.output, "w") as f:
        f.write("".join(c + "\n" for c in plan["comment"]) + "\n".join(planner.lines) + "\n")
    print(json.dumps(final))
    print(f"{game.runs} runs of the game; {args.output}: {final['outcome']} with {final['life']} lives",
          file=sys.stderr)
    if args.expect and final["outcome"] != args.expect:
        print(f"expected {args.expect}, got {final['outcome']}", file=sys.stderr)
        return 1
    return 0


# ---------------------------------------------------------------- extract and cut


def extract_command(args):
    """Prints the build list a script plays; its powers' times read off its waits."""
    with open(args.script) as f:
        lines = [l.strip() for l in f]
    comment = []
    for line in lines:
        if not line.startswith("#"):
            break
        comment.append(line)
    head = [l for l in lines if l.split()[:1] and l.split()[0] in ("seed", "set-key", "level", "store")]
    level = next((int(l.split()[1]) for l in head if l.startswith("level ")), None)
    if level is None:
        raise PlanError(f"{args.script}: no level line")
    nodes = level_nodes(args.assets_dir, level)

    def nearest(x, y):
        return min(nodes, key=lambda k: math.hypot(nodes[k][0] - x, nodes[k][1] + TOWER_TAP_LIFT - y))

    items, casts = [], {}
    t, first_call, spot, tower, power, previous, opening = 0.0, None, None, None, None, None, True
    for line in lines[lines.index(head[-1]) + 1:]:
        w = line.split()
        if not w or w[0].startswith("#"):
            if w and opening:
                items.append("> " + line)  # a note on the opening
            continue
        confirm = line == previous and w[0] == "tap-on"  # the second tap of a purchase
        previous = line
        opening = opening and w[0] not in ("tap", "tap-on", "tap-button")
        if w[0] == "wait":
            t += float(w[1])
            if not items and t == 1.0:  # the planner's own first wait
                continue
        if w[0] == "run-until" or confirm:
            continue
        if w[:2] == ["tap-on", "Node"]:
            spot = w[2]
        elif w[:2] == ["tap-on", "Turret"]:
            items.append(f"build {spot} {w[2]}")
        elif w[0] == "tap":
            tower = nearest(float(w[1]), float(w[2]))
        elif w[:2] == ["tap-on", "Upgrade"]:
            items.append(f"up {tower}")
        elif w[:2] == ["tap-on", "UpgradeAbility"]:
            items.append(f"ability {tower} {w[2]}")
        elif w[:2] == ["tap-on", "Circle_Spawn"]:
            items.append("call")
            first_call = t if first_call is None else first_call
        elif w[0] == "tap-button" and w[1] in POWER_BUTTONS.values():
            power = next(k for k, v in POWER_BUTTONS.items() if v == w[1])
        elif w[0] == "press" and power:
            casts.setdefault(power, []).append((t - first_call, w[1], w[2]))
        elif w[0] == "release" and power:
            power = None
        elif opening:
            items.append("> " + line)  # the opening, before the first tap
    # A branch with all five perks is one line.
    for b in PERK_BRANCHES:
        keys = [f"set-key {b}upgrade{i} 1" for i in range(1, 6)]
        if all(k in head for k in keys):
            head = [l for l in head if l not in keys[1:]]
            head[head.index(keys[0])] = f"perks {b}"
    out = comment + head
    for kind, c in casts.items():
        gaps = sorted(b[0] - a[0] for a, b in zip(c, c[1:]))
        every = gaps[len(gaps) // 2] if gaps else 60
        places = " ".join(dict.fromkeys(f"{x} {y}" for _, x, y in c))
        out.append(f"power {kind} {places} after {round(c[0][0])} every {round(every)}")
    sys.stdout.write("\n".join(out + items) + "\n")
    return 0


def cut_command(args):
    """The script's lines up to `seconds` of its waits, ending on a wait there."""
    out, t = [], 0.0
    with open(args.script) as f:
        for line in f:
            w = line.split()
            if w and w[0] == "run-until":
                break
            if w and w[0] == "wait" and t + float(w[1]) >= args.seconds:
                break
            if w and w[0] == "wait":
                t += float(w[1])
            out.append(line)
    if t < args.seconds:
        out.append(f"wait {args.seconds - t:.2f}\n")
    sys.stdout.write("".join(out))
    return 0


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                epilog=__doc__.split("\n\n", 1)[1], formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--game", default=os.path.join(ROOT, "build", "towerdefence"), help="the game (default: build/)")
    p.add_argument("--assets-dir", default="", help="the game data (default: the game's own)")
    sub = p.add_subparsers(dest="command", required=True)
    a = sub.add_parser("plan", help="play a build list, write its scenario script")
    a.add_argument("build_list")
    a.add_argument("-o", "--output", required=True, help="the scenario script to write")
    a.add_argument("--expect", choices=("won", "lost"), help="fail unless the battle ends so")
    a.add_argument("--step", type=float, default=1.0, help="seconds between tries of an item (1)")
    a.set_defaults(fn=plan_command)
    a = sub.add_parser("extract", help="print the build list of a scenario script")
    a.add_argument("script")
    a.set_defaults(fn=extract_command)
    a = sub.add_parser("cut", help="print a script up to a time, to look at that moment")
    a.add_argument("script")
    a.add_argument("seconds", type=float)
    a.set_defaults(fn=cut_command)
    args = p.parse_args()
    try:
        return args.fn(args)
    except (PlanError, OSError, json.JSONDecodeError) as e:
        print(f"level_planner: {e}", file=sys.stderr)
        return 2


if __name__ == "__main__":
    sys.exit(main())
