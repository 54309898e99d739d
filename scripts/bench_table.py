#!/usr/bin/env python3
"""Turns one run of bench_crowd (Google Benchmark JSON) into the performance table: every figure
next to the reference measured in the same run (Detour's crowd, Bullet alone), and every target
with where it stands.

    bench_table.py RUN.json                 print the table (Markdown)
    bench_table.py RUN.json --readme FILE   also replace the table in FILE between the markers
                                            <!-- bench-table --> and <!-- /bench-table -->

Times are CPU times per step (the machine is shared; wall time counts other builds' slices).
"""
import argparse
import json
import re
import sys

SIZES = [100, 1000, 5000, 10000]


def load(path):
    with open(path) as f:
        run = json.load(f)
    cases = {}
    for b in run.get("benchmarks", []):
        if b.get("run_type", "iteration") != "iteration" or b.get("error_occurred"):
            continue
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
        b["ms"] = b["cpu_time"] * scale
        cases[re.sub(r"/iterations:\d+$", "", b["name"])] = b
    return run.get("context", {}), cases


def fmt_ms(ms):
    if ms is None:
        return "–"
    return f"{ms * 1e3:.0f} µs" if ms < 1 else f"{ms:.2f} ms" if ms < 10 else f"{ms:.1f} ms"


def fmt_x(r):
    return "–" if r is None else f"{r:.2f}×" if r < 10 else f"{r:.0f}×"


def fmt_n(v, digits=0):
    return "–" if v is None else f"{v:,.{digits}f}"


