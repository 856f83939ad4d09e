// info: what each file is, its sizes, and for PCX files the header fields a user checks; as lines of
// text or, with --json, one JSON array. Packed data is read through to its end for its true size.
#include "cli.h"

#include <algorithm>
#include <cstdio>

namespace cli {
namespace {

// Describes each named file in turn: examine fills a Report, print_text or print_json writes it,
// and an error left in it then sets the exit status. The first four bytes choose the path: streams
// go through measure for their length and chunk count, PCX data through the decoder for its
// colours. A count of -1 means not known, and the printers leave such a field out. An empty kind
// means that examine gave up before it settled what the file is, so a new early return must leave
// kind and error consistent with that.
struct Report {
    std::string path;
    std::string kind; // "packed", "stored", "pcx", "plain" (a chunk sequence), "unknown"
    int64_t size = 0;
    int64_t unpacked = -1; // packed and stored files
    int64_t chunks = -1;   // when the data is a chunk sequence
    bool is_pcx = false;
    PcxInfo pcx;
    int64_t colours = -1; // PCX: the colours its pixels use, when it decodes
    bool is_recording = false;
    Recording recording;
    std::string error;
};

// Reads the stream to its end, counting its bytes and checking whether they are a chunk sequence.
// Closes it; false on a read error.
bool measure(PackStream *f, Report &report) {
    // Static, so the block does not take stack space; calls share it, so measure must not run in
    // two threads at once.
    static uint8_t block[kBlockSize];
    ChunkTiling tiling;
    int64_t total = 0;
    int n;
    while ((n = pack_fread(block, kBlockSize, f)) > 0) {
        tiling.feed(block, static_cast<size_t>(n));
        total += n;
    }
    // Asked while the stream is still open. The result is true because the error is already set
    // here; false would make the callers replace it with "read error". The unpacked size stays -1,
    // since total covers only part of the data.
    if (stopped_at_stream_limit(f, total)) {
        pack_fclose(f);
        report.error = kPastStreamLimit;
        return true;
    }
    // The loop ends the same way at the end of the data and on a failure; only the result of
    // closing tells them apart, so the totals are stored after it.
    if (close_stream(f) != 0) return false;
    report.unpacked = total;
    if (tiling.complete()) report.chunks = tiling.chunks();
    return true;
}

// The distinct indices of an indexed picture, or the distinct colours (with alpha) of another.
int64_t colours_used(const Picture &picture) {
    if (picture.indexed) {
        // An index is one byte, so 256 flags cover every value and no bounds check is needed.
        std::vector<bool> seen(256);
        for (uint8_t index : picture.pixels) seen[index] = true;
        return std::count(seen.begin(), seen.end(), true);
    }
    std::vector<uint32_t> colours;
    // Four bytes make one colour. With 8 bytes the loop takes offsets 0 and 4 (4 + 3 = 7 < 8); a
    // tail shorter than four bytes would be skipped.
    for (size_t at = 0; at + 3 < picture.pixels.size(); at += 4)
        colours.push_back(big_endian(picture.pixels.data() + at));
    // std::unique drops only equal neighbours, so the colours must be sorted first: 5, 3, 5
    // becomes 3, 5, 5 and counts as 2.
    std::sort(colours.begin(), colours.end());
    return std::unique(colours.begin(), colours.end()) - colours.begin();
}

Report examine(const std::string &argument) {
    Report report;
    InputFile file = inspect_input(argument);
    report.path = file.name;
    const std::string &path = file.path;
    // The comma sets the error and then returns the report, with kind still empty.
    if (!file.problem.empty()) return report.error = file.problem, report;
    report.size = file.size;
    Kind kind = kind_of(read_head(path, 4));
    // A recording has the stored magic too, so it must be tested for before the general stored
    // case, which would otherwise claim it.
    if (kind == Kind::stored && is_recording(path)) {
        report.kind = "recording";
        report.is_recording = true;
        // Set before the call because read_recording is handed this same record.
        report.recording.file_size = file.size;
        if (!read_recording(path, report.recording, {})) report.error = report.recording.problem;
        return report;
    }
    if (kind == Kind::packed || kind == Kind::stored) {
        report.kind = kind == Kind::packed ? "packed" : "stored";
        report.error = packed_problem(file);
        // Opened only when packed_problem found nothing; the test below repeats that condition so
        // that a null stream does not overwrite the more exact message.
        PackStream *f = report.error.empty() ? pack_fopen(path.c_str(), "rp") : nullptr;
        if (report.error.empty() && (f == nullptr || !measure(f, report))) report.error = "read error";
        return report;
    }
    if (kind == Kind::pcx) {
        Bytes bytes;
        if (!read_whole(file, bytes)) return report.error = "read error", report;
        report.kind = "pcx";
        report.is_pcx = true;
        report.pcx = inspect_pcx(bytes);
        std::string problem = pcx_problem(report.pcx);
        // A PCX of a kind the converters do not read is still described; a damaged one is an error.
        if (!problem.empty()) report.error = problem;
        // Decoding serves only to count colours. If it fails, its message stays in the local
        // string and colours stays -1, so the header is still reported without a count.
        Picture picture;
        if (problem.empty() && decode_pcx(bytes, report.pcx, picture, problem))
            report.colours = colours_used(picture);
        return report;
    }
    // Any other file is read as plain data, to learn whether it is a chunk sequence from start to
    // end.
    PackStream *f = pack_fopen(path.c_str(), "r");
    if (f == nullptr || !measure(f, report)) return report.error = "read error", report;
    // measure has set this to the plain length, which size already gives; without the reset the
    // JSON would show an unpacked size and a ratio for a file that is not packed.
    report.unpacked = -1;
    report.kind = report.chunks >= 0 ? "plain" : "unknown";
    return report;
}

void print_text(const Report &r) {
    // Nothing is known about such a file; run_info reports its error after this returns.
    if (r.kind.empty()) return;
    std::string line = r.path + ": ";
    if (r.is_recording) {
        // A recording that could not be read gets no line here, only the error message.
        if (r.error.empty()) std::printf("%s%s\n", line.c_str(), describe_recording(r.recording).c_str());
        return;
    }
    if (r.kind == "packed" || r.kind == "stored") {
        line +=
            r.kind + (r.kind == "packed" ? " (kvt!)" : " (kvt.)") + ", " + std::to_string(r.size) + " bytes";
        // Zero is a valid unpacked size and is printed, but without a percentage, as there is
        // nothing to divide by.
        if (r.unpacked >= 0)
            line += ", unpacked " + std::to_string(r.unpacked) + " bytes" +
                    (r.unpacked > 0 ? " (" + percent(r.size, r.unpacked) + " of the original)" : "");
    } else if (r.is_pcx) {
        const PcxInfo &p = r.pcx;
        line += "PCX";
        // The header fields are printed only when the whole header was there; a shorter file still
        // gets its kind and size.
        if (p.header_complete)
            line += " version " + std::to_string(p.version) + ", " + std::to_string(p.width) + " x " +
                    std::to_string(p.height) + ", " + std::to_string(p.bits_per_pixel) +
                    (p.bits_per_pixel == 1 ? " bit per pixel, " : " bits per pixel, ") +
                    std::to_string(p.planes) + (p.planes == 1 ? " plane, " : " planes, ") +
                    std::to_string(p.bytes_per_line) + " bytes per line, end palette " +
                    (p.end_palette ? "yes" : "no");
        line += ", " + std::to_string(r.size) + " bytes";
        if (r.colours >= 0)
            line += ", " + std::to_string(r.colours) + (r.colours == 1 ? " colour" : " colours");
        if (p.header_complete)
            line += library_loads(p)
                        ? ", load_pcx loads it"
                        : ", load_pcx does not load it (winbriv png2pcx turns it into a file it loads)";
    } else {
        line += r.kind + ", " + std::to_string(r.size) + " bytes";
    }
    // Shared by all kinds that reach this point, so packed data that holds chunks shows the count
    // as well.
    if (r.chunks >= 0) line += ", " + std::to_string(r.chunks) + (r.chunks == 1 ? " chunk" : " chunks");
    std::printf("%s\n", line.c_str());
}

std::string json_string(const std::string &text) {
    std::string out = "\"";
    // The byte must be unsigned: as a signed char, 0xC3 would be negative, pass the test for
    // control characters and be escaped wrongly. Bytes from 0x80 up go out unchanged.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// One object a line, so that a message about the file follows its line on a terminal.
void print_json(const Report &r, bool last) {
    std::string o = "  {\"file\": " + json_string(r.path);
    // Each later field brings its own leading comma, which works because "file" is always written
    // first.
    auto number = [&o](const char *key, int64_t value) {
        o += std::string(", \"") + key + "\": " + std::to_string(value);
    };
    if (!r.kind.empty()) {
        o += ", \"kind\": " + json_string(r.kind);
        number("size", r.size);
    }
    if (r.unpacked >= 0) {
        number("unpacked", r.unpacked);
        // An empty original has no ratio. Otherwise 50 bytes that unpack to 200 give 0.2500.
        if (r.unpacked > 0) {
            char ratio[32];
            std::snprintf(ratio, sizeof ratio, "%.4f",
                          static_cast<double>(r.size) / static_cast<double>(r.unpacked));
            o += std::string(", \"ratio\": ") + ratio;
        }
    }
    if (r.chunks >= 0) number("chunks", r.chunks);
    if (r.is_pcx && r.pcx.header_complete) {
        number("version", r.pcx.version);
        number("width", r.pcx.width);
        number("height", r.pcx.height);
        number("bits_per_pixel", r.pcx.bits_per_pixel);
        number("planes", r.pcx.planes);
        number("bytes_per_line", r.pcx.bytes_per_line);
        o += std::string(", \"end_palette\": ") + (r.pcx.end_palette ? "true" : "false");
        if (r.colours >= 0) number("colours", r.colours);
        o += std::string(", \"load_pcx\": ") + (library_loads(r.pcx) ? "true" : "false");
    }
    if (r.is_recording && r.error.empty()) {
        const Recording &rec = r.recording;
        number("version", rec.header.version);
        o += ", \"build\": " + json_string(rec.header.build);
        number("width", rec.header.width);
        number("height", rec.header.height);
        number("frames", rec.frames);
        number("polls", rec.polls);
        char seconds[32];
        // Counts 60 frames to the second, so 90 frames give 1.500.
        std::snprintf(seconds, sizeof seconds, "%.3f", static_cast<double>(rec.frames) / 60.0);
        o += std::string(", \"seconds\": ") + seconds + ", \"keys\": [";
        bool first = true;
        for (int k = 0; k < 256; ++k) {
            // The first flag, not k, decides on the comma, since the first key used can have any
            // number.
            if (!rec.keys_used[k]) continue;
            o += (first ? "" : ", ") + json_string(key_name(k));
            first = false;
        }
        o += "]";
        if (rec.cut_at >= 0) number("cut_at", rec.cut_at);
    }
    if (!r.error.empty()) o += ", \"error\": " + json_string(r.error);
    // JSON allows no comma after the last element of an array.
    std::printf("%s}%s\n", o.c_str(), last ? "" : ",");
}

} // namespace

int run_info(int argc, char **argv) {
    Options options;
    int rc = parse_options("info", argc, argv, "j", options);
    if (rc != kContinue) return rc;
    if (options.files.empty()) return usage_error("info", "no file given");
    int status = kExitOk;
    if (options.json) std::printf("[\n");
    for (size_t i = 0; i < options.files.size(); ++i) {
        Report report = examine(options.files[i]);
        if (options.json)
            print_json(report, i + 1 == options.files.size());
        else
            print_text(report);
        // Standard output is buffered, so the line is flushed before the message is given. A later
        // good file does not reset status, and the loop goes on, so the JSON array is always
        // closed.
        if (!report.error.empty()) {
            std::fflush(stdout);
            status = fail(report.path, report.error);
        }
    }
    if (options.json) std::printf("]\n");
    return status;
}

} // namespace cli
