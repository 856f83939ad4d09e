// The packed-file codec's speed on the benchmark's data, as a plain program that builds natively and for
// the web alike (Google Benchmark has no web build): pack_fwrite of each data set into a "wp" file in
// 4096-byte pieces, and pack_fread of it back ("rp") in 4096-byte blocks, each the best of several runs,
// in MB/s (10^6 bytes) of uncompressed data, on the real corpus and the generated sets. bench/codec_ratio.py
// runs the native program and the web one under Node on the same data and prints their ratios.
//
// Usage: winbriv_codec_speed [RUNS [CORPUS_DIR]]   prints one "SET pack|unpack MB/s" line per figure;
// CORPUS_DIR is the real corpus's directory (the web build sees no environment variable)
#include "bench_files.h"
#include "bytes.h"
#include "winbriv.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kPiece = 4096;

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string &what) {
    std::fprintf(stderr, "winbriv_codec_speed: %s\n", what.c_str());
    std::exit(1);
}

void pack(const std::string &path, const Bytes &data) {
    PackStream *f = pack_fopen(path.c_str(), "wp");
    if (f == nullptr) fail("cannot open " + path);
    for (size_t at = 0; at < data.size(); at += kPiece) {
        const int n = static_cast<int>(std::min<size_t>(kPiece, data.size() - at));
        if (pack_fwrite(data.data() + at, n, f) != n) fail("cannot write " + path);
    }
    if (pack_fclose(f) != 0) fail("cannot close " + path);
}

void unpack(const std::string &path, Bytes *out) {
    PackStream *f = pack_fopen(path.c_str(), "rp");
    if (f == nullptr) fail("cannot open " + path);
    size_t at = 0;
    int got;
    while (at < out->size() &&
           (got = pack_fread(out->data() + at, static_cast<int>(std::min<size_t>(kPiece, out->size() - at)),
                             f)) > 0)
        at += static_cast<size_t>(got);
    pack_fclose(f);
    if (at != out->size()) fail("short read of " + path);
}

// The best time of `runs` calls of `step`, in seconds.
template <typename Step> double best_of(int runs, Step step) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        step();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

} // namespace

int main(int argc, char **argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::vector<NamedData> sets = benchmark_corpus(argc > 2 ? argv[2] : real_corpus_dir());
    ScratchDir dir;
    for (const NamedData &set : sets) {
        const std::string path = dir.path(set.name + ".kvt");
        const double megabytes = static_cast<double>(set.data.size()) / 1e6;
        const double pack_seconds = best_of(runs, [&] { pack(path, set.data); });
        Bytes back(set.data.size());
        const double unpack_seconds = best_of(runs, [&] { unpack(path, &back); });
        if (back != set.data) fail("the packed " + set.name + " set does not read back");
        std::printf("%s pack %.1f\n%s unpack %.1f\n", set.name.c_str(), megabytes / pack_seconds,
                    set.name.c_str(), megabytes / unpack_seconds);
    }
    return 0;
}
