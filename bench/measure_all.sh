#!/usr/bin/env bash
# Runs every measure_*.sh and prints their figures together, ending with the README's
# performance tables in Markdown.
#
#   bench/measure_all.sh [LOG]      (environment: see bench/lib.sh; LOG keeps the raw output)
#
# ROUNDS (default 3) rounds of the CPU figures and of the floors, RUNS (default 7) start-ups,
# SAMPLES (default 100) latency samples. Takes about 15 minutes. Installs what the scripts need
# when missing (tools/deps.sh bench).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/../tools/deps.sh" bench
log=${1:-$(mktemp)}
: >"$log"
rounds=${ROUNDS:-3}

run() {  # run SCRIPT ARGS...
  echo "== measure_$1.sh" | tee -a "$log"
  "$here/measure_$1.sh" "${@:2}" 2>&1 | tee -a "$log"
}
run startup "${RUNS:-7}"
run cpu "$rounds"
run latency "${SAMPLES:-100}"
run floors "$rounds"
run pacing
run memory

# The tables, from the summary lines of the log.
openal=$(dpkg-query -W -f='${Version}' libopenal1 2>/dev/null || echo "?")
openal=${openal#*:}
awk -v openal="$openal" -v rounds="$rounds" '
  /^== measure_/ { script = $2; summary = 0 }
  /^-- median/ { summary = 1 }
  # CPU and floor lines: NAME program_cpu A x_cpu B switches_per_s C [presents_per_s D]
  summary && ($2 == "program_cpu") {
    for (i = 2; i < NF; ) {
      key = $i; value = $(i + 1); i += 2
      while (i <= NF && $i ~ /^\(/) { value = value " " $i; ++i }
      fig[$1, key] = value
    }
  }
  /^typing_ratio / { ratio = $2 " " $3 }
  /startup_ms / { start[$1] = $3 " " $4 }
  $2 == "latency_p50_ms" { p50[$1] = $3 }
  $2 == "latency_p99_ms" { p99[$1] = $3 }
  $2 == "latency_samples" { samples[$1] = $3 }
  $2 == "keys_released" { rejected[$1] = $7 }
  $2 == "frames_per_s" { fps = $3 }
  $2 == "presents_per_s" { presents[$1] = $3 }
  $2 == "present_interval_p99_ms" { interval99[$1] = $3 }
  $2 == "present_interval_p50_ms" { interval50[$1] = $3 }
  $2 == "peak_rss_mib" && script == "measure_memory.sh" { rss[$1] = $3 }
  function both(name) { return fig[name, "program_cpu"] " % + " fig[name, "x_cpu"] " %" }
  END {
    printf "\nMedian (range) of %d rounds; CPU in %% of one core, program + X server.\n\n", rounds
    print "| Figure | Goal | Vantorel | Tux Typing |"
    print "|---|---|---|---|"
    printf "| Title screen CPU (Tux Typing: main menu) | ≤ 0.2 %% | %s %% | %s %% |\n", fig["vantorel_title", "program_cpu"], fig["tuxtype_title", "program_cpu"]
    printf "| Typing game played (a letter 4 times a second), sound off, program + X (Tux Typing: Fish Cascade) | ratio ≤ 1.0 | %s | %s |\n", both("vantorel_typing_sound_off"), both("tuxtype_typing")
    printf "| Ratio of the two, program + X | ≤ 1.0 | %s | – |\n", ratio
    printf "| The same with sound on (OpenAL Soft %s, null output) | ≤ 2.0 %% with X | %s | – |\n", openal, both("vantorel_typing_sound_on")
    printf "| Hitting game (a new picture every frame), program + X | ≤ 1.5 %% | %s | – |\n", both("vantorel_hitting")
    printf "| Context switches a second: typing sound off / sound on / hitting (Tux Typing: Fish Cascade) | | %s / %s / %s | %s |\n", fig["vantorel_typing_sound_off", "switches_per_s"], fig["vantorel_typing_sound_on", "switches_per_s"], fig["vantorel_hitting", "switches_per_s"], fig["tuxtype_typing", "switches_per_s"]
    printf "| Key release → picture that shows it, at the X server, p50 / p99 (%d samples, %d rejected; bare Qt window beside) | p50 ≤ 2 ms, p99 ≤ 5 ms | %s / %s ms | bare Qt: %s / %s ms |\n", samples["vantorel"], rejected["vantorel"], p50["vantorel"], p99["vantorel"], p50["bare"], p99["bare"]
    printf "| Start-up through the launcher, folder set up, to the first painted frame (program alone; bare Qt window) | ≤ Tux Typing | %s ms (%s ms; %s ms) | %s ms |\n", start["vantorel"], start["vantorel-direct"], start["bare"], start["tuxtype"]
    printf "| Frames per second during a game (frame timer) | 60 ± 0.5 | %s | – |\n", fps
    printf "| Pictures per second reaching the X server (hitting game; Tux Typing: Fish Cascade), p50 / p99 interval | | %s (%s / %s ms) | %s (%s / %s ms) |\n", presents["vantorel"], interval50["vantorel"], interval99["vantorel"], presents["tuxtype"], interval50["tuxtype"], interval99["tuxtype"]
    printf "| Peak resident size during a game (bare Qt window: %s MiB) | < 60 MiB | %s MiB | %s MiB |\n", rss["bare"], rss["vantorel"], rss["tuxtype"]
    print ""
    print "Floors: 60 new pictures a second (a 32 x 32 square moving 1 pixel a frame in 288 x 98)."
    print ""
    print "| Presenting | MIT-SHM: program + X, switches/s | without MIT-SHM: program + X, switches/s |"
    print "|---|---|---|"
    split("widget_whole dirty_rect vantorel_hitting", rows, " ")
    label["widget_whole"] = "a plain QWidget repainted whole"
    label["dirty_rect"] = "a bare QWindow + QBackingStore, only the dirty rectangle"
    label["vantorel_hitting"] = "Vantorel, hitting game (today)"
    for (r = 1; r <= 3; ++r) {
      n = rows[r]
      printf "| %s | %s, %s | %s, %s |\n", label[n], both(n "_mitshm"), fig[n "_mitshm", "switches_per_s"], both(n "_no_mitshm"), fig[n "_no_mitshm", "switches_per_s"]
    }
    printf "| the dirty rectangle by our own xcb_put_image, past Qt'"'"'s backing store | – | %s, %s |\n", both("xcb_put"), fig["xcb_put", "switches_per_s"]
  }' "$log"
