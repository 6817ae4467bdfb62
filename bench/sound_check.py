#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Records a sound server's output and checks the game's sounds in it (bench/measure_sound.sh).
#
#   sound_check.py record SAMPLES TIMING < parec output (float32le, stereo, 44100 Hz)
#       Writes the samples to SAMPLES and, per read, "CLOCK_MONOTONIC_NS FRAMES_SO_FAR" to TIMING.
#   sound_check.py steal STEAL
#       Until ended, writes "CLOCK_MONOTONIC_NS STEAL_TICKS" every 20 ms to STEAL: the time the
#       host of a virtual machine kept its CPUs from it (/proc/stat, all CPUs, USER_HZ ticks).
#   sound_check.py analyse SAMPLES TIMING KEYS [STEAL]
#       KEYS: the moments the key releases reached the X server (xprobe type --raw). Prints one
#       line of "NAME VALUE" pairs: sounds found, keys without a sound, sounds with a gap (a run
#       of 90 or more zero frames inside the sound), the longest gap, and the delay from key to
#       the sound's first sample in the output: median, 99th percentile, largest. With STEAL:
#       the gaps that began within 100 ms of stolen time, and the share of such 100 ms spans.
#
# The recording's clock: a frame reaches the recorder at the earliest when the server mixes it
# (the recorder asks for a 1 ms latency, so reads arrive within about a millisecond of the mix).
# The earliest arrivals, the smallest (arrival - frames / rate) of each second, lie on a line that
# maps frame numbers to CLOCK_MONOTONIC: the null sink's clock runs a little fast (PulseAudio
# counts each block's duration in whole microseconds), about 0.2 % with blocks of 1 ms.
import array
import math
import sys

RATE = 44100
FRAME = 8  # two float32 channels

# Each key plays "Type" or "Lose", 247 and 301 ms long (without the trailing zeros of their
# files). Typed 2.5 times a second they never overlap, so a sound's first sample is the first
# non-zero frame after its key.
SEARCH_MS = 150  # a sound later than this after its key counts as missing
# The part of either sound without any silence of its own (its longest zero run there: 28
# frames): a zero run in it is the output's.
SOUND_MS = 200
GAP_FRAMES = 90


def record(samples_path, timing_path):
    import time
    source = sys.stdin.buffer
    frames = 0
    with open(samples_path, "wb") as samples, open(timing_path, "w") as timing:
        while True:
            chunk = source.read1(65536)
            if not chunk:
                break
            now = time.monotonic_ns()
            samples.write(chunk)
            frames += len(chunk) // FRAME
            timing.write(f"{now} {frames}\n")


def steal(steal_path):
    import signal
    import time
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    with open(steal_path, "w", buffering=1) as out:
        while True:
            with open("/proc/stat") as stat:
                ticks = int(stat.readline().split()[8])
            out.write(f"{time.monotonic_ns()} {ticks}\n")
            time.sleep(0.02)


def stolen_near(samples, moment_ns, window_ns=100_000_000):
    """Whether any steal ticks were counted between moment - window and moment + window."""
    before = [t for t in samples if t[0] <= moment_ns - window_ns]
    after = [t for t in samples if t[0] >= moment_ns + window_ns]
    if not before or not after:
        return False
    return after[0][1] > before[-1][1]


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, max(0, math.ceil(share * len(ordered)) - 1))]


def analyse(samples_path, timing_path, keys_path, steal_path=None):
    data = array.array("f")
    with open(samples_path, "rb") as f:
        raw = f.read()
    data.frombytes(raw[: len(raw) // FRAME * FRAME])
    frames = len(data) // 2
    reads = [tuple(map(int, line.split())) for line in open(timing_path)][1:]  # the first: the server's backlog
    earliest = {}
    for arrival, count in reads:
        offset = arrival - count * 1_000_000_000 / RATE
        second = count // RATE
        if second not in earliest or offset < earliest[second][1]:
            earliest[second] = (count, offset)
    points = list(earliest.values())
    mean_x = sum(x for x, _ in points) / len(points)
    mean_y = sum(y for _, y in points) / len(points)
    spread = sum((x - mean_x) ** 2 for x, _ in points)
    slope = sum((x - mean_x) * (y - mean_y) for x, y in points) / spread if spread else 0.0
    # A frame's moment: start_ns + frame * ns_per_frame.
    ns_per_frame = 1_000_000_000 / RATE + slope
    start_ns = mean_y - slope * mean_x
    keys = [int(line) for line in open(keys_path) if line.strip()]

    delays, onsets, missing = [], [], 0
    for key in keys:
        first = int((key - start_ns) / ns_per_frame)
        if first < 0 or first >= frames:
            missing += 1
            continue
        last = min(frames, first + SEARCH_MS * RATE // 1000)
        onset = next((i for i in range(first, last) if data[2 * i] != 0.0 or data[2 * i + 1] != 0.0), None)
        if onset is None:
            missing += 1
            continue
        onsets.append(onset)
        delays.append((onset - first) * ns_per_frame / 1e6)

    gapped, longest, gap_starts = 0, 0, []
    span = SOUND_MS * RATE // 1000
    for onset in onsets:
        run, worst, start = 0, 0, None
        for i in range(onset, min(frames, onset + span)):
            run = run + 1 if data[2 * i] == 0.0 and data[2 * i + 1] == 0.0 else 0
            if run == GAP_FRAMES and start is None:
                start = i - GAP_FRAMES + 1
            worst = max(worst, run)
        if worst >= GAP_FRAMES:
            gapped += 1
            gap_starts.append(start_ns + start * ns_per_frame)
        longest = max(longest, worst)
    if not delays:
        print(f"sounds 0 missing {missing}")
        return 1
    delays.sort()
    median = delays[len(delays) // 2] if len(delays) % 2 else (delays[len(delays) // 2 - 1] + delays[len(delays) // 2]) / 2
    print(f"sounds {len(onsets)} missing {missing} gapped {gapped} longest_zero_run {longest} "
          f"onset_p50_ms {median:.1f} onset_p99_ms {percentile(delays, 0.99):.1f} onset_max_ms {delays[-1]:.1f}",
          end="")
    if steal_path:
        samples = [tuple(map(int, line.split())) for line in open(steal_path) if line.strip()]
        near = sum(stolen_near(samples, moment) for moment in gap_starts)
        # The same question of every 100 ms of the typing: how often time was stolen at all.
        spans = [moment for moment in range(keys[0], keys[-1], 100_000_000)] if keys else []
        share = sum(stolen_near(samples, moment) for moment in spans) / len(spans) if spans else 0.0
        print(f" gaps_near_steal {near} spans_near_steal_share {share:.2f}", end="")
    print()
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "record":
        record(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 3 and sys.argv[1] == "steal":
        steal(sys.argv[2])
    elif len(sys.argv) in (5, 6) and sys.argv[1] == "analyse":
        sys.exit(analyse(*sys.argv[2:]))
    else:
        sys.stderr.write("usage: sound_check.py record SAMPLES TIMING | steal STEAL | analyse SAMPLES TIMING KEYS [STEAL]\n")
        sys.exit(2)
