#!/usr/bin/python3
"""make level-times: the game time of every catalogued room's solution script, the floor of a
clear, as a table written into docs/levels.md (between its level-times markers). Fails when a
room has no script or its script does not win, when the median is 3 minutes or more, or when
any room takes 5 minutes or more.

usage: level_times.py LOOTLOOP ASSETS [--doc docs/levels.md] [--jobs N]"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import shutil
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catalogue  # noqa: E402

FRAME = 1.0 / 60.0  # headless runs step a fixed 1/60 s
MEDIAN_LIMIT, ROOM_LIMIT = 180.0, 300.0
BEGIN, END = "<!-- level-times -->", "<!-- /level-times -->"


def play(lootloop, assets, room):
    script = room[5]
    if not script:
        return room, None, "no solution script"
    data = tempfile.mkdtemp(prefix="lootloop-times-")
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
    r = subprocess.run([lootloop, "--headless", "--assets", assets, "--data-dir", data, "--solve", script],
                       env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=600)
    shutil.rmtree(data, ignore_errors=True)
    m = re.search(r"ended after (\d+) frames", r.stdout)
    if r.returncode != 0 or not m:
        problem = [l for l in r.stdout.splitlines() if l.startswith("lootloop: ")]
        return room, None, problem[-1] if problem else r.stdout[-500:]
    return room, int(m.group(1)) * FRAME, ""


def clock(seconds):
    if seconds == int(seconds) and seconds % 60 == 0:
        return "%d:00" % (seconds // 60)
    return "%d:%04.1f" % (seconds // 60, seconds % 60)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("lootloop")
    ap.add_argument("assets")
    ap.add_argument("--doc", default=None)
    ap.add_argument("--jobs", type=int, default=4)
    a = ap.parse_args()
    rooms = catalogue.rooms(a.assets)
    with ThreadPoolExecutor(max_workers=a.jobs) as pool:
        results = list(pool.map(lambda r: play(a.lootloop, a.assets, r), rooms))
    lines = ["| room | level data | script | clear time (game) |", "|---|---|---|---|"]
    problems = []
    times = []
    for room, seconds, why in results:
        index, chapter, number, name, _, script = room
        where = "tutorial" if index < 0 else "%d-%d" % (chapter, number)
        shown = clock(seconds) if seconds is not None else "**fails**: " + why
        lines.append("| %s | `%s` | %s | %s |" % (where, name, "`%s`" % os.path.basename(script) if script else "–",
                                                shown))
        if seconds is None:
            problems.append("%s %s: %s" % (where, name, why))
        else:
            times.append(seconds)
            if seconds >= ROOM_LIMIT:
                problems.append("%s %s: %s of game time, the limit is %s" % (where, name, clock(seconds),
                                                                           clock(ROOM_LIMIT)))
    median = statistics.median(times) if times else 0.0
    lines.append("")
    lines.append("%d rooms; median %s (limit %s), longest %s (limit %s per room)." % (
        len(rooms), clock(median), clock(MEDIAN_LIMIT), clock(max(times) if times else 0), clock(ROOM_LIMIT)))
    if median >= MEDIAN_LIMIT:
        problems.append("the median clear time %s is not under %s" % (clock(median), clock(MEDIAN_LIMIT)))
    table = "\n".join(lines)
    print(table)
    if a.doc:
        with open(a.doc) as f:
            text = f.read()
        if BEGIN not in text or END not in text:
            problems.append("%s has no %s ... %s markers" % (a.doc, BEGIN, END))
        else:
            head, rest = text.split(BEGIN, 1)
            _, tail = rest.split(END, 1)
            with open(a.doc, "w") as f:
                f.write(head + BEGIN + "\n" + table + "\n" + END + tail)
    for p in problems:
        print("level-times: " + p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
