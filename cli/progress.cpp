// Progress of long work on standard error: bytes done and the rate, drawn at the first block and then
// redrawn on one line at most five times a second, and only for a person watching a terminal.
#include "cli.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace cli {
namespace {

constexpr double kRedrawSeconds = 0.2;
constexpr double kMiB = 1024.0 * 1024.0;

double now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

} // namespace

Progress::Progress(const std::string &name, int64_t total, bool quiet)
    : name_(name), total_(total), shown_(!quiet && isatty(STDERR_FILENO) == 1) {
    if (shown_) start_ = last_ = now();
}

Progress::~Progress() {
    if (drawn_) std::fputs("\r\033[K", stderr);
}

void Progress::update(int64_t done) {
    if (!shown_) return;
    double t = now();
    if (drawn_ && t - last_ < kRedrawSeconds) return;
    last_ = t;
    drawn_ = true;
    double rate = t > start_ ? static_cast<double>(done) / kMiB / (t - start_) : 0.0;
    if (total_ > 0)
        std::fprintf(stderr, "\r\033[K%s: %.1f of %.1f MiB (%s), %.1f MiB/s", name_.c_str(),
                     static_cast<double>(done) / kMiB, static_cast<double>(total_) / kMiB,
                     percent(done, total_).c_str(), rate);
    else
        std::fprintf(stderr, "\r\033[K%s: %.1f MiB, %.1f MiB/s", name_.c_str(),
                     static_cast<double>(done) / kMiB, rate);
}

} // namespace cli
