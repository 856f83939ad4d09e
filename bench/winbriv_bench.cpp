// Throughput of the packed-file streams beside their peers, all on the same data in one run:
//   plain/...   reading a cached plain file byte by byte and in blocks, against stdio;
//   unpack/...  reading a packed file, against zlib inflate of the same data compressed at level 6;
//   pack/...    writing a packed file, against zlib deflate at level 6.
// After the runs a summary gives each pair's speeds and their ratio (ours / peer, above 1 is faster),
// and the compressed sizes of both codecs for each data set.
#include "bench_files.h"
#include "bytes.h"
#include "ratio_reporter.h"
#include "winbriv.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kMiB = 1024 * 1024;
constexpr int kZlibLevel = 6;

// One data set and its three files: plain, packed ("wp") and zlib level 6 (compress2's format).
struct DataSet {
    std::string name;
    Bytes data;
    std::string plain_path;
    std::string packed_path;
    std::string zlib_path;
    std::string out_path; // written by the pack/... benchmarks
    int64_t packed_size = 0;
    int64_t zlib_size = 0;
};

[[noreturn]] void fail(const std::string &what) {
    std::fprintf(stderr, "winbriv_bench: %s\n", what.c_str());
    std::exit(1);
}

bool pack_file(const std::string &path, const Bytes &data) {
    PackStream *f = pack_fopen(path.c_str(), "wp");
    if (f == nullptr) return false;
    bool ok = pack_fwrite(data.data(), static_cast<int>(data.size()), f) == static_cast<int>(data.size());
    return pack_fclose(f) == 0 && ok;
}

Bytes unpack_file(const std::string &path) {
    Bytes out;
    PackStream *f = pack_fopen(path.c_str(), "rp");
    if (f == nullptr) return out;
    unsigned char block[4096];
    int got;
    while ((got = pack_fread(block, sizeof block, f)) > 0) out.insert(out.end(), block, block + got);
    pack_fclose(f);
    return out;
}

// Writes the three files of a set and checks that both codecs give the data back.
DataSet make_set(const ScratchDir &dir, const std::string &name, Bytes data) {
    DataSet s;
    s.name = name;
    s.data = std::move(data);
    s.plain_path = dir.path(name + ".bin");
    s.packed_path = dir.path(name + ".kvt");
    s.zlib_path = dir.path(name + ".z");
    s.out_path = dir.path(name + ".out");
    write_file(s.plain_path, s.data);
    if (!pack_file(s.packed_path, s.data)) fail("cannot pack " + s.packed_path);
    if (unpack_file(s.packed_path) != s.data) fail("packed round trip differs for " + name);

    uLongf zlen = compressBound(s.data.size());
    Bytes z(zlen);
    if (compress2(z.data(), &zlen, s.data.data(), s.data.size(), kZlibLevel) != Z_OK) fail("compress2");
    z.resize(zlen);
    write_file(s.zlib_path, z);

    s.packed_size = file_size(s.packed_path);
    s.zlib_size = file_size(s.zlib_path);
    return s;
}

void set_bytes(benchmark::State &st, size_t n) {
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(n));
}

// ---------------------------------------------------------------------------------------------------
// Plain reading of a cached file. Every iteration opens, reads the whole file and closes it, on both
// sides. stdio's buffer is st_blksize (4096 here), the same as a stream's, so both make the same reads.
// ---------------------------------------------------------------------------------------------------

// One loop for every byte reader: `open` the plain file, take bytes with `next` until EOF, `close`.
template <typename Open, typename Next, typename Close>
void read_bytes(benchmark::State &st, const DataSet *s, Open open, Next next, Close close) {
    for (auto _ : st) {
        auto f = open(s->plain_path.c_str());
        size_t n = 0;
        unsigned sum = 0;
        int c;
        while ((c = next(f)) != EOF) {
            sum += static_cast<unsigned>(c);
            ++n;
        }
        close(f);
        benchmark::DoNotOptimize(sum);
        if (n != s->data.size()) st.SkipWithError("short read");
    }
    set_bytes(st, s->data.size());
}

PackStream *open_stream(const char *name) {
    return pack_fopen(name, "r");
}
FILE *open_stdio(const char *name) {
    return std::fopen(name, "rb");
}

void plain_pack_getc(benchmark::State &st, const DataSet *s) {
    read_bytes(
        st, s, open_stream, [](PackStream *f) { return pack_getc(f); }, pack_fclose);
}

// The header's inline form of the byte fast path, run in the caller.
void plain_pack_getc_inline(benchmark::State &st, const DataSet *s) {
    read_bytes(
        st, s, open_stream, [](PackStream *f) { return pack_getc_inline(f); }, pack_fclose);
}

void plain_getc_unlocked(benchmark::State &st, const DataSet *s) {
    read_bytes(
        st, s, open_stdio, [](FILE *f) { return getc_unlocked(f); }, std::fclose);
}

