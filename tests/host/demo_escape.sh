#!/bin/sh
# The demo in an SDL window (on the X server that run_in_xvfb.sh started) runs until Escape: once its
# window is up and has the focus, an Escape pressed through the X server ends it, and it exits 0.
# Usage: demo_escape.sh DEMO OUT_DIR
demo=$1
out=$2
"$demo" --window --out "$out" &
demo_pid=$!
window=$(timeout 20 xdotool search --sync --name "Winbriv demo" | head -n 1)
if [ -z "$window" ]; then
    echo "the demo's window did not appear" >&2
    kill "$demo_pid" 2>/dev/null
    exit 1
fi
xdotool windowfocus --sync "$window"
# Past the fade-in, into the frame loop; then Escape, held for a few frames.
sleep 2
xdotool keydown Escape
sleep 0.3
xdotool keyup Escape
for _ in $(seq 50); do
    kill -0 "$demo_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$demo_pid" 2>/dev/null; then
    echo "the demo did not end on Escape" >&2
    kill "$demo_pid"
    exit 1
fi
wait "$demo_pid"
