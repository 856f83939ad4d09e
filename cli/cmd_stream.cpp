// pack, unpack and cat: whole files through the library's streams, a block at a time, so memory does
// not grow with the file. Outputs appear only complete, and a packed output is read back before.
#include "cli.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace cli {
namespace {

// Moves whole files between plain and packed form through fixed blocks. for_each_input settles the
// output name and calls pack_one or unpack_one, which write to the temporary name of an OutputFile
// and call commit only after every check has passed. pack_one fills that file with pack_into, may
// fill it again in stored form, and compares it with the input through same_data. unpack_one and
// run_cat share copy_to_fd, which takes over the input stream and closes it whatever happens.
constexpr const char *kPackedSuffix = ".kvt";

// The text must be longer than the suffix, so a file named just ".kvt" does not match and cannot
// lead to an empty output name.
bool ends_with(const std::string &text, const std::string &suffix) {
    return text.size() > suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Copies the data of `in` to the file descriptor; the message names `out` for a failed write.
// Closes `in`.
bool copy_to_fd(PackStream *in, const InputFile &file, int fd, const std::string &out, bool quiet) {
    Progress progress(file.name, -1, quiet);
    static uint8_t block[kBlockSize];
    int64_t done = 0;
    int n;
    while ((n = pack_fread(block, kBlockSize, in)) > 0) {
        if (!write_all(fd, block, static_cast<size_t>(n))) {
            // Saved first, because closing the stream may change errno.
            int error = errno;
            pack_fclose(in);
            return fail(out, "cannot write: " + errno_text(error)), false;
        }
        done += n;
        progress.update(done);
    }
    // Has to come before close_stream, as it needs the open stream; data cut off at the limit is a
    // failure even when closing reports none.
    if (stopped_at_stream_limit(in, done)) {
        pack_fclose(in);
        return fail(file.name, kPastStreamLimit), false;
    }
    int error = close_stream(in);
    if (error != 0) return fail(file.name, "read error: " + errno_text(error)), false;
    return true;
}

// Whether the packed file `packed` gives back exactly the bytes of the plain file `plain`.
bool same_data(const std::string &packed, const std::string &plain) {
    PackStream *a = pack_fopen(packed.c_str(), "rp");
    PackStream *b = pack_fopen(plain.c_str(), "r");
    static uint8_t block_a[kBlockSize], block_b[kBlockSize];
    // If either file did not open, the loop is skipped and the other one is still closed below.
    bool same = a != nullptr && b != nullptr;
    while (same) {
        int n = pack_fread(block_a, kBlockSize, a);
        int m = pack_fread(block_b, kBlockSize, b);
        // The counts are compared first, so memcmp runs only on equal lengths. A negative count is
        // turned into 0 before the cast, which would otherwise make it a huge size.
        same = n == m && std::memcmp(block_a, block_b, static_cast<size_t>(n > 0 ? n : 0)) == 0;
        // Stands after the comparison so that a file that ends early is noticed: 0 against 100
        // bytes has already made same false.
        if (n <= 0) break;
    }
    // Closing also shows read errors, so two streams that failed at the same point do not pass as
    // equal.
    if (a != nullptr && close_stream(a) != 0) same = false;
    if (b != nullptr && close_stream(b) != 0) same = false;
    return same;
}

// Writes the data of `file` into `temp` through a stream of `mode` ("wp" packed, "w!" stored); false
// after a message, which names `out` for a failed write.
bool pack_into(const InputFile &file, const std::string &temp, const std::string &out, const char *mode,
               bool quiet) {
    Progress progress(file.name, file.size, quiet);
    PackStream *in = pack_fopen(file.path.c_str(), "r");
    if (in == nullptr) return fail(file.name, errno_text(errno)), false;
    PackStream *packed = pack_fopen(temp.c_str(), mode);
    if (packed == nullptr) {
        int error = errno;
        pack_fclose(in);
        return fail(out, "cannot write: " + write_failure(temp, error)), false;
    }
    static uint8_t block[kBlockSize];
    int64_t done = 0;
    int n;
    bool written = true;
    while (written && (n = pack_fread(block, kBlockSize, in)) > 0) {
        // A short write ends the loop; the flag keeps that failure for the check below, even if
        // closing then reports no error.
        written = pack_fwrite(block, n, packed) == n;
        done += n;
        progress.update(done);
    }
    // Both streams are closed before either result is tested, so no return below leaves one open.
    // A read error is reported first.
    int read_error = close_stream(in);
    int write_error = close_stream(packed);
    if (read_error != 0) return fail(file.name, "read error: " + errno_text(read_error)), false;
    if (!written || write_error != 0)
        return fail(out, "cannot write: " + write_failure(temp, write_error)), false;
    // Compares with the size found at inspection, so a file that grew or shrank since then is
    // refused.
    if (done != file.size) return fail(file.name, "changed while it was read"), false;
    return true;
}

int64_t size_of(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

int pack_one(const InputFile &file, const std::string &out, const Options &options) {
    if (!file.problem.empty()) return fail(file.name, file.problem);
    Kind kind = kind_of(read_head(file.path, 4));
    // Packing such a file again would only wrap it once more. The same -f also goes to
    // output.create.
    if ((kind == Kind::packed || kind == Kind::stored) && !options.force)
        return fail(file.name, std::string("is already packed (") + magic_name(kind) +
                                   "); use 'winbriv unpack', or -f to pack it again");
    OutputFile output;
    if (!output.create(out, options.force, &file)) return kExitBadInput;
    const std::string &temp = output.temp_name();
    if (!pack_into(file, temp, output.name(), options.stored ? "w!" : "wp", options.quiet))
        return kExitBadInput;
    // Data that does not compress (noise, data packed already) grows by an eighth: the stored form,
    // its magic and the data, is then the smaller file.
    const int64_t packed_size = size_of(temp), stored_size = file.size + 4;
    // With 800 bytes that grow by an eighth, packed is 900 and stored 804, so the stored form
    // wins; on a tie the packed file stays. If size_of fails, its -1 is never larger and the
    // packed file is kept for the check below.
    if (!options.stored && !options.packed && packed_size > stored_size) {
        // Reads the input a second time and writes over the same temporary file.
        if (!pack_into(file, temp, output.name(), "w!", options.quiet)) return kExitBadInput;
        if (!options.quiet)
            std::fprintf(stderr,
                         "winbriv: %s: packing would make it larger (%lld bytes, stored %lld); written "
                         "stored (kvt.), -p packs it anyway\n",
                         file.name.c_str(), static_cast<long long>(packed_size),
                         static_cast<long long>(stored_size));
    }
    // Runs after the choice of form, so it checks the very file that commit will put in place.
    if (!same_data(temp, file.path))
        return fail(output.name(), "the packed file does not read back as the input; not written");
    return output.commit() ? kExitOk : kExitBadInput;
}

int unpack_one(const InputFile &file, const std::string &out, const Options &options) {
    PackStream *in = open_data(file);
    if (in == nullptr) return kExitBadInput;
    OutputFile output;
    if (!output.create(out, options.force, &file, false)) {
        pack_fclose(in);
        return kExitBadInput;
    }
    // There is no O_CREAT: the temporary file must already exist, so output.create has to come
    // first.
    int fd = open(output.temp_name().c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0) {
        pack_fclose(in);
        return fail(output.name(), "cannot write: " + errno_text(errno));
    }
    bool copied = copy_to_fd(in, file, fd, output.name(), options.quiet);
    // A delayed write error may show only on close, so its result counts. When the copy has
    // failed, the message was already given and a second one is held back.
    if (close(fd) != 0 && copied) return fail(output.name(), "cannot write: " + errno_text(errno));
    if (!copied) return kExitBadInput;
    return output.commit() ? kExitOk : kExitBadInput;
}

// Runs `one` for each file, with the output name -o gives or `default_output` makes; 1 if any failed.
template <typename One, typename Name>
int for_each_input(const char *command, const Options &options, One one, Name default_output) {
    if (options.files.empty()) return usage_error(command, "no file given");
    if (!options.output.empty() && options.files.size() > 1)
        return usage_error(command, "-o names one output: give one file");
    int status = kExitOk;
    for (const std::string &path : options.files) {
        std::string out = options.output;
        // A name that cannot be made ends the whole run at once; files earlier in the list have
        // been handled by then.
        if (out.empty() && !default_output(path, out)) return kExitUsage;
        // A failed file is remembered, and the remaining ones are still processed.
        if (one(inspect_input(path), out, options) != kExitOk) status = kExitBadInput;
    }
    return status;
}

} // namespace

int run_pack(int argc, char **argv) {
    Options options;
    int rc = parse_options("pack", argc, argv, "ofqsp", options);
    if (rc != kContinue) return rc;
    if (options.stored && options.packed) return usage_error("pack", "-s and -p exclude each other");
    return for_each_input("pack", options, pack_one, [](const std::string &path, std::string &out) {
        // "-" stays as it is, for standard input to standard output; "a.bin" becomes "a.bin.kvt".
        out = path == "-" ? path : path + kPackedSuffix;
        return true;
    });
}

int run_unpack(int argc, char **argv) {
    Options options;
    int rc = parse_options("unpack", argc, argv, "ofq", options);
    if (rc != kContinue) return rc;
    return for_each_input("unpack", options, unpack_one, [](const std::string &path, std::string &out) {
        if (path == "-") return out = path, true;
        if (!ends_with(path, kPackedSuffix))
            return usage_error("unpack",
                               path + " does not end in " + kPackedSuffix + ": name the output with -o"),
                   false;
        // Cannot come out empty, since ends_with asks for at least one character before the
        // suffix: "a.kvt" gives "a".
        out = path.substr(0, path.size() - std::strlen(kPackedSuffix));
        return true;
    });
}

int run_cat(int argc, char **argv) {
    Options options;
    int rc = parse_options("cat", argc, argv, "q", options);
    if (rc != kContinue) return rc;
    if (options.files.empty()) return usage_error("cat", "no file given");
    int status = kExitOk;
    for (const std::string &path : options.files) {
        InputFile file = inspect_input(path);
        PackStream *in = open_data(file);
        // copy_to_fd closes the stream, so nothing is left to close here. Blocks written before an
        // error have already gone out, and the next file follows them; the exit status alone
        // carries the failure to the end.
        if (in == nullptr || !copy_to_fd(in, file, STDOUT_FILENO, "standard output", true))
            status = kExitBadInput;
    }
    return status;
}

} // namespace cli
