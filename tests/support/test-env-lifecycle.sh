#!/usr/bin/env bash
# Runs scripts/test-env around a probe of its services, then checks that nothing it started is left running.
set -euo pipefail
test_env=$1
marker=$(mktemp)
"$test_env" bash -c '
  set -e
  xdpyinfo >/dev/null
  xdpyinfo -queryExtensions | grep -q RANDR
  pactl info | grep -q "Default Sink: pallimor_output"
  pactl info | grep -q "Default Source: pallimor_mic"
  busctl --user list >/dev/null 2>&1 || dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListNames >/dev/null
  echo "$XDG_RUNTIME_DIR" > '"$marker"'
'
runtime=$(cat "$marker")
rm -f "$marker"
[ -n "$runtime" ] || { echo "test-env did not run the command"; exit 1; }
sleep 0.5
if pgrep -af -- "$runtime" >/dev/null; then
  echo "left running:"; pgrep -af -- "$runtime"; exit 1
fi
[ ! -e "$runtime" ] || { echo "runtime folder $runtime was not removed"; exit 1; }
status=0
"$test_env" bash -c 'exit 7' || status=$?
[ "$status" -eq 7 ] || { echo "status $status instead of 7"; exit 1; }
echo "test-env lifecycle: 1 passed, 0 failed"
