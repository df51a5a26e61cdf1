#!/usr/bin/env python3
"""Seeded tables of how the autopilot races and rides, for developers to run before and after a
change to the autopilot, the traffic or the race opponent.

    python3 tools/autopilot_table.py race              # four levels x seeds 1-10, 150 s each
    python3 tools/autopilot_table.py oneway twoway     # 600 s rides, seeds 1-10
    python3 tools/autopilot_table.py race --seeds 1-20 --levels basic,hard --jobs 4

Each run is `skarnorid --headless --autopilot ... --report` in a fresh data folder, so runs do
not depend on the player's own files or on each other. A race counts as finished when someone
crossed the line and the player was not thrown during play (won, or lost: the judge then brakes
the player short of the line); a crash is a throw during play, listed with its time (seconds
since the program started, as the report's states give it); "still riding" means nobody had
crossed when the time was up. Rides print overtakes, checkpoints and distance per seed and the
distance ridden per throw during play. The exit status is 0 whatever the figures: this is a
measurement, not a test. Standard library only.
"""
import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
LEVELS = ["basic", "medium", "hard", "extreme"]


def seeds(text):
    out = []
    for part in text.split(","):
        lo, _, hi = part.partition("-")
        out.extend(range(int(lo), int(hi or lo) + 1))
    return out


def run(binary, mode, seed, seconds, level=None):
    """One headless run; returns its report (or a dict with "error")."""
    with tempfile.TemporaryDirectory(prefix="sk-table-") as tmp:
        report = os.path.join(tmp, "r.json")
        cmd = [binary, "--headless", "--autopilot", "--mode", mode, "--seed", str(seed), "--seconds", str(seconds),
               "--report", report, "--data-dir", os.path.join(tmp, "data")]
        if level:
            cmd += ["--level", level]
        env = dict(os.environ, ALSOFT_DRIVERS="null", SDL_AUDIODRIVER="dummy")
        proc = subprocess.run(cmd, cwd=tmp, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        try:
            with open(report) as f:
                return json.load(f)
        except (OSError, ValueError):
            return {"error": "exit %d: %s" % (proc.returncode, proc.stderr.strip()[-200:])}


def play_end(r):
    """(time the run left play, state it went to), or (None, None) while still in play."""
    states = r.get("states") or []
    for i, s in enumerate(states):
        if s.get("state") == "play":
            for later in states[i + 1:]:
                if later.get("state") != "play":
                    return later.get("real"), later.get("state")
            return None, None
    return None, None


def thrown_in_play(r):
    # A hard hit during play takes all health; a throw after the run ended leaves it.
    return bool(r.get("crashed")) and r.get("health", 1) <= 0


def race_table(binary, seed_list, levels, seconds, pool):
    jobs = {(lv, s): pool.submit(run, binary, "race", s, seconds, lv) for lv in levels for s in seed_list}
    print("| level | finished (won) | crashed before the finish (time of the crash, s) | still riding |")
    print("|---|---|---|---|")
    total = finished_total = 0
    for lv in levels:
        finished = won = 0
        crashes, riding, errors = [], [], []
        for s in seed_list:
            r = jobs[(lv, s)].result()
            total += 1
            if "error" in r:
                errors.append("seed %d: %s" % (s, r["error"]))
                continue
            t, _ = play_end(r)
            if thrown_in_play(r):
                crashes.append("%d@%.1f" % (s, t if t is not None else -1))
            elif r.get("race_winner") is None:
                riding.append(str(s))
            else:
                finished += 1
                won += r.get("race_winner") == "player"
        finished_total += finished
        print("| %s | %d of %d (%d) | %d %s | %s |" % (lv, finished, len(seed_list), won, len(crashes),
                                                    ("(seed@s: " + ", ".join(crashes) + ")") if crashes else "",
                                                    ", ".join(riding) or "-"))
        for e in errors:
            print("  %s %s" % (lv, e), file=sys.stderr)
    print("\nfinished %d of %d races" % (finished_total, total))


def ride_table(binary, mode, seed_list, seconds, pool):
    jobs = {s: pool.submit(run, binary, mode, s, seconds) for s in seed_list}
    print("\n%s, %d s:\n" % (mode, seconds))
    print("| seed | overtakes | checkpoints | distance | thrown in play | run left play at (s) |")
    print("|---|---|---|---|---|---|")
    overtakes = checkpoints = distance = throws = n = 0
    for s in seed_list:
        r = jobs[s].result()
        if "error" in r:
            print("| %d | error: %s |" % (s, r["error"]))
            continue
        t, state = play_end(r)
        thrown = thrown_in_play(r)
        n += 1
        overtakes += r.get("overtakes", 0)
        checkpoints += r.get("checkpoints", 0)
        distance += r.get("distance", 0)
        throws += thrown
        print("| %d | %d | %d | %.0f | %s | %s |" % (s, r.get("overtakes", 0), r.get("checkpoints", 0), r.get("distance", 0),
                                                 "yes" if thrown else "no",
                                                 "%.1f (%s)" % (t, state) if t is not None else "-"))
    if n:
        per = ("%.0f units per throw" % (distance / throws)) if throws else "no throw in %.0f units" % distance
        print("\nmean overtakes %.1f, mean checkpoints %.2f, mean distance %.0f, %d throws in play: %s" %
              (overtakes / n, checkpoints / n, distance / n, throws, per))


def main():
    ap = argparse.ArgumentParser(description="Seeded tables of the autopilot's races and rides.")
    ap.add_argument("modes", nargs="*", default=["race"], choices=["race", "oneway", "twoway"])
    ap.add_argument("--seeds", default="1-10", help="seeds, e.g. 1-10 or 1,4,7-9 (default 1-10)")
    ap.add_argument("--levels", default=",".join(LEVELS), help="race levels (default all four)")
    ap.add_argument("--race-seconds", type=int, default=150)
    ap.add_argument("--ride-seconds", type=int, default=600)
    ap.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1))
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "skarnorid"))
    a = ap.parse_args()
    a.binary = os.path.abspath(a.binary)  # the runs start in folders of their own
    if not os.access(a.binary, os.X_OK):
        sys.exit("no game binary at %s (build first: cmake --preset dev && cmake --build build)" % a.binary)
    levels = [lv for lv in a.levels.split(",") if lv]
    for lv in levels:
        if lv not in LEVELS:
            sys.exit("unknown level %r (one of %s)" % (lv, ", ".join(LEVELS)))
    seed_list = seeds(a.seeds)
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, a.jobs)) as pool:
        for mode in a.modes:
            if mode == "race":
                race_table(a.binary, seed_list, levels, a.race_seconds, pool)
            else:
                ride_table(a.binary, mode, seed_list, a.ride_seconds, pool)


if __name__ == "__main__":
    main()
