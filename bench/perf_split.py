#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Where a program's CPU time goes, from `perf script` output of a `perf record --call-graph`.

    perf script -F comm,tid,time,ip,sym,dso -i perf.data | bench/perf_split.py running [--pid P]
    perf script ... | bench/perf_split.py startup [--first-frame-ns T]
    perf script ... | bench/perf_split.py server        (the X server: by library)

Every sample is put in one group by its thread and the functions on its stack (the first rule
that matches wins, see RUNNING and STARTUP below) and the groups are printed with their share
of the samples and their CPU milliseconds per second of the recording (running) or in all
(startup). "startup" also prints, for each group, when its first and last sample came, in
milliseconds after the first sample of the recording, the steps of start-up in their order
(STEPS), and the first painted frame when its clock is given; samples after it are left out."""

import argparse
import os
import re
import sys
from collections import Counter

# (group, pattern on any function of the stack); main thread of the program only.
RUNNING = [
    # The present paints at once inside the frame: its groups come before the frame's own.
    ("present: X round trip before each paint (beginPaint -> QXcbConnection::sync)", r"QXcbConnection::sync"),
    ("present: flush to X (QBackingStore::flush, put image)", r"QBackingStore::flush|QWidgetRepaintManager::flush|QXcbBackingStore::flush|xcb_shm_put_image|xcb_put_image"),
    ("present: drawImage of the changed strips (DrawingSurface::paintEvent)", r"DrawingSurface::paintEvent|QPainter::drawImage"),
    ("present: widget paint machinery (repaint manager, other widgets)", r"QWidgetRepaintManager|QWidgetPrivate::drawWidget|QBackingStore::beginPaint|QWidget::repaint|QWidget::update|paintEvent"),
    ("countdown tick: repaint of the strip above the playfield (countdownTick)", r"GameRules::countdownTick"),
    ("our frame: step, sweep, scene check, fill, draw, changed strips (one frame of the timer)", r"GameRules::runFrame|GameRules::drawManualFrame|FrameTimer::trigger|copyChangedStrips"),
    ("our key handling and sounds started (hearKey, playSound)", r"MainWindow::hearKey|MainWindow::playSound|GameRules::judgeKey|SoundList::|Sound::|SoundDevice::"),
    ("X events in (Qt's processing of X events)", r"QXcbConnection::processXcbEvents|QXcbEventQueue|QXcbWindow::handle|QGuiApplicationPrivate::process"),
    ("frame timer: wake-up and re-arming (FrameTimer, FramePacer)", r"FrameTimer::|FramePacer::"),
    ("event loop and timers (GLib dispatcher, QTimer, poll)", r"."),
]

# Groups of start-up time after main has begun (before it: the launcher, and the program's exec,
# dynamic loading and relocation, told apart by time).
STARTUP = [
    ("sound device: OpenAL open (StartSound)", r"SoundDevice::start|SoundDevice::openDefaultDeviceAhead|alcOpenDevice|alcCreateContext"),
    ("program icon (programIcon)", r"programIcon|QIcon::|QImageReader|QPngHandler"),
    ("pictures (PictureList)", r"PictureList::|loadStoredPictures"),
    ("sounds decoded (loadStoredSounds)", r"loadStoredSounds|readWave|Wave::"),
    ("About box and Readme viewer", r"AboutBox::|ReadmeDialog::"),
    ("fonts: fontconfig, FreeType, Qt font database", r"QFontDatabase|QFontEngine|QFontCache|QFontPrivate|QFontMetrics|QTextEngine|QFont::|Fc[A-Z]|FT_|fontconfig|QFontconfig|installJapaneseFontSubstitution"),
    ("QApplication: platform plugin, X connection, input context", r"QApplication::QApplication|QGuiApplicationPrivate::createPlatformIntegration|QGuiApplicationPrivate::init|QCoreApplicationPrivate::init|QPlatformIntegrationFactory|QXcbIntegration|QFactoryLoader"),
    ("window shown, first paints", r"QWidget::setVisible|QWidget::show|QWidgetRepaintManager|paintEvent|QBackingStore|QXcbWindow::create|QWidget::create"),
    ("main form creation (widgets, menu, placement)", r"MainWindow::MainWindow|ProgramSession::ProgramSession"),
    ("event loop (frame timer, X events) until the first frame", r"QCoreApplication::exec|QEventLoop::exec"),
    ("other code in main", r"runProgram|^main "),
    ("libraries and plugins loaded meanwhile (dlopen, relocation)", r"_dl_map_object|do_lookup_x|_dl_relocate_object|dl_open_worker|_dl_catch"),
    ("unattributed (only kernel frames, or the stack could not be unwound)", r"."),
]

# The steps of start-up in their order, by the outermost function on the stack.
STEPS = [
    ("QApplication", r"QApplication::QApplication"),
    ("prepareApplication: font substitution, application icon", r"prepareApplication"),
    ("main window: widgets, fonts, pictures, menu, sounds, OpenAL, placement, start-up rules", r"MainWindow::MainWindow"),
    ("About box and Readme viewer", r"ProgramSession::ProgramSession"),
    ("show", r"QWidget::setVisible|QWidget::show"),
    ("event loop: first paints, frame timer, first frame", r"QCoreApplication::exec"),
]


def samples(stream):
    """(comm, tid, seconds, [function names leaf first]) for each sample."""
    header = re.compile(r"^(\S.*?)\s+(\d+)\s+(\d+\.\d+):")
    current = None
    for line in stream:
        if not line.strip():
            if current:
                yield current
            current = None
            continue
        m = header.match(line)
        if m and not line.startswith("\t"):
            if current:
                yield current
            current = (m.group(1), int(m.group(2)), float(m.group(3)), [])
            continue
        if current:
            parts = line.strip().split(" ", 1)
            if len(parts) == 2:
                # "addr symbol (dso)": kept as "symbol (dso file name)"
                sym, _, dso = parts[1].rpartition(" (")
                current[3].append(f"{sym} ({os.path.basename(dso.rstrip(')'))})")
    if current:
        yield current


def group_of(rules, stack):
    for name, pattern in rules:
        regex = re.compile(pattern)
        if any(regex.search(f) for f in stack):
            return name
    return rules[-1][0]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["running", "startup", "server"])
    parser.add_argument("--pid", type=int, help="the program's main thread")
    parser.add_argument("--first-frame-ns", type=int, help="CLOCK_MONOTONIC of the first painted frame")
    parser.add_argument("--top", type=int, default=12, help="hottest functions to list")
    args = parser.parse_args()

    all_samples = list(samples(sys.stdin))
    if not all_samples:
        sys.exit("perf_split: no samples")
    t0 = min(s[2] for s in all_samples)
    t1 = max(s[2] for s in all_samples)
    # Milliseconds of CPU per sample, from perf's sampling frequency (-F), given as PERF_HZ.
    hz = float(os.environ.get("PERF_HZ", "10000"))
    ms_per_sample = 1000.0 / hz

    counts = Counter()
    first, last = {}, {}
    leaf = Counter()
    steps = {}
    main_tid = next((s[1] for s in all_samples if s[0] not in ("bash", "launch.sh", "perf-exec")), None)
    in_main = [s[2] for s in all_samples
               if s[0] not in ("bash", "launch.sh", "perf-exec") and any("__libc_start_call_main" in f for f in s[3])]
    t_main = min(in_main) if in_main else t0
    for comm, tid, t, stack in all_samples:
        if args.mode == "startup" and args.first_frame_ns and t * 1e9 > args.first_frame_ns:
            continue
        if args.mode == "server":
            # The X server: by library, the kernel's share apart.
            top = stack[0] if stack else "? (?)"
            name = "kernel (system calls, scheduling)" if "kallsyms" in top else top.rpartition(" (")[2].rstrip(")")
        elif args.mode == "running":
            if args.pid and tid != args.pid:
                name = {"QXcbEventQueue": "thread: Qt's X reader (QXcbEventQueue)",
                        "QDBusConnection": "thread: Qt's D-Bus connection"}.get(comm)
                if not name:
                    name = "thread: OpenAL mixer" if any("libopenal" in f for f in stack) else f"thread: {comm}"
            else:
                name = group_of(RUNNING, stack)
        elif comm in ("bash", "launch.sh"):
            name = "launcher (bash), up to its exec of the program"
        elif t < t_main:
            name = "before main: exec, dynamic loading, relocation, static constructors"
        elif tid != main_tid:
            name = "other threads (Qt's X reader, D-Bus, OpenAL)"
        else:
            name = group_of(STARTUP, stack)
            for step, pattern in STEPS:
                if any(re.search(pattern, f) for f in stack):
                    lo, hi = steps.get(step, (t, t))
                    steps[step] = (min(lo, t), max(hi, t))
                    break
        counts[name] += 1
        first.setdefault(name, t)
        last[name] = t
        if stack:
            leaf[stack[0]] += 1

    total = sum(counts.values())
    seconds = max(t1 - t0, 1e-9)
    print(f"samples {total} over {seconds:.3f} s ({ms_per_sample:.3f} ms of CPU each)")
    names = sorted(counts, key=lambda n: (-counts[n]))
    for name in names:
        share = 100.0 * counts[name] / total
        ms = counts[name] * ms_per_sample
        if args.mode != "startup":
            print(f"{share:5.1f} %  {ms / seconds:6.2f} ms/s  {name}")
        else:
            print(f"{share:5.1f} %  {ms:6.1f} ms  from {1000 * (first[name] - t0):6.1f} to {1000 * (last[name] - t0):6.1f} ms  {name}")
    if args.mode == "startup":
        print("steps (first and last sample, ms after the first sample):")
        print(f"  {1000 * (t_main - t0):6.1f}  main begins")
        for step, _ in STEPS:
            if step in steps:
                lo, hi = steps[step]
                print(f"  {1000 * (lo - t0):6.1f} to {1000 * (hi - t0):6.1f}  {step}")
        if args.first_frame_ns:
            print(f"  {args.first_frame_ns / 1e6 - 1000 * t0:6.1f}  first painted frame seen at the X server")
    print("hottest functions (self):")
    for sym, n in leaf.most_common(args.top):
        print(f"{100.0 * n / total:5.1f} %  {sym}")


if __name__ == "__main__":
    main()
