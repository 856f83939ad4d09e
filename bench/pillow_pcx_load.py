#!/usr/bin/env python3
"""Times Pillow opening and loading PCX files, for winbriv_pcx_bench to set beside load_pcx.

Usage: pillow_pcx_load.py SECONDS FILE...
For each file, prints "FILE PIXELS_PER_SECOND": the median over rounds of about SECONDS / 5 each
of Image.open(FILE).load(), the image closed each time, by the CPU time of the process (as
winbriv_pcx_bench times load_pcx).
"""
import statistics
import sys
import time

from PIL import Image


def loads_per_second(path, seconds):
    rates = []
    for _ in range(5):
        count = 0
        start = time.process_time()
        while True:
            with Image.open(path) as im:
                im.load()
                pixels = im.width * im.height
            count += 1
            elapsed = time.process_time() - start
            if elapsed >= seconds / 5:
                break
        rates.append(count * pixels / elapsed)
    return statistics.median(rates)


def main():
    seconds = float(sys.argv[1])
    for path in sys.argv[2:]:
        print(path, loads_per_second(path, seconds), flush=True)


if __name__ == "__main__":
    main()