class Table:
    def __init__(self, cases):
        self.c = cases

    def ms(self, name, n):
        b = self.c.get(f"{name}/{n}")
        return b["ms"] if b else None

    def counter(self, name, n, key):
        b = self.c.get(f"{name}/{n}")
        return b.get(key) if b else None

    def ratio(self, name, n, ref):
        a, r = self.ms(name, n), self.ms(ref, n)
        return a / r if a is not None and r else None

    def per_robber_ns(self, name, n):
        m = self.ms(name, n)
        return m * 1e6 / n if m is not None else None

    def row(self, label, fn):
        return "| " + label + " | " + " | ".join(fn(n) for n in SIZES) + " |"

    def render(self):
        out = []
        out.append("| per step (CPU time, one core) | 100 | 1,000 | 5,000 | 10,000 |")
        out.append("|---|---|---|---|---|")
        out.append(self.row("**reference** Detour's crowd (`dtCrowd::update`)", lambda n: fmt_ms(self.ms("DetourCrowd", n))))
        out.append(self.row("**reference** Bullet alone, planar robber bodies", lambda n: fmt_ms(self.ms("BulletPlanar", n))))
        for phase, what in (("Packed", "packed, pushing into its goal"), ("Settled", "settled in its goal"),
                            ("Walking", "walking lanes")):
            out.append(self.row(f"whole crowd step, {what}", lambda n, p=phase: fmt_ms(self.ms(f"CrowdStep/{p}", n))))
            out.append(self.row("  … × Detour's crowd", lambda n, p=phase: fmt_x(self.ratio(f"CrowdStep/{p}", n, "DetourCrowd"))))
        out.append(self.row("  walked speed, walking lanes (m/s; Detour's in brackets)",
                            lambda n: "–" if self.counter("CrowdStep/Walking", n, "walk_speed") is None else
                            f"{self.counter('CrowdStep/Walking', n, 'walk_speed'):.2f} ({self.counter('DetourCrowd', n, 'walk_speed') or 0:.2f})"))
        for key, label in (("contacts_ns", "robber contacts"), ("neighbours_ns", "neighbours"), ("behaviours_ns", "behaviours"), ("moves_ns", "moves"),
                           ("bullet_ns", "Bullet's step"), ("wrapper_ns", "physics wrapper")):
            out.append(self.row(f"  phase per robber, packed / walking: {label}",
                                lambda n, k=key: "–" if self.counter("CrowdPhases/Packed", n, k) is None else
                                f"{self.counter('CrowdPhases/Packed', n, k):.0f} / {self.counter('CrowdPhases/Walking', n, k):.0f} ns"))
        out.append(self.row("  phases added up / the whole profiled frame, packed",
                            lambda n: "–" if self.counter("CrowdPhases/Packed", n, "phases_sum_ns") is None else
                            f"{self.counter('CrowdPhases/Packed', n, 'phases_sum_ns'):.0f} / "
                            f"{self.per_robber_ns('CrowdPhases/Packed', n):.0f} ns"))
        out.append(self.row("neighbours + behaviour per robber, grid",
                            lambda n: "–" if self.ms("Neighbours+Behaviour/Grid", n) is None else
                            f"{self.per_robber_ns('Neighbours+Behaviour/Grid', n):.0f} ns"))
        out.append(self.row("neighbours + behaviour per robber, plain scan",
                            lambda n: "–" if self.ms("Neighbours+Behaviour/Scan", n) is None else
                            f"{self.per_robber_ns('Neighbours+Behaviour/Scan', n):,.0f} ns"))
        out.append(self.row("  grid lists differing from the plain scan",
                            lambda n: fmt_n(self.counter("Neighbours+Behaviour/Grid", n, "mismatches"))))
        out.append(self.row("real room, whole headless frame", lambda n: fmt_ms(self.ms("Room", n))))
        out.append(self.row("  … × Bullet alone", lambda n: fmt_x(self.ratio("Room", n, "BulletPlanar"))))
        out.append(self.row("  of which Bullet's step / physics wrapper",
                            lambda n: "–" if self.counter("Room", n, "bullet_ms") is None else
                            f"{self.counter('Room', n, 'bullet_ms'):.2f} / {self.counter('Room', n, 'wrapper_ms'):.2f} ms"))
        out.append(self.row("draw submission (cull, sort, batch)", lambda n: fmt_ms(self.ms("Draw", n))))
        out.append(self.row("  draw calls (without robbers)",
                            lambda n: "–" if self.counter("Draw", n, "draw_calls") is None else
                            f"{self.counter('Draw', n, 'draw_calls'):.0f} ({self.counter('Draw', n, 'draw_calls_no_robbers'):.0f})"))
        out.append(self.row("  triangles per robber on screen (robbers on screen)",
                            lambda n: "–" if self.counter("Draw", n, "tri_per_robber") is None else
                            f"{self.counter('Draw', n, 'tri_per_robber'):.0f} ({self.counter('Draw', n, 'on_screen'):.0f})"))
        return "\n".join(out)

    def worst_step_ratio(self, n):
        rs = [self.ratio(f"CrowdStep/{p}", n, "DetourCrowd") for p in ("Packed", "Settled", "Walking")]
        rs = [r for r in rs if r is not None]
        return max(rs) if rs else None

    def targets(self):
        lines = []

        def status(ok):
            return "**met**" if ok else "**missed**"

        for n in (1000, 10000):
            r = self.worst_step_ratio(n)
            if r is not None:
                lines.append(f"- Whole crowd step ≤ 0.1× Detour's crowd at {n:,} (worst phase): {fmt_x(r)} — "
                             f"{status(r <= 0.1)} (at least ≤ 0.25×: {status(r <= 0.25)})")
        for n, goal in ((1000, 1.5), (10000, 16.0)):
            m = self.ms("Room", n)
            if m is not None:
                lines.append(f"- Real-room frame at {n:,} ≤ {goal:g} ms: {fmt_ms(m)} "
                             f"({fmt_x(self.ratio('Room', n, 'BulletPlanar'))} Bullet alone) — {status(m <= goal)}")
        grid = [(n, self.per_robber_ns("Neighbours+Behaviour/Grid", n)) for n in SIZES
                if self.ms("Neighbours+Behaviour/Grid", n) is not None]
        if grid:
            worst = max(v for _, v in grid)
            mism = sum(self.counter("Neighbours+Behaviour/Grid", n, "mismatches") or 0 for n, _ in grid)
            lines.append(f"- Neighbours + behaviours ≤ 100 ns per robber at every size: worst {worst:.0f} ns — "
                         f"{status(worst <= 100)}; lists identical to the plain scan: {status(mism == 0)}")
        t = self.counter("Draw", 1000, "tri_per_robber")
        if t is not None:
            lines.append(f"- Triangles per robber ≤ 640 at 1,000: {t:.0f} — {status(t <= 640)}")
        calls = [self.counter("Draw", n, "draw_calls") for n in SIZES if self.counter("Draw", n, "draw_calls") is not None]
        if calls:
            lines.append(f"- Draw calls independent of crowd size: {', '.join(f'{c:.0f}' for c in calls)} — "
                         f"{status(max(calls) - min(calls) <= 2)}")
        return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("run")
    ap.add_argument("--readme")
    args = ap.parse_args()
    context, cases = load(args.run)
    t = Table(cases)
    machine = (f"{context.get('num_cpus', '?')} CPUs at {context.get('mhz_per_cpu', '?')} MHz, "
               f"{context.get('date', '')}").strip()
    text = f"{t.render()}\n\nTargets (ratios from the same run):\n{t.targets()}\n\nRun: {machine}."
    print(text)
    if args.readme:
        with open(args.readme) as f:
            readme = f.read()
        pattern = re.compile(r"(<!-- bench-table -->\n).*?(<!-- /bench-table -->)", re.S)
        if not pattern.search(readme):
            sys.exit(f"{args.readme}: no <!-- bench-table --> … <!-- /bench-table --> markers")
        readme = pattern.sub(lambda m: m.group(1) + text + "\n" + m.group(2), readme)
        with open(args.readme, "w") as f:
            f.write(readme)


if __name__ == "__main__":
    main()
