#!/bin/sh
# The demo in an SDL window (on the X server that run_in_xvfb.sh started) runs until the player ends
# it: once its window is up and has the focus, Escape pressed through the X server ("escape") or the
# window manager's close request ("close", what the window's close button sends) ends it, and it
# exits 0. Usage: demo_window_end.sh escape|close DEMO OUT_DIR [CLOSE_WINDOW]
way=$1
demo=$2
out=$3
close_window=$4
"$demo" --window --out "$out" &
demo_pid=$!
. "$(dirname "$0")/demo_window_focus.sh"
# Past the fade-in, into the frame loop.
sleep 2
case $way in
escape)
    # Held for a few frames, as a player presses it.
    xdotool keydown Escape
    sleep 0.3
    xdotool keyup Escape
    ;;
close) "$close_window" "$window" || exit 1 ;;
*)
    echo "no such way to end the demo: $way" >&2
    kill "$demo_pid"
    exit 2
    ;;
esac
for _ in $(seq 50); do
    kill -0 "$demo_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$demo_pid" 2>/dev/null; then
    echo "the demo did not end on $way" >&2
    kill "$demo_pid"
    exit 1
fi
wait "$demo_pid"
