#!/usr/bin/env python3
"""The demo page in a real browser: headless Chromium driven through WebDriver (chromedriver).

Serves the web build's site with the native demo's pictures on 127.0.0.1, then checks that the canvas
shows the very frames the native headless display captured, that it is scaled by whole multiples and
drawn crisp, that the frame clock runs with the browser's animation frames, that the arrow keys and
Escape reach the game, that a hidden page loses the foreground and its flipping chain (it shows no
frame) and gets them back, that the files the demo wrote are there on the next visit (which shows its
backdrop from the kept file), that the demo's steered recording replays in the page to the frame the
native headless replay shows, that a page without a canvas, without a 2D context, without its data
file or its recording says so in one message, that the console has no error, and that the program's files stay under
300 KB compressed. Prints the frame rate, the present cost per frame and the page's size.

Usage: browser_test.py SITE NATIVE_DEMO [--screenshot PNG] [--out DIR]
  SITE         the web build's site folder (index.html, demo.js, demo.wasm)
  NATIVE_DEMO  the native build's demo program, for the headless capture of the same frames
"""
import argparse
import base64
import gzip
import os
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "lib"))
from serve_site import serve  # noqa: E402

FRAMES = 600  # frames of animation: the snapshot of the middle one comes after 5 s at 60 frames/s


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def wait_for(driver, script, what, timeout=30):
    """Runs `script` (a JavaScript expression) until it is true; its last value."""
    end = time.monotonic() + timeout
    while True:
        value = driver.execute_script("try { return " + script + "; } catch (e) { return null; }")
        if value:
            return value
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.05)


def browser(profile):
    chromium = shutil.which("chromium")
    driver_path = shutil.which("chromedriver")
    check(chromium and driver_path, "chromium and chromedriver must be on PATH")
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for flag in ("--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
                 "--window-size=1024,900",
                 # A container's /dev/shm is often too small for the browser's shared memory.
                 "--disable-dev-shm-usage",
                 # The sandbox refuses to start as root or without user namespaces (as in many
                 # containers); the browser opens only the pages served here.
                 "--no-sandbox"):
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service(driver_path), options=options)


def canvas_pixels(driver, snapshot):
    """The width, height and RGB bytes of a snapshot of the canvas that the page kept."""
    width, height, data = driver.execute_script("""
        var s = Module.winbrivSnapshots[arguments[0]], rgb = new Uint8Array(s.width * s.height * 3);
        for (var i = 0, j = 0; i < s.data.length; i += 4, j += 3) rgb.set(s.data.subarray(i, i + 3), j);
        var text = "";
        for (var k = 0; k < rgb.length; k += 8192) text += String.fromCharCode.apply(null, rgb.subarray(k, k + 8192));
        return [s.width, s.height, btoa(text)];""", snapshot)
    return width, height, base64.b64decode(data)


def compare_frame(driver, snapshot, native_png, out_dir):
    width, height, web = canvas_pixels(driver, snapshot)
    native = Image.open(native_png).convert("RGB")
    check((width, height) == native.size, "%s: canvas is %dx%d, native %dx%d" % (snapshot, width, height,
                                                                                   *native.size))
    if web != native.tobytes():
        web_png = os.path.join(out_dir, "web-" + snapshot)
        Image.frombytes("RGB", (width, height), web).save(web_png)
        shutil.copy(native_png, os.path.join(out_dir, "native-" + snapshot))
        raise Failure("%s: the canvas differs from the native capture (both written to %s)" % (snapshot, out_dir))


def console_errors(driver):
    return [entry["message"] for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]


def canvas(expression):
    return "Module.winbrivCanvases['#canvas']." + expression


def check_page_size(site):
    """What a visitor downloads for the program, compressed as a server would send it: under 300 KB."""
    sizes = {}
    for name in ("demo.js", "demo.wasm"):
        with open(os.path.join(site, name), "rb") as f:
            data = f.read()
        sizes[name] = (len(data), len(gzip.compress(data, 9)))
    packed = sum(z for _, z in sizes.values())
    print("page: " + ", ".join("%s %d bytes (%d gzip)" % (n, b, z) for n, (b, z) in sizes.items()) +
          ", %d bytes compressed" % packed)
    check(packed < 300 * 1000, "the page's program is %d bytes compressed" % packed)


