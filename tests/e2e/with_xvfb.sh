#!/usr/bin/env bash
# Runs a command on a virtual X display of its own (1280x800, 24 bits). Xvfb picks a free
# display number itself (-displayfd), so many of these can start at once.
set -u
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
for _ in $(seq 1 200); do
  [ -s "$tmp/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.05
done
display=$(head -n1 "$tmp/display" 2>/dev/null)
if [ -z "$display" ]; then
  echo "with_xvfb: Xvfb did not start" >&2
  cat "$tmp/xvfb.log" >&2
  kill "$xvfb" 2>/dev/null
  exit 1
fi
# ORVANTA_E2E_WM=1: the command runs with a window manager on that display.
if [ "${ORVANTA_E2E_WM:-}" = 1 ]; then
  set -- "$(dirname "$0")/with_openbox.sh" "$@"
fi
DISPLAY=":$display" "$@"
rc=$?
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
exit $rc
