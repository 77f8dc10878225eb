#!/usr/bin/env bash
# with_openbox.sh COMMAND...: runs COMMAND with openbox managing the windows of the current X
# display (the virtual one with_xvfb.sh gives) on Qt's X11 platform and ORVANTA_E2E_WM=1 set;
# ends openbox afterwards.
# Exit code: COMMAND's; 77 (skipped) when openbox or xprop is missing.
set -u
for tool in openbox xprop; do
  command -v "$tool" >/dev/null 2>&1 || { echo "with_openbox: $tool is not installed"; exit 77; }
done
openbox --sm-disable >/dev/null 2>&1 &
ob_pid=$!
for ((i = 0; i < 50; i++)); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
QT_QPA_PLATFORM=xcb ORVANTA_E2E_WM=1 "$@"
rc=$?
kill "$ob_pid" 2>/dev/null
wait "$ob_pid" 2>/dev/null
exit "$rc"