// getc called as a function (glibc takes no lock while the process has one thread): a peer for the
// exported pack_getc, which is a call too.
void plain_getc(benchmark::State &st, const DataSet *s) {
    read_bytes(
        st, s, open_stdio, [](FILE *f) { return (getc)(f); }, std::fclose);
}

void plain_pack_fread(benchmark::State &st, const DataSet *s, int block) {
    Bytes buffer(static_cast<size_t>(block));
    for (auto _ : st) {
        PackStream *f = pack_fopen(s->plain_path.c_str(), "r");
        size_t n = 0;
        int got;
        while ((got = pack_fread(buffer.data(), block, f)) > 0) {
            benchmark::DoNotOptimize(buffer.data());
            benchmark::ClobberMemory();
            n += static_cast<size_t>(got);
        }
        pack_fclose(f);
        if (n != s->data.size()) st.SkipWithError("short read");
    }
    set_bytes(st, s->data.size());
}

void plain_fread(benchmark::State &st, const DataSet *s, int block) {
    Bytes buffer(static_cast<size_t>(block));
    for (auto _ : st) {
        FILE *f = std::fopen(s->plain_path.c_str(), "rb");
        size_t n = 0;
        size_t got;
        while ((got = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) {
            benchmark::DoNotOptimize(buffer.data());
            benchmark::ClobberMemory();
            n += got;
        }
        std::fclose(f);
        if (n != s->data.size()) st.SkipWithError("short read");
    }
    set_bytes(st, s->data.size());
}

// ---------------------------------------------------------------------------------------------------
// Packed reading. Both sides start from a cached file and end with the whole data in one output buffer:
// the packed stream is read with pack_fread in 4096-byte blocks into it; for zlib the compressed file is
// read whole into memory with fread, then uncompress (a one-shot inflate) fills the buffer.
// ---------------------------------------------------------------------------------------------------

void unpack_pack_fread(benchmark::State &st, const DataSet *s) {
    Bytes out(s->data.size());
    for (auto _ : st) {
        PackStream *f = pack_fopen(s->packed_path.c_str(), "rp");
        size_t n = 0;
        int got;
        while (n < out.size() && (got = pack_fread(out.data() + n, 4096, f)) > 0)
            n += static_cast<size_t>(got);
        pack_fclose(f);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        if (n != s->data.size()) st.SkipWithError("short read");
    }
    set_bytes(st, s->data.size());
}

void unpack_inflate(benchmark::State &st, const DataSet *s) {
    Bytes in(static_cast<size_t>(s->zlib_size));
    Bytes out(s->data.size());
    for (auto _ : st) {
        FILE *f = std::fopen(s->zlib_path.c_str(), "rb");
        size_t in_len = std::fread(in.data(), 1, in.size(), f);
        std::fclose(f);
        uLongf out_len = out.size();
        int rc = uncompress(out.data(), &out_len, in.data(), in_len);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        if (rc != Z_OK || out_len != s->data.size()) st.SkipWithError("inflate failed");
    }
    set_bytes(st, s->data.size());
}

// ---------------------------------------------------------------------------------------------------
// Packed writing. Both sides start from the data in memory and end with a file: pack_fwrite in 4096-byte
// pieces into a "wp" stream, or compress2 at level 6 into a buffer that is then written with fwrite.
// ---------------------------------------------------------------------------------------------------

void pack_pack_fwrite(benchmark::State &st, const DataSet *s) {
    const int total = static_cast<int>(s->data.size());
    for (auto _ : st) {
        PackStream *f = pack_fopen(s->out_path.c_str(), "wp");
        int done = 0;
        while (done < total) {
            int k = std::min(4096, total - done);
            if (pack_fwrite(s->data.data() + done, k, f) != k) break;
            done += k;
        }
        if (pack_fclose(f) != 0 || done != total) st.SkipWithError("packed write failed");
    }
    set_bytes(st, s->data.size());
}

void pack_deflate6(benchmark::State &st, const DataSet *s) {
    Bytes out(compressBound(s->data.size()));
    for (auto _ : st) {
        uLongf out_len = out.size();
        int rc = compress2(out.data(), &out_len, s->data.data(), s->data.size(), kZlibLevel);
        FILE *f = std::fopen(s->out_path.c_str(), "wb");
        size_t put = std::fwrite(out.data(), 1, out_len, f);
        std::fclose(f);
        if (rc != Z_OK || put != out_len) st.SkipWithError("deflate failed");
    }
    set_bytes(st, s->data.size());
}

// ---------------------------------------------------------------------------------------------------
// Summary
// ---------------------------------------------------------------------------------------------------

void print_summary(const RatioReporter &reporter, const std::vector<DataSet> &sets) {
    // The table above counts in 2^20 bytes; the summary in 10^6.
    std::printf("\nSpeed, ours / peer, in MB/s (10^6 bytes of data); above 1x ours is faster\n");
    reporter.print_ratio("pack_getc / getc_unlocked", "plain/pack_getc", "plain/getc_unlocked", 1e6, "MB/s");
    reporter.print_ratio("pack_getc inline / getc_unlocked", "plain/pack_getc_inline", "plain/getc_unlocked",
                         1e6, "MB/s");
    reporter.print_ratio("pack_getc / getc (both calls)", "plain/pack_getc", "plain/getc", 1e6, "MB/s");
    for (const char *block : {"64", "4096", "65536"})
        reporter.print_ratio(std::string("pack_fread ") + block + " / fread " + block,
                             std::string("plain/pack_fread/") + block, std::string("plain/fread/") + block,
                             1e6, "MB/s");
    for (const DataSet &s : sets)
        reporter.print_ratio("packed read / inflate (" + s.name + ")", "unpack/" + s.name + "/pack_fread",
                             "unpack/" + s.name + "/inflate", 1e6, "MB/s");
    for (const DataSet &s : sets)
        reporter.print_ratio("packed write / deflate6 (" + s.name + ")", "pack/" + s.name + "/pack_fwrite",
                             "pack/" + s.name + "/deflate6", 1e6, "MB/s");

    std::printf("\nCompressed size / original (smaller is better)\n");
    for (const DataSet &s : sets) {
        double size = static_cast<double>(s.data.size());
        std::printf("  %-8s %5.2f MiB: packed %.3f, zlib-6 %.3f, packed / zlib-6 %.2f\n", s.name.c_str(),
                    size / kMiB, s.packed_size / size, s.zlib_size / size,
                    static_cast<double>(s.packed_size) / static_cast<double>(s.zlib_size));
    }
}

} // namespace

