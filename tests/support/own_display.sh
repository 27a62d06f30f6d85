#!/bin/sh
# Runs one test program of the real-display suite on an X server of its own:
# a private Xvfb (it picks a free display number and writes it to a file), the
# program with DISPLAY pointing at it, then the server is stopped. With each
# test on its own screen, CTest may run several at once without their real
# input, focus or clipboard meeting (test.sh runs them in parallel).
#
#   own_display.sh PROGRAM [ARGUMENTS...]
#
# The program's exit code is this script's. A server that does not come up is
# a failure that says so, not a suite that skips.
number_file=$(mktemp) || exit 1
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" 2>/dev/null &
xvfb_pid=$!
stop_server() {
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  rm -f "$number_file"
}
trap 'stop_server; exit 130' INT TERM
# Up to 60 s: a busy machine starts a server slowly.
tries=0
while [ ! -s "$number_file" ] && [ "$tries" -lt 600 ]; do
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    break
  fi
  sleep 0.1
  tries=$((tries + 1))
done
if [ ! -s "$number_file" ]; then
  echo "own_display.sh: Xvfb did not start; the real-display suite cannot run" >&2
  stop_server
  exit 1
fi
DISPLAY=":$(head -n1 "$number_file")"
export DISPLAY
echo "on Xvfb $DISPLAY"
"$@"
status=$?
stop_server
exit "$status"
