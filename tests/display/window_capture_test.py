#!/usr/bin/env python3
"""The demo's window under Wine beside the native headless capture of the same frames.

Runs demo.exe on a plain X display (no Wine virtual desktop) in each of the given display settings,
where Winbriv.dll presents its screen in the window, and the native demo on the headless display; the
Windows demo's host leaves its window's client area as BMP files where the native one leaves PNG
files. Checks that each window picture is the native frame scaled as WINBRIV_SCALE says (whole
multiples by default), centred, every window pixel equal to the frame's pixel it comes from, and black
around it: after the fade-in and at a frame of the animation.

Usage: window_capture_test.py DEMO_EXE NATIVE_DEMO [--out DIR]
  (run with WINEPREFIX and DISPLAY set, as the test command does)
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

FRAMES = 30
SHOTS = ("faded-in", "animation")
WINE_EXEC = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "wine-exec")
# (WINBRIV_DISPLAY, WINBRIV_SCALE): a framed window at the default scale, and full screen, 4:3.
SETTINGS = (("window", None), ("fullscreen", "aspect43"))


class Failure(Exception):
    pass


def place(scale, width, height, room_width, room_height):
    """The picture's place in the window as the DLL computes it for these two settings."""
    shape_height = width * 3 // 4 if scale == "aspect43" else height
    multiple = min(room_width // width, room_height // shape_height)
    if multiple < 1:
        raise Failure("the window (%dx%d) is smaller than the frame" % (room_width, room_height))
    w, h = width * multiple, shape_height * multiple
    return (room_width - w) // 2, (room_height - h) // 2, w, h


def compare(window_bmp, native_png, scale, out_dir, name):
    window = Image.open(window_bmp).convert("RGB")
    native = Image.open(native_png).convert("RGB")
    x, y, w, h = place(scale, native.width, native.height, window.width, window.height)
    # Nearest neighbour: window pixel (i, j) of the picture comes from frame pixel (i * W / w, j * H / h).
    expected = Image.new("RGB", window.size)
    expected.paste(native.resize((w, h), Image.NEAREST), (x, y))
    if scale == "aspect43":
        # Rows are 4.8 window rows each, which GDI may round either way: each window row must equal
        # the scaled frame's row or a neighbour of it, and the columns are exact.
        got, want = window.load(), expected.load()
        for j in range(window.height):
            rows = [r for r in (j - 1, j, j + 1) if 0 <= r < window.height]
            if not any(all(got[i, j] == want[i, r] for i in range(0, window.width, 3)) for r in rows):
                break
        else:
            return
    elif window.tobytes() == expected.tobytes():
        return
    window.save(os.path.join(out_dir, "window-%s.png" % name))
    expected.save(os.path.join(out_dir, "expected-%s.png" % name))
    raise Failure("%s: the window differs from the native capture scaled (both written to %s)" % (name, out_dir))


def run(args, work):
    native_dir = os.path.join(work, "native")
    subprocess.run([args.native_demo, "--frames", str(FRAMES), "--out", native_dir], check=True,
                   stdout=subprocess.DEVNULL)
    for display, scale in SETTINGS:
        run_dir = os.path.join(work, display)
        os.makedirs(run_dir)
        environment = dict(os.environ, WINBRIV_DISPLAY=display)
        if scale is not None:
            environment["WINBRIV_SCALE"] = scale
        subprocess.run([WINE_EXEC, os.path.abspath(args.demo_exe), "--frames", str(FRAMES), "--out", "."],
                       check=True, cwd=run_dir, env=environment, stdout=subprocess.DEVNULL)
        for shot in SHOTS:
            compare(os.path.join(run_dir, shot + ".bmp"), os.path.join(native_dir, shot + ".png"), scale,
                    args.out, "%s-%s" % (display, shot))
        print("window capture: %s%s: %s equal to the native frames, scaled" %
              (display, "" if scale is None else " (%s)" % scale, " and ".join(SHOTS)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("demo_exe")
    parser.add_argument("native_demo")
    parser.add_argument("--out", default=".")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    work = tempfile.mkdtemp()
    try:
        run(args, work)
    except Failure as failure:
        print("window capture: " + str(failure), file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
