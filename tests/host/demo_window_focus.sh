# Sourced by the demo's window tests once the demo runs as $demo_pid: waits for its window and gives it
# the keyboard focus (window is then its X id), or ends the demo and the script with status 1.
# A window that goes while xdotool looks at it (SDL may make the window again for its renderer) ends
# that search with BadWindow: search again.
window=
for _ in 1 2 3; do
    window=$(timeout 20 xdotool search --sync --name "Winbriv demo" 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
done
if [ -z "$window" ]; then
    echo "the demo's window did not appear" >&2
    kill "$demo_pid" 2>/dev/null
    exit 1
fi
xdotool windowfocus --sync "$window"
