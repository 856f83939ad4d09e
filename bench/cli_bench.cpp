// The winbriv command beside gzip, as a user runs both from the shell, on the benchmark data sets:
//   <set>/unpack/...  winbriv unpack -o OUT FILE.kvt   against  gzip -dc FILE.gz > OUT, and gzip -dkf
//                     --synchronous (gzip writing its own output and flushing it to disk, as winbriv does)
//   <set>/cat/...     winbriv cat FILE.kvt > /dev/null against  gzip -dc FILE.gz > /dev/null
//   <set>/pack/...    winbriv pack -o OUT.kvt FILE     against  gzip -6 -c FILE > OUT.gz, and gzip -6kf
//                     --synchronous
// Every iteration starts one process; the files are in the page cache. Then a summary of the ratios
// (ours / gzip, above 1x ours is faster), of the compressed sizes, and of each command's peak memory on
// a small and a large file.
#include "bench_files.h"
#include "bytes.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char **environ;

namespace {

constexpr size_t kMiB = 1024 * 1024;
const char *const kWinbriv = WINBRIV_COMMAND;
const char *const kGzip = GZIP_COMMAND;
const char *const kPeakRss = PEAK_RSS_COMMAND;

// One data set and its files: plain, packed by winbriv pack, and gzip -6; and a copy of the plain and
// gzip files under another name, for the gzip runs that write their output beside their input.
struct DataSet {
    std::string name;
    size_t size = 0;
    std::string plain_path, packed_path, gzip_path, out_path, sync_plain_path, sync_gzip_path;
    int64_t packed_size = 0, gzip_size = 0;
};

[[noreturn]] void fail(const std::string &what) {
    std::fprintf(stderr, "winbriv_cli_bench: %s\n", what.c_str());
    std::exit(1);
}

// Runs a program with standard output to `out` (a file it creates, or /dev/null); true when it ends
// with status 0.
bool run(const std::vector<std::string> &args, const std::string &out) {
    std::vector<char *> argv;
    for (const std::string &arg : args) argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return rc == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

DataSet make_set(const ScratchDir &dir, const std::string &name, const Bytes &data) {
    DataSet s;
    s.name = name;
    s.size = data.size();
    s.plain_path = dir.path(name + ".bin");
    s.packed_path = dir.path(name + ".bin.kvt");
    s.gzip_path = dir.path(name + ".bin.gz");
    s.out_path = dir.path(name + ".out");
    s.sync_plain_path = dir.path(name + "-sync.bin");
    s.sync_gzip_path = s.sync_plain_path + ".gz";
    write_file(s.plain_path, data);
    write_file(s.sync_plain_path, data);
    if (!run({kWinbriv, "pack", "-q", "-o", s.packed_path, s.plain_path}, "/dev/null"))
        fail("winbriv pack failed on " + s.plain_path);
    if (!run({kGzip, "-6", "-c", s.plain_path}, s.gzip_path)) fail("gzip failed on " + s.plain_path);
    // Both give the data back.
    if (!run({kWinbriv, "cat", s.packed_path}, s.out_path) || read_file(s.out_path) != data)
        fail("winbriv cat does not give " + name + " back");
    if (!run({kGzip, "-dc", s.gzip_path}, s.out_path) || read_file(s.out_path) != data)
        fail("gzip -dc does not give " + name + " back");
    write_file(s.sync_gzip_path, read_file(s.gzip_path));
    s.packed_size = file_size(s.packed_path);
    s.gzip_size = file_size(s.gzip_path);
    return s;
}

// One benchmark: the command run once an iteration; its rate counts the set's uncompressed bytes.
void command(benchmark::State &st, const DataSet *s, std::vector<std::string> args, std::string out) {
    for (auto _ : st)
        if (!run(args, out)) st.SkipWithError("the command failed");
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(s->size));
}

// What a user would run instead of each winbriv command, with its name in the summary.
struct Comparison {
    const char *what;  // unpack, cat or pack
    const char *peer;  // the peer benchmark's last name part
    const char *label; // the summary line
};
const Comparison kComparisons[] = {
    {"unpack", "gzip", "winbriv unpack / gzip -dc, to a file"},
    {"unpack", "gzip-sync", "winbriv unpack / gzip -dkf --synchronous"},
    {"cat", "gzip", "winbriv cat / gzip -dc, to /dev/null"},
    {"pack", "gzip", "winbriv pack / gzip -6 -c, to a file"},
    {"pack", "gzip-sync", "winbriv pack / gzip -6kf --synchronous"},
};

// Every command run on a set: winbriv's and the peers', each named what/who.
struct Command {
    std::string what, who;
    std::vector<std::string> args;
    std::string out; // standard output goes here
};
std::vector<Command> commands_of(const DataSet &s) {
    return {
        {"unpack", "winbriv", {kWinbriv, "unpack", "-q", "-f", "-o", s.out_path, s.packed_path}, "/dev/null"},
        {"unpack", "gzip", {kGzip, "-dc", s.gzip_path}, s.out_path},
        {"unpack", "gzip-sync", {kGzip, "-dkf", "--synchronous", s.sync_gzip_path}, "/dev/null"},
        {"cat", "winbriv", {kWinbriv, "cat", s.packed_path}, "/dev/null"},
        {"cat", "gzip", {kGzip, "-dc", s.gzip_path}, "/dev/null"},
        {"pack", "winbriv", {kWinbriv, "pack", "-q", "-f", "-o", s.out_path, s.plain_path}, "/dev/null"},
        {"pack", "gzip", {kGzip, "-6", "-c", s.plain_path}, s.out_path},
        {"pack", "gzip-sync", {kGzip, "-6kf", "--synchronous", s.sync_plain_path}, "/dev/null"},
    };
}

void register_set(const DataSet &s) {
    for (Command &c : commands_of(s))
        benchmark::RegisterBenchmark((s.name + "/" + c.what + "/" + c.who).c_str(), command, &s,
                                     std::move(c.args), c.out)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
}

void print_summary(const RatioReporter &reporter, const std::vector<DataSet> &sets) {
    std::printf(
        "\nSpeed, winbriv / gzip, in MB/s (10^6 bytes of uncompressed data); above 1x winbriv is faster\n");
    for (const DataSet &s : sets)
        for (const Comparison &c : kComparisons) {
            const std::string p = s.name + "/" + c.what + "/";
            reporter.print_ratio(std::string(c.label) + " (" + s.name + ")", p + "winbriv", p + c.peer, 1e6,
                                 "MB/s");
        }
    std::printf("\nCompressed size / original (smaller is better)\n");
    for (const DataSet &s : sets) {
        double size = static_cast<double>(s.size);
        std::printf("  %-10s %5.2f MiB: winbriv pack %.3f, gzip -6 %.3f; winbriv / gzip %.2f\n",
                    s.name.c_str(), size / kMiB, static_cast<double>(s.packed_size) / size,
                    static_cast<double>(s.gzip_size) / size,
                    static_cast<double>(s.packed_size) / static_cast<double>(s.gzip_size));
    }
}

// Peak memory of each command on a set and on one eight times as large: a streaming command takes
// the same on both.
// The peak resident size of a command in KiB, measured by winbriv_peak_rss; -1 when it failed.
long peak_kib(const ScratchDir &dir, const Command &c) {
    const std::string result = dir.path("peak");
    std::vector<std::string> args = {kPeakRss, result, c.out};
    args.insert(args.end(), c.args.begin(), c.args.end());
    if (!run(args, "/dev/null")) return -1;
    const Bytes text = read_file(result);
    return std::stol(std::string(text.begin(), text.end()));
}

void print_memory(const ScratchDir &dir, const DataSet &small) {
    Bytes data = read_file(small.plain_path), large;
    for (int i = 0; i < 8; ++i) large.insert(large.end(), data.begin(), data.end());
    const DataSet big = make_set(dir, small.name + "-x8", large);
    std::printf("\nPeak resident size in MiB, on %s (%.0f MiB) and on it eight times (%.0f MiB)\n",
                small.name.c_str(), static_cast<double>(small.size) / kMiB,
                static_cast<double>(big.size) / kMiB);
    const std::vector<Command> on_small = commands_of(small), on_big = commands_of(big);
    for (size_t i = 0; i < on_small.size(); ++i) {
        const long peak_small = peak_kib(dir, on_small[i]), peak_big = peak_kib(dir, on_big[i]);
        if (peak_small < 0 || peak_big < 0) fail(on_small[i].who + " " + on_small[i].what + " failed");
        std::printf("  %-7s %-10s %7.1f %7.1f\n", on_small[i].what.c_str(), on_small[i].who.c_str(),
                    static_cast<double>(peak_small) / 1024, static_cast<double>(peak_big) / 1024);
    }
}

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    ScratchDir dir;
    std::vector<DataSet> sets;
    for (const NamedData &d : benchmark_corpus()) sets.push_back(make_set(dir, d.name, d.data));
    for (const DataSet &s : sets) register_set(s);

    RatioReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                 : benchmark::ConsoleReporter::OO_Tabular,
                           "bytes_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_summary(reporter, sets);
    print_memory(
        dir, *std::find_if(sets.begin(), sets.end(), [](const DataSet &s) { return s.name == "gen-mixed"; }));
    benchmark::Shutdown();
    return 0;
}