// Colour as the library's own reporter would choose it: on a terminal, unless --benchmark_color says no.
benchmark::ConsoleReporter::OutputOptions console_options(int argc, char **argv) {
    bool color = isatty(STDOUT_FILENO);
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind("--benchmark_color=", 0) == 0) {
            std::string v = arg.substr(18);
            color = v == "true" || v == "yes" || v == "1" || (v == "auto" && isatty(STDOUT_FILENO));
        }
    }
    return color ? benchmark::ConsoleReporter::OO_ColorTabular : benchmark::ConsoleReporter::OO_Tabular;
}

int main(int argc, char **argv) {
    auto options = console_options(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    ScratchDir dir;
    std::vector<DataSet> sets;
    sets.push_back(make_set(dir, "mixed", mixed_bytes(4 * kMiB, 1)));
    sets.push_back(make_set(dir, "text", text_bytes(3 * kMiB, 2)));
    sets.push_back(make_set(dir, "binary", binary_bytes(3 * kMiB, 3)));
    sets.push_back(make_set(dir, "image", image_bytes(2048, 1536, 4)));
    const DataSet *mixed = &sets[0];

    auto ms = benchmark::kMillisecond;
    benchmark::RegisterBenchmark("plain/pack_getc", plain_pack_getc, mixed)->Unit(ms);
    benchmark::RegisterBenchmark("plain/pack_getc_inline", plain_pack_getc_inline, mixed)->Unit(ms);
    benchmark::RegisterBenchmark("plain/getc_unlocked", plain_getc_unlocked, mixed)->Unit(ms);
    benchmark::RegisterBenchmark("plain/getc", plain_getc, mixed)->Unit(ms);
    for (int block : {64, 4096, 65536}) {
        std::string b = std::to_string(block);
        benchmark::RegisterBenchmark(("plain/pack_fread/" + b).c_str(), plain_pack_fread, mixed, block)
            ->Unit(ms);
        benchmark::RegisterBenchmark(("plain/fread/" + b).c_str(), plain_fread, mixed, block)->Unit(ms);
    }
    for (const DataSet &s : sets) {
        benchmark::RegisterBenchmark(("unpack/" + s.name + "/pack_fread").c_str(), unpack_pack_fread, &s)
            ->Unit(ms);
        benchmark::RegisterBenchmark(("unpack/" + s.name + "/inflate").c_str(), unpack_inflate, &s)->Unit(ms);
    }
    for (const DataSet &s : sets) {
        benchmark::RegisterBenchmark(("pack/" + s.name + "/pack_fwrite").c_str(), pack_pack_fwrite, &s)
            ->Unit(ms);
        benchmark::RegisterBenchmark(("pack/" + s.name + "/deflate6").c_str(), pack_deflate6, &s)->Unit(ms);
    }

    RatioReporter reporter(options, "bytes_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_summary(reporter, sets);
    benchmark::Shutdown();
    return 0;
}
