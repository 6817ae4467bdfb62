#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The README's performance tables, in Markdown, from the logs of bench/measure_all.sh.

    bench/tables.py LOG [LOG...]

Several logs (runs) are pooled: a CPU figure is the median and range over every round of every
run, a start-up time over every start, and the once-a-run figures (latency, pacing, memory) the
median and range over the runs."""

import re
import statistics
import sys
from collections import defaultdict


def summary(values, style=".3g"):
    """'MEDIAN (MIN-MAX)', to three significant digits unless `style` says otherwise; the median
    alone where the range shows nothing more."""
    if not values:
        return "?"
    median, low, high = (format(v, style) for v in (statistics.median(values), min(values), max(values)))
    return median if low == high else f"{median} ({low}-{high})"


def read(paths):
    rounds = defaultdict(lambda: defaultdict(list))  # figure -> field -> values
    ratios, starts = [], defaultdict(list)
    once = defaultdict(lambda: defaultdict(list))  # program -> key -> values, one per run
    for path in paths:
        script, round_figures = None, {}
        for line in open(path, encoding="utf-8"):
            words = line.split()
            if not words:
                continue
            if words[0] == "==" and len(words) > 1:
                script = words[1]
                continue
            if words[0] == "--":
                # A new round, or the medians (already counted from the rounds).
                if ("vantorel_typing_sound_off" in round_figures and "tuxtype_typing" in round_figures):
                    v, t = round_figures["vantorel_typing_sound_off"], round_figures["tuxtype_typing"]
                    if t > 0:
                        ratios.append(v / t)
                round_figures = {}
                script = script if words[1] == "round" else script + " summary"
                continue
            if script in ("measure_cpu.sh", "measure_floors.sh") and len(words) > 2 and words[1] == "program_cpu":
                fields = dict(zip(words[1::2], words[2::2]))
                for key, value in fields.items():
                    rounds[words[0]][key].append(float(value))
                round_figures[words[0]] = float(fields["program_cpu"]) + float(fields["x_cpu"])
            elif script == "measure_startup.sh" and words[0] == "run":
                for name, value in zip(words[2::2], words[3::2]):
                    starts[name].append(float(value))
            elif len(words) >= 3 and re.fullmatch(r"[-0-9.]+", words[2]):
                once[words[0]][words[1]].append(float(words[2]))
                if words[1] == "keys_released":
                    fields = dict(zip(words[1::2], words[2::2]))
                    once[words[0]]["samples_rejected"].append(float(fields["samples_rejected"]))
    return rounds, ratios, starts, once


def main():
    paths = sys.argv[1:]
    if not paths:
        sys.exit("usage: bench/tables.py LOG [LOG...]")
    rounds, ratios, starts, once = read(paths)
    count = max((len(v["program_cpu"]) for v in rounds.values()), default=0)

    def cpu(name, field="program_cpu"):
        return summary(rounds[name][field])

    def both(name):
        return f"{cpu(name)} % + {cpu(name, 'x_cpu')} %"

    def one(program, key, style=".3g"):
        return summary(once[program][key], style)

    latency_samples = int(sum(once["vantorel"]["latency_samples"]))
    rejected = int(sum(once["vantorel"]["samples_rejected"]))
    print(f"\n{len(paths)} run(s); CPU: median (range) of {count} rounds of 10 s, in % of one core, "
          "program + X server.\n")
    print("| Figure | Goal | Vantorel | Tux Typing |")
    print("|---|---|---|---|")
    print(f"| Title screen CPU (Tux Typing: main menu) | ≤ 0.2 % | {cpu('vantorel_title')} % | {cpu('tuxtype_title')} % |")
    print(f"| Typing game played (a letter 4 times a second), sound off, program + X (Tux Typing: Fish Cascade) "
          f"| ratio ≤ 1.5 | {both('vantorel_typing_sound_off')} | {both('tuxtype_typing')} |")
    print(f"| Ratio of the two, program + X, round by round | ≤ 1.5 | {summary(ratios)} | – |")
    print(f"| The same with sound on (OpenAL Soft's null output) | ≤ 2.0 % with X | {both('vantorel_typing_sound_on')} | – |")
    print(f"| Hitting game (a new picture every frame), program + X | ≤ 1.5 % | {both('vantorel_hitting')} | – |")
    print(f"| Context switches a second: typing sound off / sound on / hitting (Tux Typing: Fish Cascade) | "
          f"| {cpu('vantorel_typing_sound_off', 'switches_per_s')} / {cpu('vantorel_typing_sound_on', 'switches_per_s')}"
          f" / {cpu('vantorel_hitting', 'switches_per_s')} | {cpu('tuxtype_typing', 'switches_per_s')} |")
    print(f"| Key release → picture that shows it, at the X server, p50 / p99 ({latency_samples} samples, "
          f"{rejected} rejected; the bare Qt window beside) | p50 ≤ 2 ms, p99 ≤ 5 ms "
          f"| {one('vantorel', 'latency_p50_ms')} / {one('vantorel', 'latency_p99_ms')} ms "
          f"| bare Qt: {one('bare', 'latency_p50_ms')} / {one('bare', 'latency_p99_ms')} ms |")
    print(f"| Start-up through the launcher, folder set up, to the first painted frame (the program alone; "
          f"a bare Qt window) | ≤ 1.1 x Tux Typing | {summary(starts['vantorel'])} ms ({summary(starts['vantorel-direct'])} ms; "
          f"{summary(starts['bare'])} ms) | {summary(starts['tuxtype'])} ms |")
    print(f"| Frames per second during a game (frame timer) | 60 ± 0.5 | {one('vantorel', 'frames_per_s', '.2f')} | – |")
    print(f"| Pictures per second reaching the X server (hitting game; Tux Typing: Fish Cascade), p50 / p99 "
          f"interval | | {one('vantorel', 'presents_per_s', '.2f')} ({one('vantorel', 'present_interval_p50_ms')} / "
          f"{one('vantorel', 'present_interval_p99_ms')} ms) | {one('tuxtype', 'presents_per_s')} "
          f"({one('tuxtype', 'present_interval_p50_ms')} / {one('tuxtype', 'present_interval_p99_ms')} ms) |")
    print(f"| Peak resident size during a game (a bare Qt window: {one('bare', 'peak_rss_mib')} MiB) | < 60 MiB "
          f"| {one('vantorel', 'peak_rss_mib')} MiB | {one('tuxtype', 'peak_rss_mib')} MiB |")

    print("\nFloors: 60 new pictures a second (a 32 x 32 square moving 1 pixel a frame in 288 x 98).\n")
    print("| Presenting 60 pictures a second | MIT-SHM: program + X, switches/s | without MIT-SHM: program + X, switches/s |")
    print("|---|---|---|")
    for name, label in (("widget_whole", "a plain QWidget repainted whole"),
                        ("dirty_rect", "a bare QWindow + QBackingStore, only the dirty rectangle"),
                        ("vantorel_hitting", "Vantorel's hitting game (dirty strips)")):
        print(f"| {label} | {both(name + '_mitshm')}, {cpu(name + '_mitshm', 'switches_per_s')} "
              f"| {both(name + '_no_mitshm')}, {cpu(name + '_no_mitshm', 'switches_per_s')} |")
    print(f"| the dirty rectangle by our own xcb_put_image, past Qt's backing store | – "
          f"| {both('xcb_put')}, {cpu('xcb_put', 'switches_per_s')} |")


if __name__ == "__main__":
    main()
