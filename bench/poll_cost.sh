#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What steady polling costs the console, for (a) the link alone, (b) the whole
# console offscreen, where nothing reaches a screen, and (c) the whole console on an X
# server (Xvfb, through Qt's xcb platform, as on a desktop), each over a
# pseudo-terminal against zorvan-sim:
#
#  1. instructions per level reading, counted by callgrind over a fixed number of
#     readings of steady polling: a count the machine's load does not move, so a
#     change to the link can show it made polling no dearer. Each is taken twice.
#     The receiver holds one level here, so every reading does the same work; a
#     drifting level repaints the bar and readout whenever it changes, and how often
#     that happens follows the clock, so the drifting row moves by a few per cent.
#     The idle timer ticks between readings follow the clock too: on a heavily
#     loaded machine the held rows moved by up to 1.5 %, on a quiet one by 0.01 %.
#     One held row has the Logbuch window open beside the console, which must cost
#     polling nothing: the log reads nothing while the level moves.
#  2. CPU seconds per wall second over a spell of polling, outside valgrind, with the
#     level drifting as a real receiver's does: median, least and most of the runs.
#
# zorvan-sim and Xvfb run in processes of their own, zorvan-sim started afresh for every
# run, neither under valgrind, so only the console's process is counted. Its reply latency stands
# in for the line time a pseudo-terminal does not take: 5 ms turnaround plus 18 ms
# for the four characters of a level request and reply at 2400 baud, so the cycle
# (10 ms pacing + 23 ms) and the work per second are those of the real line.
#
# Usage: bench/poll_cost.sh [BUILD_DIR [READINGS [SECONDS [RUNS]]]]
#        (build, 200, 10 and 5 by default; build the poll_cost target first)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
readings=${2:-200}
seconds=${3:-10}
runs=${4:-5}
latency_ms=23
held_level=30

bench="$build/bench/poll_cost"
sim="$build/sim/zorvan-sim"
for program in "$bench" "$sim"; do
  [ -x "$program" ] || { echo "poll_cost.sh: $program is missing; build the poll_cost target" >&2; exit 1; }
