#!/usr/bin/env bash
# Runs scripts/test-env around a probe of its services, then checks that nothing it started is left running.
# With PALLIMOR_TEST_WAYLAND=1 in the environment it probes the Wayland session instead of the X display.
set -euo pipefail
test_env=$1
marker=$(mktemp)
chmod 0666 "$marker" # the Wayland session runs as another user when started as root
if [ "${PALLIMOR_TEST_WAYLAND:-0}" = 1 ]; then
  probe='
    swaymsg -t get_outputs | grep -q HEADLESS-1
    xdpyinfo >/dev/null
    pw-cli info 0 >/dev/null
    dbus-send --session --print-reply --dest=org.freedesktop.portal.Desktop /org/freedesktop/portal/desktop \
      org.freedesktop.DBus.Properties.Get string:org.freedesktop.portal.ScreenCast string:version | grep -q uint32
    # what the portal activated must stop with the session too
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
      string:org.freedesktop.impl.portal.PermissionStore | grep -q "boolean true"
  '
else
  probe='
    xdpyinfo >/dev/null
    xdpyinfo -queryExtensions | grep -q RANDR
    # only what the session started itself: nothing installed on the machine may be activated on its bus
    ! dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListActivatableNames \
      | grep -q "org.freedesktop.portal"
  '
fi
"$test_env" bash -c '
  set -e
  '"$probe"'
  pactl info | grep -q "Default Sink: pallimor_output"
  pactl info | grep -q "Default Source: pallimor_mic"
  busctl --user list >/dev/null 2>&1 || dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListNames >/dev/null
  echo "$PALLIMOR_TEST_ENV_ROOT" > '"$marker"'
'
root=$(cat "$marker")
rm -f "$marker"
[ -n "$root" ] || { echo "test-env did not run the command"; exit 1; }
sleep 0.5
left=$(grep -lzxF "PALLIMOR_TEST_ENV_ROOT=$root" /proc/[0-9]*/environ 2>/dev/null || true)
if [ -n "$left" ] || pgrep -af -- "$root" >/dev/null; then
  echo "left running:"; pgrep -af -- "$root" || true
  for file in $left; do pid=${file#/proc/}; ps -o pid=,args= -p "${pid%/environ}" || true; done
  exit 1
fi
[ ! -e "$root" ] || { echo "session folder $root was not removed"; exit 1; }
status=0
"$test_env" bash -c 'exit 7' || status=$?
[ "$status" -eq 7 ] || { echo "status $status instead of 7"; exit 1; }
echo "test-env lifecycle: 1 passed, 0 failed"
