#!/usr/bin/env bash
# Runs the window game on an X server of its own with an otherwise empty environment: waits for its
# capture, holds Escape down as a player would, and checks that it ended by itself on Escape and left
# a PNG. Usage: run_window_game.sh GAME WORKDIR
set -euo pipefail
game=$1 work=$2
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (tools/lib/packages.sh lists it)" >&2; exit 1; }
done
mkdir -p "$work"
cd "$work"
# The server picks a free display and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>display >/dev/null 2>&1 &
xvfb_pid=$!
game_pid=
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 100); do [ -s display ] && break; sleep 0.1; done
display=":$(cat display)"

env -i DISPLAY="$display" "$game" shot.png >game.out 2>&1 &
game_pid=$!
for _ in $(seq 100); do grep -q '^captured' game.out && break; sleep 0.1; done
DISPLAY="$display" xdotool keydown Escape
sleep 0.3
DISPLAY="$display" xdotool keyup Escape
status=0
wait "$game_pid" || status=$?
game_pid=
cat game.out
[ "$status" -eq 0 ] || { echo "the window game failed ($status)" >&2; exit 1; }
head -c 8 shot.png | od -An -tx1 | grep -q '89 50 4e 47 0d 0a 1a 0a' || { echo "shot.png is no PNG" >&2; exit 1; }
