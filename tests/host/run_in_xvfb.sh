#!/bin/sh
# Runs a command on an X server of its own (Xvfb, on a display number it picks itself, so that runs
# in parallel do not meet), and stops the server afterwards. Exits 77 (skipped) without Xvfb.
command -v Xvfb >/dev/null 2>&1 || { echo "no Xvfb" >&2; exit 77; }
fifo_dir=$(mktemp -d "${TMPDIR:-/tmp}/winbriv-xvfb.XXXXXX") || exit 1
mkfifo "$fifo_dir/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$fifo_dir/display" >/dev/null 2>&1 &
xvfb_pid=$!
read -r display <"$fifo_dir/display"
rm -rf "$fifo_dir"
DISPLAY=":$display" SDL_VIDEODRIVER=x11 "$@"
status=$?
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
exit $status
