#!/bin/sh
# Checks own_display.sh, the launcher every real-display test runs through:
# the program meets a live X server of its own (two at once get two), its exit
# code comes back unchanged, the server is gone when it ends, and a server that
# cannot start is a failure that says so, with the program never run.
#
#   own_display_check.sh PATH/TO/own_display.sh
set -u
launcher=$1
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

# The program sees a live server: xprop reads the root window through DISPLAY.
# It writes down the display it had, to see the server gone afterwards.
cat > "$work/probe.sh" <<'EOF'
#!/bin/sh
printf '%s\n' "$DISPLAY" > "$1"
xprop -root -notype _NONEXISTENT_PROPERTY >/dev/null 2>&1 || exit 41
exit "$2"
EOF
for code in 0 3; do
  sh "$launcher" sh "$work/probe.sh" "$work/display.$code" "$code" >/dev/null 2>&1
  got=$?
  if [ "$got" = 41 ]; then
    fail "the program found no X server on DISPLAY $(cat "$work/display.$code" 2>/dev/null)"
  elif [ "$got" != "$code" ]; then
    fail "the program ended with $code, the launcher with $got"
  fi
  display=$(cat "$work/display.$code" 2>/dev/null)
  case "$display" in
    :[0-9]*) ;;
    *) fail "DISPLAY in the program was '$display', not a local server" ;;
  esac
  if [ -n "$display" ] && DISPLAY=$display xprop -root -notype _NONEXISTENT_PROPERTY >/dev/null 2>&1; then
    fail "the server $display still answers after the program ended"
  fi
done

# Two at once: each its own server.
sh "$launcher" sh -c 'printf "%s\n" "$DISPLAY" > "$1"; sleep 2' probe "$work/first" >/dev/null 2>&1 &
first_pid=$!
sh "$launcher" sh -c 'printf "%s\n" "$DISPLAY" > "$1"; sleep 2' probe "$work/second" >/dev/null 2>&1
wait "$first_pid"
if [ ! -s "$work/first" ] || [ ! -s "$work/second" ]; then
  fail "a program run side by side did not run"
elif [ "$(cat "$work/first")" = "$(cat "$work/second")" ]; then
  fail "two programs run at once shared the server $(cat "$work/first")"
fi

# No server: an Xvfb that ends at once.
mkdir "$work/bin"
printf '#!/bin/sh\nexit 1\n' > "$work/bin/Xvfb"
chmod +x "$work/bin/Xvfb"
PATH="$work/bin:$PATH" sh "$launcher" sh -c 'touch "$1"' probe "$work/ran" >"$work/out" 2>&1
got=$?
if [ "$got" = 0 ]; then
  fail "without a server the launcher reported success"
fi
if [ -e "$work/ran" ]; then
  fail "without a server the program ran all the same"
fi
if ! grep -q "Xvfb did not start" "$work/out"; then
  fail "without a server the launcher did not say why: $(cat "$work/out")"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "own_display.sh: all checks passed"
