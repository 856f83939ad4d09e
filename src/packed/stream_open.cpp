// Opening and closing streams: the mode string, the four ways to open a file (plain and packed,
// reading and writing), the magic numbers, and the close that takes a stack of streams down.
#include "packed.h"

#include "platform/crt.h"

#include <climits>

namespace {

struct Mode {
    int flags = 0;
    bool stored_magic = false; // "!": write "kvt." through the new stream after opening it
};

// Each character acts at once, so a later one can undo an earlier one.
Mode parse_mode(const char *mode) {
    Mode m;
    for (const char *c = mode; *c != '\0'; ++c) {
        switch (*c) {
        case 'r':
        case 'R': m.flags &= ~PS_WRITE; break;
        case 'w':
        case 'W': m.flags |= PS_WRITE; break;
        case 'p':
        case 'P': m.flags |= PS_PACKED; break;
        case '!':
            m.flags &= ~PS_PACKED;
            m.stored_magic = true;
            break;
        default: break;
        }
    }
    return m;
}

PackStream *fail_open(PackStream *stream, void *codec) {
    crt::free(codec);
    crt::free(stream);
    return nullptr;
}

PackStream *open_packed_write(PackStream *f, const char *name) {
    LzssPackState *codec = lzss_pack_state_create();
    if (codec == nullptr) return fail_open(f, nullptr);
    f->parent = pack_fopen(name, "w");
    if (f->parent == nullptr) return fail_open(f, codec);
    pack_mputl(kPackedMagic, f->parent);
    // Counts the magic number already handed to the parent, like a plain stream that wrote it itself.
    f->remaining = 4;
    f->codec = codec;
    return f;
}

PackStream *open_plain_write(PackStream *f, const char *name) {
    f->handle = crt::open(name, crt::kOpenWriteFlags, crt::kOpenPermission);
    if (f->handle < 0) return fail_open(f, nullptr);
    errno = 0;
    f->remaining = 0;
    return f;
}

PackStream *open_packed_read(PackStream *f, const char *name) {
    LzssUnpackState *codec = lzss_unpack_state_create();
    if (codec == nullptr) return fail_open(f, nullptr);
    PackStream *parent = pack_fopen(name, "r");
    if (parent == nullptr) return fail_open(f, codec);
    int magic = pack_mgetl(parent);
    if (magic == kPackedMagic) {
        f->parent = parent;
        f->codec = codec;
        f->remaining = INT_MAX; // the body carries no length: the stream ends with its parent
        return f;
    }
    if (magic == kStoredMagic) {
        // A stored file reads as the plain stream below, already past the magic number.
        fail_open(f, codec);
        return parent;
    }
    pack_fclose(parent);
    fail_open(f, codec);
    if (errno == 0) errno = EDOM;
    return nullptr;
}

PackStream *open_plain_read(PackStream *f, const char *name) {
    crt::FindData entry;
    crt::FindHandle search = crt::findfirst(name, &entry);
    if (search == -1) return fail_open(f, nullptr);
    // The lookup gives the low 32 bits of the size; a file of 2 GiB or more reads its first 2 GiB - 1.
    f->remaining = entry.size > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(entry.size);
    crt::findclose(search);
    f->handle = crt::open(name, crt::kOpenReadFlags, crt::kOpenPermission);
    if (f->handle < 0) {
        errno = f->handle;
        return fail_open(f, nullptr);
    }
    return f;
}

} // namespace

PackStream *stream_create(int flags) {
    auto *f = static_cast<PackStream *>(crt::malloc(sizeof(PackStream)));
    if (f == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    f->handle = -1;
    f->flags = flags;
    f->cursor = f->buffer;
    f->count = 0;
    f->remaining = 0;
    f->parent = nullptr;
    f->codec = nullptr;
    f->temp_name = nullptr;
    return f;
}

PackStream *pack_fopen(const char *name, const char *mode) {
    errno = 0;
    Mode m = parse_mode(mode);
    PackStream *f = stream_create(m.flags);
    if (f == nullptr) return nullptr;

    bool writing = m.flags & PS_WRITE;
    if (m.flags & PS_PACKED)
        f = writing ? open_packed_write(f, name) : open_packed_read(f, name);
    else
        f = writing ? open_plain_write(f, name) : open_plain_read(f, name);

    if (f != nullptr && writing && m.stored_magic) pack_mputl(kStoredMagic, f);
    return f;
}

int pack_fclose(PackStream *f) {
    if (f == nullptr) return 0;
    // A chunk being written goes into its enclosing stream, and that one is closed in turn.
    while ((f->flags & PS_WRITE) && (f->flags & PS_CHUNK)) {
        f = pack_fclose_chunk(f);
        if (f == nullptr) return 0;
    }
    if (f->flags & PS_WRITE) stream_flush(f, 1);
    crt::free(f->codec);
    if (f->parent != nullptr)
        pack_fclose(f->parent);
    else
        crt::close(f->handle);
    crt::free(f);
    return errno;
}
