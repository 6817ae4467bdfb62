#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two copies of the game storing into one large History.sqlite a few seconds apart: do both keep
# their games, and how long does a store take?
#
# Builds a history of GAMES games (default 1000000; 9 letters per game, as a typing game stands
# nine) with the sqlite3 command-line tool, once, kept in CACHE (default build/bench-history).
# Then, for each offset in OFFSETS (seconds, default "0 0.5 1 1.5 2 2.5 3 3.5 4 4.5 5"), copies it
# into a scratch folder and starts two fresh copies (tests/history/history_other_copy store: the
# game's own writer, as at the end of a game), the second that many seconds after the first; each
# stores two games. A fresh copy checks the whole file at its first store, as a copy of the game
# does once per run; its second store is an ordinary one.
#
# Prints one row per offset: each copy's two stores (ms from its start to the store's report, or
# FAILED with the reason) and the games in the file afterwards (GAMES + 1 + 4 when none was lost).
#
# Environment: OTHER_COPY (default build/tests/history/history_other_copy), GAMES, CACHE, OFFSETS.
# Needs sqlite3 (tools/deps.sh bench).
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
OTHER_COPY=${OTHER_COPY:-$top/build/tests/history/history_other_copy}
GAMES=${GAMES:-1000000}
CACHE=${CACHE:-$top/build/bench-history}
OFFSETS=${OFFSETS:-0 0.5 1 1.5 2 2.5 3 3.5 4 4.5 5}
for tool in sqlite3 "$OTHER_COPY"; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The large history: the program makes the file (its schema, one game), the rest is SQL.
history=$CACHE/History-$GAMES.sqlite
if [[ ! -f $history ]]; then
  mkdir -p "$CACHE"
  echo "building $history ..." >&2
  made=$scratch/made/History.sqlite
  mkdir -p "$(dirname "$made")"
  echo go | "$OTHER_COPY" store "$made" 1 1 >/dev/null
  sqlite3 "$made" <<SQL
PRAGMA journal_mode = OFF;
PRAGMA synchronous = OFF;
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $GAMES)
INSERT INTO games (ended_utc, utc_offset_minutes, game, count, best_before, new_best)
  SELECT strftime('%Y-%m-%dT%H:%M:%fZ', 1700000000 + i * 70, 'unixepoch'), 540,
         CASE i % 2 WHEN 0 THEN 'typing' ELSE 'hitting' END, i % 50, 40, 0 FROM n;
-- Nine letters per game, all different: 3 is prime to 26.
WITH RECURSIVE k(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM k WHERE j < 8)
INSERT INTO letters (game_id, letter, stood, typed, dropped, scored, mean_ms)
  SELECT g.id, char(65 + (g.id * 7 + j * 3) % 26), 1, 1, 0, 0, 400.0 FROM games g, k WHERE g.id > 1;
COMMIT;
SQL
  mv "$made" "$history"
fi
stored_before=$(sqlite3 "$history" 'SELECT count(*) FROM games')
echo "history: $stored_before games, $(( $(stat -c %s "$history") / 1048576 )) MiB; copy: $OTHER_COPY"

# One copy's two reports on one line: "1234 1240" or "FAILED(reason) ...".
reports() {
  local line out=()
  while read -r kind rest; do
    case $kind in
      stored) out+=("$(cut -d' ' -f2 <<<"$rest")") ;;
      failed) out+=("FAILED($(cut -d' ' -f1 <<<"$rest")ms:$(cut -d' ' -f2- <<<"$rest" | sed 's/.*: //'))") ;;
    esac
  done <"$1"
  echo "${out[*]:-none}"
}

printf '%-8s  %-28s  %-28s  %s\n' "offset" "first copy: stores (ms)" "second copy: stores (ms)" "games after"
for offset in $OFFSETS; do
  folder=$scratch/run-$offset
  mkdir -p "$folder"
  cp "$history" "$folder/History.sqlite"
  sync
  # Each copy reads its "go" one second after it starts, the second copy `offset` later.
  ( sleep 1; echo go ) | "$OTHER_COPY" store "$folder/History.sqlite" 2 100 >"$folder/a.out" 2>&1 &
  first=$!
  ( sleep "$(echo "1 + $offset" | bc -l)"; echo go ) | "$OTHER_COPY" store "$folder/History.sqlite" 2 200 \
      >"$folder/b.out" 2>&1 &
  second=$!
  wait "$first" || true
  wait "$second" || true
  after=$(sqlite3 "$folder/History.sqlite" 'SELECT count(*) FROM games')
  printf '%-8s  %-28s  %-28s  %s\n' "${offset}s" "$(reports "$folder/a.out")" "$(reports "$folder/b.out")" \
    "$after (of $((stored_before + 4)))"
  rm -rf "$folder"
done
