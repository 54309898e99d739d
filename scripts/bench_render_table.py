#!/usr/bin/env python3
"""Prints bench_render's frame times as ratios to the plain frame of the same run.

Usage: bench_render_table.py BENCH_JSON
The reference is RenderFrame at scale 1.0 with the effects off; every row is that case's real
time per frame over the reference's."""
import json
import sys


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with open(sys.argv[1]) as f:
        runs = json.load(f).get("benchmarks", [])
    times = {}
    for b in runs:
        name = b.get("name", "")
        if name.startswith("RenderFrame/") and b.get("run_type", "iteration") == "iteration":
            scale = "%.1f" % b.get("scale", 0)
            effects = name.rsplit("effects:", 1)[-1].split("/")[0]
            times[(scale, effects)] = b["real_time"]  # milliseconds per frame
    ref = times.get(("1.0", "off"))
    if not ref:
        print("bench_render: no reference case (scale 1.0, effects off)", file=sys.stderr)
        return 1
    print("| rendered frame (real time, one core) | effects off | vignette | vignette + blur |")
    print("|---|---|---|---|")
    for scale in ("1.0", "0.5"):
        cells = []
        for effects in ("off", "vignette", "vignette+blur"):
            t = times.get((scale, effects))
            cells.append("–" if t is None else "%.2f ms (%.2f×)" % (t, t / ref))
        print("| render scale %s | %s |" % (scale, " | ".join(cells)))
    print("Ratios are to the frame at scale 1.0 with the effects off, measured in the same run.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
