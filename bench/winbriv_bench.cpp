// Throughput of the packed-file streams beside their peers, all on the same data in one run:
//   plain/...   reading a cached plain file byte by byte and in blocks, against stdio;
//   unpack/...  reading a packed file, against zlib inflate (level 6), LZ4 decoding (LZ4HC data) and
//               the library's decoder as it was before its run-of-literals and period copies;
//   pack/...    writing a packed file, against zlib deflate at level 6, LZ4HC at its default level,
//               and the library's encoder as it was before its rewrite ("previous", same bytes).
// After the runs a summary gives each pair's speeds and their ratio (ours / peer, above 1 is faster),
// and the compressed sizes of the codecs for each data set.
#include "bench_files.h"
#include "bytes.h"
#include "previous_lzss_decoder.h"
#include "previous_lzss_encoder.h"
#include "ratio_reporter.h"
#include "winbriv.h"

#include <benchmark/benchmark.h>
#include <lz4.h>
#include <lz4hc.h>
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
constexpr int kLz4Level = LZ4HC_CLEVEL_DEFAULT;
constexpr int kPackedMagic = 0x6B767421; // "kvt!"
constexpr int kEncoderBlock = 4095;      // what a packed stream hands its encoder at a time

// One data set and its files: plain, packed ("wp"), zlib level 6 (compress2's format) and an LZ4 block
// made by LZ4HC.
struct DataSet {
    std::string name;
    Bytes data;
    std::string plain_path;
    std::string packed_path;
    std::string zlib_path;
    std::string lz4_path;
    std::string out_path; // written by the pack/... benchmarks
    int64_t packed_size = 0;
    int64_t zlib_size = 0;
    int64_t lz4_size = 0;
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

// A packed file made as a "wp" stream makes it, but by the previous encoder: the magic, then the data
// handed to the encoder in the stream's blocks, the last one marked.
bool pack_file_previous(const std::string &path, const Bytes &data) {
    PackStream *f = pack_fopen(path.c_str(), "w");
    if (f == nullptr) return false;
    pack_mputl(kPackedMagic, f);
    previous::PackState *state = previous::pack_state_create();
    bool ok = state != nullptr;
    for (size_t at = 0; ok && at < data.size(); at += kEncoderBlock) {
        const int n = static_cast<int>(std::min(data.size() - at, size_t{kEncoderBlock}));
        ok = previous::encode_block(f, state, n, data.data() + at, at + n == data.size()) == 0;
    }
    std::free(state);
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

// A packed file read as a "rp" stream reads it, but by the previous decoder: the magic, then blocks of
// up to 4096 bytes decoded into a buffer of the stream's size and copied out, into `out` (room for all).
size_t unpack_file_previous(const std::string &path, uint8_t *out, size_t room) {
    PackStream *f = pack_fopen(path.c_str(), "r");
    if (f == nullptr) return 0;
    size_t n = 0;
    previous::UnpackState *state = previous::unpack_state_create();
    if (state != nullptr && pack_mgetl(f) == kPackedMagic) {
        uint8_t block[4096];
        int got;
        while (n < room && (got = previous::decode_block(
                                f, state, static_cast<int>(std::min(room - n, sizeof block)), block)) > 0) {
            std::memcpy(out + n, block, static_cast<size_t>(got));
            n += static_cast<size_t>(got);
        }
    }
    std::free(state);
    pack_fclose(f);
    return n;
}

// Writes the files of a set and checks that every codec gives the data back, and that the previous
// encoder writes the same packed file as the library.
DataSet make_set(const ScratchDir &dir, const std::string &name, Bytes data) {
    DataSet s;
    s.name = name;
    s.data = std::move(data);
    s.plain_path = dir.path(name + ".bin");
    s.packed_path = dir.path(name + ".kvt");
    s.zlib_path = dir.path(name + ".z");
    s.lz4_path = dir.path(name + ".lz4");
    s.out_path = dir.path(name + ".out");
    write_file(s.plain_path, s.data);
    if (!pack_file(s.packed_path, s.data)) fail("cannot pack " + s.packed_path);
    if (unpack_file(s.packed_path) != s.data) fail("packed round trip differs for " + name);
    if (!pack_file_previous(s.out_path, s.data)) fail("cannot pack " + s.out_path);
    if (read_file(s.out_path) != read_file(s.packed_path)) fail("the encoders' files differ for " + name);
    Bytes previous_data(s.data.size() + 1);
    if (unpack_file_previous(s.packed_path, previous_data.data(), previous_data.size()) != s.data.size() ||
        !std::equal(s.data.begin(), s.data.end(), previous_data.begin()))
        fail("the previous decoder reads " + name + " otherwise");

    uLongf zlen = compressBound(s.data.size());
    Bytes z(zlen);
    if (compress2(z.data(), &zlen, s.data.data(), s.data.size(), kZlibLevel) != Z_OK) fail("compress2");
    z.resize(zlen);
    write_file(s.zlib_path, z);

    const int size = static_cast<int>(s.data.size());
    Bytes l(static_cast<size_t>(LZ4_compressBound(size)));
    const int llen =
        LZ4_compress_HC(reinterpret_cast<const char *>(s.data.data()), reinterpret_cast<char *>(l.data()),
                        size, static_cast<int>(l.size()), kLz4Level);
    if (llen <= 0) fail("LZ4_compress_HC");
    l.resize(static_cast<size_t>(llen));
    Bytes back(s.data.size());
    if (LZ4_decompress_safe(reinterpret_cast<const char *>(l.data()), reinterpret_cast<char *>(back.data()),
                            llen, size) != size ||
        back != s.data)
        fail("LZ4 round trip differs for " + name);
    write_file(s.lz4_path, l);

    s.packed_size = file_size(s.packed_path);
    s.zlib_size = file_size(s.zlib_path);
    s.lz4_size = file_size(s.lz4_path);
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

// Plain writing in blocks, against fwrite of the same blocks to a file of the same name.
void plain_pack_fwrite(benchmark::State &st, const DataSet *s, int block) {
    for (auto _ : st) {
        PackStream *f = pack_fopen(s->out_path.c_str(), "w");
        for (size_t at = 0; at < s->data.size(); at += static_cast<size_t>(block)) {
            int n = static_cast<int>(std::min(s->data.size() - at, static_cast<size_t>(block)));
            pack_fwrite(s->data.data() + at, n, f);
        }
        if (pack_fclose(f) != 0) st.SkipWithError("write failed");
    }
    set_bytes(st, s->data.size());
}

void plain_fwrite(benchmark::State &st, const DataSet *s, int block) {
    for (auto _ : st) {
        FILE *f = std::fopen(s->out_path.c_str(), "wb");
        for (size_t at = 0; at < s->data.size(); at += static_cast<size_t>(block))
            std::fwrite(s->data.data() + at, 1, std::min(s->data.size() - at, static_cast<size_t>(block)), f);
        if (std::fclose(f) != 0) st.SkipWithError("write failed");
    }
    set_bytes(st, s->data.size());
}

// ---------------------------------------------------------------------------------------------------
// Nested chunks: the data written in 64 KiB pieces into `levels` stored chunks one inside the other, in
// a plain file. Each close copies its chunk into the enclosing one, so the cost grows with the depth;
// the difference between depths, divided by the levels between them, is the cost of one level.
// ---------------------------------------------------------------------------------------------------

void chunks_nested(benchmark::State &st, const DataSet *s, int levels) {
    constexpr size_t kPiece = 65536;
    for (auto _ : st) {
        PackStream *f = pack_fopen(s->out_path.c_str(), "w");
        for (int i = 0; i < levels; ++i) f = pack_fopen_chunk(f, 0);
        for (size_t at = 0; at < s->data.size(); at += kPiece)
            pack_fwrite(s->data.data() + at, static_cast<int>(std::min(s->data.size() - at, kPiece)), f);
        for (int i = 0; i < levels; ++i) f = pack_fclose_chunk(f);
        if (pack_fclose(f) != 0) st.SkipWithError("write failed");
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

// The same file by the previous decoder, as a "rp" stream would drive it.
void unpack_previous(benchmark::State &st, const DataSet *s) {
    Bytes out(s->data.size());
    for (auto _ : st) {
        size_t n = unpack_file_previous(s->packed_path, out.data(), out.size());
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

// LZ4's peer: the block read whole with fread, then LZ4_decompress_safe into the output buffer.
void unpack_lz4(benchmark::State &st, const DataSet *s) {
    Bytes in(static_cast<size_t>(s->lz4_size));
    Bytes out(s->data.size());
    for (auto _ : st) {
        FILE *f = std::fopen(s->lz4_path.c_str(), "rb");
        size_t in_len = std::fread(in.data(), 1, in.size(), f);
        std::fclose(f);
        int got = LZ4_decompress_safe(reinterpret_cast<const char *>(in.data()),
                                      reinterpret_cast<char *>(out.data()), static_cast<int>(in_len),
                                      static_cast<int>(out.size()));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        if (got != static_cast<int>(s->data.size())) st.SkipWithError("LZ4 decoding failed");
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

// The same file by the previous encoder, through a plain stream as a "wp" stream would drive it.
void pack_previous(benchmark::State &st, const DataSet *s) {
    for (auto _ : st)
        if (!pack_file_previous(s->out_path, s->data)) st.SkipWithError("previous encoder failed");
    set_bytes(st, s->data.size());
}

void pack_lz4hc(benchmark::State &st, const DataSet *s) {
    Bytes out(static_cast<size_t>(LZ4_compressBound(static_cast<int>(s->data.size()))));
    for (auto _ : st) {
        int len = LZ4_compress_HC(reinterpret_cast<const char *>(s->data.data()),
                                  reinterpret_cast<char *>(out.data()), static_cast<int>(s->data.size()),
                                  static_cast<int>(out.size()), kLz4Level);
        FILE *f = std::fopen(s->out_path.c_str(), "wb");
        size_t put = std::fwrite(out.data(), 1, static_cast<size_t>(len), f);
        std::fclose(f);
        if (len <= 0 || put != static_cast<size_t>(len)) st.SkipWithError("LZ4HC failed");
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
    reporter.print_ratio("pack_fwrite 65536 / fwrite 65536", "plain/pack_fwrite/65536", "plain/fwrite/65536",
                         1e6, "MB/s");
    reporter.print_ratio("16 nested chunks / 1 chunk", "chunks/nested/16", "chunks/nested/1", 1e6, "MB/s");
    reporter.print_ratio("1 chunk / plain pack_fwrite 65536", "chunks/nested/1", "plain/pack_fwrite/65536",
                         1e6, "MB/s");
    for (const DataSet &s : sets) {
        reporter.print_ratio("packed read / inflate (" + s.name + ")", "unpack/" + s.name + "/pack_fread",
                             "unpack/" + s.name + "/inflate", 1e6, "MB/s");
        reporter.print_ratio("packed read / LZ4 decode (" + s.name + ")", "unpack/" + s.name + "/pack_fread",
                             "unpack/" + s.name + "/lz4", 1e6, "MB/s");
        reporter.print_ratio("packed read / previous decoder (" + s.name + ")",
                             "unpack/" + s.name + "/pack_fread", "unpack/" + s.name + "/previous", 1e6,
                             "MB/s");
    }
    for (const DataSet &s : sets) {
        const std::string pack = "pack/" + s.name + "/";
        reporter.print_ratio("packed write / previous encoder (" + s.name + ")", pack + "pack_fwrite",
                             pack + "previous", 1e6, "MB/s");
        reporter.print_ratio("packed write / deflate6 (" + s.name + ")", pack + "pack_fwrite",
                             pack + "deflate6", 1e6, "MB/s");
        reporter.print_ratio("  previous encoder / deflate6 (" + s.name + ")", pack + "previous",
                             pack + "deflate6", 1e6, "MB/s");
        reporter.print_ratio("packed write / LZ4HC (" + s.name + ")", pack + "pack_fwrite", pack + "lz4hc",
                             1e6, "MB/s");
    }

    std::printf("\nCompressed size / original (smaller is better)\n");
    for (const DataSet &s : sets) {
        double size = static_cast<double>(s.data.size());
        std::printf("  %-10s %5.2f MiB: packed %.3f, zlib-6 %.3f, LZ4HC %.3f; packed / zlib-6 %.2f\n",
                    s.name.c_str(), size / kMiB, s.packed_size / size, s.zlib_size / size, s.lz4_size / size,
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
    for (NamedData &d : benchmark_corpus()) sets.push_back(make_set(dir, d.name, std::move(d.data)));
    // Plain reading and writing use the generated mixed set, as before the real corpus came.
    const DataSet *mixed =
        &*std::find_if(sets.begin(), sets.end(), [](const DataSet &s) { return s.name == "gen-mixed"; });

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
    benchmark::RegisterBenchmark("plain/pack_fwrite/65536", plain_pack_fwrite, mixed, 65536)->Unit(ms);
    benchmark::RegisterBenchmark("plain/fwrite/65536", plain_fwrite, mixed, 65536)->Unit(ms);
    for (int levels : {1, 16})
        benchmark::RegisterBenchmark(("chunks/nested/" + std::to_string(levels)).c_str(), chunks_nested,
                                     mixed, levels)
            ->Unit(ms);
    for (const DataSet &s : sets) {
        benchmark::RegisterBenchmark(("unpack/" + s.name + "/pack_fread").c_str(), unpack_pack_fread, &s)
            ->Unit(ms);
        benchmark::RegisterBenchmark(("unpack/" + s.name + "/previous").c_str(), unpack_previous, &s)
            ->Unit(ms);
        benchmark::RegisterBenchmark(("unpack/" + s.name + "/inflate").c_str(), unpack_inflate, &s)->Unit(ms);
        benchmark::RegisterBenchmark(("unpack/" + s.name + "/lz4").c_str(), unpack_lz4, &s)->Unit(ms);
    }
    for (const DataSet &s : sets) {
        benchmark::RegisterBenchmark(("pack/" + s.name + "/pack_fwrite").c_str(), pack_pack_fwrite, &s)
            ->Unit(ms);
        benchmark::RegisterBenchmark(("pack/" + s.name + "/previous").c_str(), pack_previous, &s)->Unit(ms);
        benchmark::RegisterBenchmark(("pack/" + s.name + "/deflate6").c_str(), pack_deflate6, &s)->Unit(ms);
        benchmark::RegisterBenchmark(("pack/" + s.name + "/lz4hc").c_str(), pack_lz4hc, &s)->Unit(ms);
    }

    RatioReporter reporter(options, "bytes_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_summary(reporter, sets);
    benchmark::Shutdown();
    return 0;
}
