#!/usr/bin/env bash
# What a 60 s take of a Wayland desktop costs (the ScreenCast portal and PipeWire) against an X11 take of the same
# size and content: CPU seconds of the `pallimor record` process per recorded second, on a 1280x720 screen with a
# 640x360 test pattern redrawn at 25 fps in its top-left corner (ffplay, an X11 client on both: under XWayland on
# the Wayland desktop), the rest still. The compositor's and the portal's own work is not counted (on X11 the X
# server's is not either). Run as root from the source tree after building:
#   bench/wayland-take-cost.sh [build-folder] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
seconds=${2:-60}
pallimor="$build/app/pallimor"
[ -x "$pallimor" ] || { echo "no $pallimor: build first" >&2; exit 1; }

# One take inside the session: prints "user system frames" for the take.
take='
  SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ffplay -v quiet -an -window_title pallimor-bench -x 640 -y 360 -left 0 -top 0 \
    -f lavfi -i "testsrc=size=640x360:rate=25" >/dev/null 2>&1 &
  painter=$!
  sleep 2
  out=$(mktemp -d)/take.mp4
  "$0" record --duration "$1" --output "$out" >/dev/null 2>&1
  # the children reaped so far: the take (and the two short-lived helpers before it)
  seconds_of() { awk -v t="$1" "BEGIN { split(t, p, \"m\"); sub(\"s\", \"\", p[2]); print p[1] * 60 + p[2] }"; }
  times >"$out.times" # in this shell: a subshell would count its own children
  read -r user system < <(tail -1 "$out.times")
  user=$(seconds_of "$user")
  system=$(seconds_of "$system")
  kill "$painter" 2>/dev/null || true
  frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$out")
  size=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 "$out")
  echo "$user $system $frames $size"
'
run_x11() { PALLIMOR_TEST_X_SIZE=1280x720 PALLIMOR_TEST_TRAY=0 scripts/test-env bash -c "$take" "$pallimor" "$seconds"; }
run_wayland() {
  PALLIMOR_TEST_WAYLAND=1 PALLIMOR_TEST_WAYLAND_CLIENT=0 scripts/test-env bash -c "$take" "$pallimor" "$seconds"
}

report() { # report NAME "user system frames size"
  read -r user system frames size <<<"$2"
  awk -v n="$1" -v u="$user" -v s="$system" -v f="$frames" -v z="$size" -v t="$seconds" 'BEGIN {
    printf "%-8s %s  cpu %.2f s (user %.2f, system %.2f)  %.3f cpu-s per recorded s  frames %d of %d\n",
      n, z, u + s, u, s, (u + s) / t, f, t * 30 }'
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
x11=$(run_x11)
report x11 "$x11"
wayland=$(run_wayland)
report wayland "$wayland"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
