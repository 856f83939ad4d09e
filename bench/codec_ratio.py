#!/usr/bin/env python3
"""The codec's speed in the web build beside the native build's, as ratios.

Runs winbriv_codec_speed natively and its web build under Node in turn, ROUNDS times each, keeps each
figure's best (a busy machine only slows a run down) and prints both speeds and web / native for every
data set and direction: 1.00x is native speed, 0.50x half of it. Node compiles the whole module with
its optimising compiler first (--no-liftoff), so that no set is timed on its quick first code.

Both read the real corpus from CORPUS_DIR (default: the native build's, build/native-release/real-corpus).

Usage: codec_ratio.py NATIVE_PROGRAM WEB_PROGRAM.js [ROUNDS [CORPUS_DIR]]
  e.g. bench/codec_ratio.py build/native-release/bin/winbriv_codec_speed build/web/bin/winbriv_codec_speed.js
"""
import os
import subprocess
import sys


def figures(command):
    out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    return {(name, what): float(rate) for name, what, rate in (line.split() for line in out.splitlines())}


def main():
    native, web = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    corpus = os.path.abspath(sys.argv[4] if len(sys.argv) > 4 else
                             os.path.join(os.path.dirname(os.path.abspath(native)), "..", "real-corpus"))
    args = ["5", corpus]
    best = {"native": {}, "web": {}}
    for _ in range(rounds):
        for side, command in (("native", [native] + args), ("web", ["node", "--no-experimental-fetch", "--no-liftoff", web] + args)):
            for key, rate in figures(command).items():
                best[side][key] = max(rate, best[side].get(key, 0.0))
    print("%-16s %12s %12s %14s" % ("MB/s", "native", "web (Node)", "web / native"))
    for key in best["native"]:
        n, w = best["native"][key], best["web"].get(key, 0.0)
        print("%-16s %12.1f %12.1f %13.2fx" % (" ".join(key), n, w, w / n))


if __name__ == "__main__":
    main()