done
for tool in valgrind Xvfb; do
  command -v "$tool" >/dev/null || { echo "poll_cost.sh: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
sim_pid=""
xvfb_pid=""
stop_sim() {
  [ -n "$sim_pid" ] || return 0
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
  sim_pid=""
}
stop_xvfb() {
  [ -n "$xvfb_pid" ] || return 0
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
}
trap 'stop_sim; stop_xvfb; rm -rf "$work"' EXIT

# Starts Xvfb on a display it picks itself (so it takes none another program uses) and
# sets `display` to it.
start_xvfb() {
  mkfifo "$work/displayfd"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/displayfd" 2>"$work/xvfb.err" &
  xvfb_pid=$!
  display=""
  read -r -t 10 display <"$work/displayfd" || true
  if [ -z "$display" ]; then
    echo "poll_cost.sh: Xvfb did not start:" >&2
    cat "$work/xvfb.err" >&2
    exit 1
  fi
  display=":$display"
}

# Starts zorvan-sim with the given options and sets `device` to the pseudo-terminal it serves.
start_sim() {
  "$sim" --latency "$latency_ms" "$@" >"$work/sim.out" 2>"$work/sim.err" &
  sim_pid=$!
  device=""
  for _ in $(seq 100); do
    device=$(head -n 1 "$work/sim.out")
    [ -n "$device" ] && return 0
    sleep 0.05
  done
  echo "poll_cost.sh: zorvan-sim printed no device" >&2
  cat "$work/sim.err" >&2
  exit 1
}

# run LEVEL SUBJECT PLATFORM [LAUNCHER...] -- [POLL_COST OPTIONS...]
# Runs poll_cost for SUBJECT (--link or --console) on Qt's PLATFORM (offscreen, or xcb
# on the Xvfb display) against a fresh zorvan-sim whose level is LEVEL (a number, or
# "drifting"), under LAUNCHER if any; its report goes to $work/report.
run() {
  local level=$1 subject=$2 platform=$3
  shift 3
  if [ "$level" = drifting ]; then start_sim; else start_sim --level "$level"; fi
  local launcher=()
  while [ "$1" != "--" ]; do launcher+=("$1"); shift; done
  shift
  if ! QT_QPA_PLATFORM=$platform DISPLAY=$display "${launcher[@]}" "$bench" "$subject" "$device" "$@" \
    >"$work/report" 2>"$work/log"; then
    echo "poll_cost.sh: poll_cost $subject failed:" >&2
    cat "$work/report" "$work/log" >&2
    exit 1
  fi
  stop_sim
}

field() { sed -n "s/^$1  *//p" "$work/report"; }

# instructions_per_reading LEVEL SUBJECT PLATFORM: sets `result` to one run's instructions per level reading.
instructions_per_reading() {
  rm -f "$work"/callgrind.out*
  run "$1" "$2" "$3" valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$work/callgrind.out" \
    -- --readings "$readings"
  local counted instructions
  counted=$(field "level readings counted")
  # The first dump is the one poll_cost asks for, of steady polling alone.
  instructions=$(sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$work/callgrind.out.1")
  if [ -z "$instructions" ] || [ "$counted" != "$readings" ]; then
    echo "poll_cost.sh: no count of $readings readings for $2 (counted: ${counted:-none})" >&2
    exit 1
  fi
  result=$(echo "$instructions $counted" |
    awk '{ printf "%8.0f instructions per level reading  (%d over %d)", $1 / $2, $1, $2 }')
}

# cpu_per_second SUBJECT PLATFORM: sets `result` to the median, least and most CPU seconds per wall second.
cpu_per_second() {
  local figures=()
  for _ in $(seq "$runs"); do
    run drifting "$1" "$2" -- --seconds "$seconds"
    figures+=("$(field "CPU s per wall s") $(field "level readings counted")")
  done
  result=$(printf '%s\n' "${figures[@]}" | sort -g | awk -v seconds="$seconds" '
    { cpu[NR] = $1; readings += $2 }
    END { printf "median %.5f  min %.5f  max %.5f CPU s per wall s  (%d runs of %d s, %.1f level readings/s)",
                 cpu[int((NR + 1) / 2)], cpu[1], cpu[NR], NR, seconds, readings / (NR * seconds) }')
}

start_xvfb
echo "receiver: zorvan-sim in a separate process on a pseudo-terminal (--latency $latency_ms), not counted;"
echo "counted:  this console process alone, over $readings level readings after 20 that let the cycle settle"
echo "platform: (a) and (b) QT_QPA_PLATFORM=offscreen, (c) xcb on Xvfb $display (not counted); $(valgrind --version)"
echo
echo "instructions per level reading (callgrind, steady polling only; each taken twice)"
for row in "$held_level --link offscreen (a) link alone, level held" \
           "$held_level --console offscreen (b) console offscreen, level held" \
           "drifting --console offscreen (b) console offscreen, level drifts" \
           "$held_level --console-log offscreen (b) console offscreen, log open, level held" \
           "$held_level --console xcb (c) console on X, level held" \
           "drifting --console xcb (c) console on X, level drifts"; do
  read -r level subject platform name <<<"$row"
  for _ in 1 2; do
    instructions_per_reading "$level" "$subject" "$platform"
    printf '%-46s %s\n' "$name" "$result"
  done
done
echo
echo "CPU seconds per wall second (outside valgrind, level drifting)"
for row in "--link offscreen (a) link alone" "--console offscreen (b) console offscreen" \
           "--console xcb (c) console on X"; do
  read -r subject platform name <<<"$row"
  cpu_per_second "$subject" "$platform"
  printf '%-46s %s\n' "$name" "$result"
done
