// Memory of a long packed stream: packs a 100 MiB stream made on the fly (pack_fwrite in 64 KiB pieces),
// reads it back with pack_fread and checks it, and prints the peak resident size before, after the first
// 10 MiB and at the end of each direction. A stream's memory does not grow with its length, so the peaks
// after 10 MiB and after 100 MiB should be the same. Also prints the time each direction took.
// Usage: winbriv_bench_memory [MiB]  (default 100)
#include "bench_files.h"
#include "bytes.h"
#include "winbriv.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

namespace {

constexpr size_t kMiB = 1024 * 1024;
constexpr int kPiece = 64 * 1024;
constexpr size_t kReportAt = 10; // MiB

using Clock = std::chrono::steady_clock;

long peak_rss_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss; // KiB on Linux
}

// The stream's i-th MiB: mixed data, different for every MiB, the same on both passes.
Bytes mib_of_data(size_t i) {
    return mixed_bytes(kMiB, static_cast<uint32_t>(1000 + i));
}

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "winbriv_bench_memory: %s\n", what);
    std::exit(1);
}

} // namespace

int main(int argc, char **argv) {
    size_t total_mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
    if (total_mib < kReportAt) total_mib = kReportAt;
    ScratchDir dir;
    std::string path = dir.path("long.kvt");

    std::printf("Packing and reading back %zu MiB of mixed data, in %d-byte pieces\n", total_mib, kPiece);
    std::printf("  peak RSS at start:                %7ld KiB\n", peak_rss_kib());

    // Generating the data is timed apart, so that the figures are the stream's own.
    Clock::duration generating{};
    Clock::time_point start = Clock::now();
    PackStream *out = pack_fopen(path.c_str(), "wp");
    if (out == nullptr) fail("cannot open the packed file for writing");
    for (size_t i = 0; i < total_mib; ++i) {
        Clock::time_point g = Clock::now();
        Bytes data = mib_of_data(i);
        generating += Clock::now() - g;
        for (size_t at = 0; at < kMiB; at += kPiece)
            if (pack_fwrite(data.data() + at, kPiece, out) != kPiece) fail("pack_fwrite failed");
        if (i + 1 == kReportAt)
            std::printf("  peak RSS after packing %3zu MiB:  %7ld KiB\n", kReportAt, peak_rss_kib());
    }
    if (pack_fclose(out) != 0) fail("pack_fclose failed");
    double pack_time = seconds(Clock::now() - start - generating);
    std::printf("  peak RSS after packing %3zu MiB:  %7ld KiB\n", total_mib, peak_rss_kib());

    Bytes back(kPiece);
    generating = {};
    start = Clock::now();
    PackStream *in = pack_fopen(path.c_str(), "rp");
    if (in == nullptr) fail("cannot open the packed file for reading");
    for (size_t i = 0; i < total_mib; ++i) {
        Clock::time_point g = Clock::now();
        Bytes data = mib_of_data(i);
        generating += Clock::now() - g;
        for (size_t at = 0; at < kMiB; at += kPiece) {
            if (pack_fread(back.data(), kPiece, in) != kPiece) fail("pack_fread gave too few bytes");
            if (std::memcmp(back.data(), data.data() + at, kPiece) != 0) fail("data read back differs");
        }
        if (i + 1 == kReportAt)
            std::printf("  peak RSS after reading %3zu MiB:  %7ld KiB\n", kReportAt, peak_rss_kib());
    }
    if (pack_getc(in) != EOF) fail("data goes on past its end");
    pack_fclose(in);
    double read_time = seconds(Clock::now() - start - generating);
    std::printf("  peak RSS after reading %3zu MiB:  %7ld KiB\n", total_mib, peak_rss_kib());

    double mb = static_cast<double>(total_mib * kMiB) / 1e6;
    int64_t packed = file_size(path);
    std::printf("  packed file: %lld bytes (%.3f of the data)\n", static_cast<long long>(packed),
                static_cast<double>(packed) / static_cast<double>(total_mib * kMiB));
    std::printf("  packing:  %6.2f s, %7.1f MB/s\n", pack_time, mb / pack_time);
    std::printf("  reading:  %6.2f s, %7.1f MB/s (with the comparison)\n", read_time, mb / read_time);
    return 0;
}
