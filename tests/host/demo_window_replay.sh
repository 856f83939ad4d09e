#!/bin/sh
# The demo recorded in an SDL window (on the X server that run_in_xvfb.sh started) while xdotool steers
# its first ball replays on the headless display to the same frames: both runs capture frames 40, 120
# and 190, and the headless ones must equal the window's. With KEEP_DIR given, the recording and two of
# the frames are copied there (how examples/demo/replay was made).
# Usage: demo_window_replay.sh DEMO COMPARE WORK_DIR [KEEP_DIR]
demo=$1
compare=$2
work=$3
keep=$4
rm -rf "$work"
mkdir -p "$work/window" "$work/headless" "$work/run"
frames="40 120 190"
WINBRIV_RECORD="$work/steer.rec" WINBRIV_CAPTURE_FRAMES="$frames" WINBRIV_CAPTURE_FOLDER="$work/window" \
    "$demo" --window --frames 200 --out "$work/run" >/dev/null &
demo_pid=$!
. "$(dirname "$0")/demo_window_focus.sh"
# Into the frame loop (the fade-in takes about a second), then right and down for a while each.
sleep 1.5
xdotool keydown Right
sleep 0.5
xdotool keyup Right keydown Down
sleep 0.5
xdotool keyup Down
wait "$demo_pid" || { echo "the recorded run failed" >&2; exit 1; }
WINBRIV_REPLAY="$work/steer.rec" WINBRIV_REPLAY_STRICT=1 WINBRIV_CAPTURE_FRAMES="$frames" \
    WINBRIV_CAPTURE_FOLDER="$work/headless" "$demo" --frames 200 --out "$work/run" >"$work/replay.txt" ||
    { echo "the replay failed" >&2; exit 1; }
grep -q "the first ball now moves" "$work/replay.txt" || { echo "the replay never steered the ball" >&2; exit 1; }
"$compare" "$work/window" "$work/headless" $frames || exit 1
if [ -n "$keep" ]; then
    mkdir -p "$keep"
    cp "$work/steer.rec" "$keep/steer.rec"
    cp "$work/headless/frame-120.png" "$work/headless/frame-190.png" "$keep/"
fi