def run(args, work):
    site = os.path.join(work, "site")
    shutil.copytree(args.site, site)
    check_page_size(site)
    # The native demo's headless capture of the same run, left beside the page as its pictures.
    subprocess.run([args.native_demo, "--frames", str(FRAMES), "--out", site], check=True,
                   stdout=subprocess.DEVNULL)
    with open(os.path.join(args.site, "index.html")) as f:
        page = f.read()
    # The failure pages: the demo's own page without its canvas, and with a canvas already given to
    # another kind of context.
    with open(os.path.join(site, "no-canvas.html"), "w") as f:
        f.write(page.replace('<canvas id="canvas"', '<canvas id="elsewhere"'))
    with open(os.path.join(site, "no-context.html"), "w") as f:
        f.write(page.replace('<pre id="log">',
                             '<script>document.getElementById("canvas").getContext("bitmaprenderer")</script>'
                             '<pre id="log">'))
    server = serve(site)
    url = "http://127.0.0.1:%d/" % server.server_address[1]
    driver = browser(os.path.join(work, "profile"))
    try:
        # The frames the native headless display captured, on the canvas.
        driver.get(url + "index.html?frames=%d" % FRAMES)
        wait_for(driver, "Module.winbrivSnapshots['faded-in.png']", "the fade-in")
        compare_frame(driver, "faded-in.png", os.path.join(site, "faded-in.png"), args.out)
        # The frame clock ticks with the browser's animation frames, counted here beside it, and each flip
        # waits for a tick: at most one present a frame. The rate and what presenting a frame costs are
        # printed, not checked (they depend on the machine).
        driver.execute_script("window.testFrames = 0;"
                              "(function count() { window.testFrames++; requestAnimationFrame(count); })();")
        sample = "return [performance.now(), window.testFrames, %s, %s, %s]" % (
            canvas("frame"), canvas("presents"), canvas("presentMs"))
        start = driver.execute_script(sample)
        time.sleep(2)
        end = driver.execute_script(sample)
        seconds = (end[0] - start[0]) / 1000
        animation_frames, ticks, presents = (end[i] - start[i] for i in (1, 2, 3))
        print("browser: %.1f frames/s, %d presents in %.1f s, %.3f ms a present" %
              (ticks / seconds, presents, seconds, (end[4] - start[4]) / max(presents, 1)))
        check(abs(ticks - animation_frames) <= 1,
              "%d ticks of the frame clock in %d animation frames" % (ticks, animation_frames))
        check(0 < presents <= ticks + 1, "%d presents in %d ticks of the frame clock" % (presents, ticks))
        wait_for(driver, "Module.winbrivSnapshots['animation.png']", "the middle frame", timeout=60)
        compare_frame(driver, "animation.png", os.path.join(site, "animation.png"), args.out)
        if args.screenshot:
            # The whole canvas in view first: a screenshot of an element keeps only what the window shows.
            screen = driver.find_element("id", "canvas")
            driver.execute_script("arguments[0].scrollIntoView()", screen)
            with open(args.screenshot, "wb") as f:
                f.write(screen.screenshot_as_png)

        # Scaled with the picture's proportions, by the largest whole multiple the page has room for, and
        # drawn without smoothing.
        check(driver.execute_script("return getComputedStyle(document.getElementById('canvas')).imageRendering")
              == "pixelated", "the canvas is drawn smoothed")
        for window_width, scale in ((700, 2), (1024, 3)):
            driver.set_window_size(window_width, 900)
            wait_for(driver, "document.getElementById('canvas').clientWidth === %d && "
                     "document.getElementById('canvas').clientHeight === %d" % (320 * scale, 200 * scale),
                     "the canvas at %dx in a window %d wide" % (scale, window_width))

        # The arrow keys reach the game: left, right, left turns the first ball at least once whatever its
        # course (it cannot bounce off both walls in a second).
        for key in (Keys.ARROW_LEFT, Keys.ARROW_RIGHT, Keys.ARROW_LEFT):
            ActionChains(driver).key_down(key).pause(0.2).key_up(key).perform()
        wait_for(driver, "document.getElementById('log').textContent.includes('moves by')",
                 "the first ball to turn")
        # Each key the page gets is down under its DirectInput number while held, and up after. (WebDriver's
        # RETURN is the main Enter key, its ENTER the keypad's.)
        for key, number in ((Keys.ARROW_UP, 0xC8), (Keys.ARROW_DOWN, 0xD0), ("a", 0x1E), ("z", 0x2C),
                            ("1", 0x02), (Keys.SPACE, 0x39), (Keys.RETURN, 0x1C), (Keys.ENTER, 0x9C),
                            (Keys.SHIFT, 0x2A), (Keys.CONTROL, 0x1D), (Keys.F1, 0x3B)):
            ActionChains(driver).key_down(key).perform()
            wait_for(driver, canvas("keys[%d] === 0x80" % number), "key 0x%02X down" % number)
            ActionChains(driver).key_up(key).perform()
            wait_for(driver, canvas("keys[%d] === 0" % number), "key 0x%02X up" % number)

        # A hidden page (the window minimised) loses the foreground, and with it the flipping chain, as
        # a minimised window does on Windows: the frames go on, but none is shown until the page is back
        # and the demo's next flip has restored the chain.
        driver.minimize_window()
        wait_for(driver, "document.visibilityState === 'hidden' && !" + canvas("foreground"),
                 "the hidden page to lose the foreground")
        hidden_sample = "return [performance.now(), %s]" % canvas("frame")
        hidden_start = driver.execute_script(hidden_sample)
        frame = hidden_start[1]
        wait_for(driver, canvas("frame") + " > %d" % (frame + 2), "frames while the page is hidden")
        presents = driver.execute_script("return " + canvas("presents"))
        wait_for(driver, canvas("frame") + " > %d" % (frame + 4), "more frames while the page is hidden")
        check(driver.execute_script("return " + canvas("presents")) == presents,
              "a hidden page still showed frames: its flipping chain was not lost")
        # Its frame clock keeps the display's rate on a timer, however seldom the browser runs it.
        time.sleep(max(0.0, 2 - (driver.execute_script(hidden_sample)[0] - hidden_start[0]) / 1000))
        hidden_end = driver.execute_script(hidden_sample)
        hidden_rate = (hidden_end[1] - hidden_start[1]) * 1000 / (hidden_end[0] - hidden_start[0])
        print("browser: %.1f frames/s of the frame clock while the page is hidden" % hidden_rate)
        check(hidden_rate > 40, "the hidden page's frame clock ran at %.1f frames/s" % hidden_rate)
        driver.maximize_window()
        wait_for(driver, "document.visibilityState === 'visible' && " + canvas("foreground"),
                 "the shown page to have the foreground back")
        wait_for(driver, canvas("frame") + " > %d" % (frame + 10), "frames after the page was shown")
        wait_for(driver, canvas("presents") + " > %d" % presents, "frames shown after the page was shown")

        # What the demo wrote is kept for the next visit, which loads the backdrop from the kept file and
        # shows the same scene; Escape ends the demo there.
        wait_for(driver, "Module.winbrivKeep.written > 0 && !Module.winbrivKeep.writing", "the files written back")
        check(not console_errors(driver), "console errors: %s" % console_errors(driver))
        driver.get(url + "index.html?frames=%d&backdrop=/save/backdrop.pcx" % FRAMES)
        wait_for(driver, "document.getElementById('log').textContent.includes('kept from an earlier visit')",
                 "the files of the first visit")
        check("backdrop.pcx" in driver.find_element("id", "log").text, "backdrop.pcx was not kept")
        wait_for(driver, "Module.winbrivSnapshots['faded-in.png']", "the fade-in over the kept backdrop")
        compare_frame(driver, "faded-in.png", os.path.join(site, "faded-in.png"), args.out)
        wait_for(driver, canvas("frame") + " > 30", "the demo to run")
        ActionChains(driver).key_down(Keys.ESCAPE).pause(0.2).key_up(Keys.ESCAPE).perform()
        check(wait_for(driver, "Module.winbrivStatus === 0 && " + canvas("frame") + " < %d" % FRAMES,
                       "the demo to end on Escape") is True, "the demo did not end on Escape")
        check(not console_errors(driver), "console errors: %s" % console_errors(driver))

        # The demo's steered run, recorded natively in an SDL window, replays in the page to the frame the
        # native headless replay shows: the page fetches the recording into the program's file system.
        replayed = os.path.join(work, "replayed")
        env = dict(os.environ, WINBRIV_REPLAY=os.path.join(site, "steer.rec"), WINBRIV_REPLAY_STRICT="1")
        subprocess.run([args.native_demo, "--frames", "200", "--out", replayed], check=True, env=env,
                       stdout=subprocess.DEVNULL)
        driver.get(url + "index.html?frames=200&replay=steer.rec")
        wait_for(driver, "Module.winbrivSnapshots['animation.png']", "the replay's middle frame", timeout=60)
        compare_frame(driver, "animation.png", os.path.join(replayed, "animation.png"), args.out)
        check("the first ball now moves by 3" in driver.find_element("id", "log").text,
              "the replay did not steer the first ball")

        # Failures: one message on the page, the program's failure result, no uncaught exception.
        for name, message in (("no-canvas.html", "has no canvas #canvas"),
                              ("no-context.html", "no 2D drawing context"),
                              ("index.html?backdrop=/save/missing.pcx", "cannot load /save/missing.pcx"),
                              ("index.html?replay=/save/missing.rec", "no display object")):
            driver.get(url + name)
            wait_for(driver, "Module.winbrivStatus !== undefined", name + ": the demo to stop")
            check(driver.execute_script("return Module.winbrivStatus") == 1, name + ": the demo did not fail")
            text = driver.find_element("id", "winbriv-message").text
            check(message in text, "%s: the page says %r" % (name, text))
            errors = console_errors(driver)
            check(not errors, "%s: console errors: %s" % (name, errors))
    finally:
        driver.quit()
        server.shutdown()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("site")
    parser.add_argument("native_demo")
    parser.add_argument("--screenshot")
    parser.add_argument("--out", default=".", help="where mismatching frames are written")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="winbriv-web.") as work:
        try:
            run(args, work)
        except Failure as failure:
            print("browser test FAILED: %s" % failure, file=sys.stderr)
            return 1
    print("browser test passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
