// Nested chunks: a header of two big-endian sizes and a stored or LZSS body inside an enclosing stream.
// A chunk being written lives in a temporary file until its close copies it in behind its header; a
// chunk being read is a sub-stream reading its body from the enclosing stream.
//
// Header sizes read from a file are not trusted: the body is read through the enclosing stream, so a
// size that runs past the enclosing data ends where that data ends.
#include "packed.h"

#include "core/globals.h"
#include "platform/crt.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace {

// Removes a temporary file without disturbing the errno that reports the failure being handled.
void discard_temp_file(const char *name) {
    int saved = errno;
    crt::remove(name);
    errno = saved;
}

// Records a failure of a chunk on its enclosing stream, whose pack_fclose then reports it: EFBIG for a
// chunk grown past its size limit, EFAULT for any other.
void fail_enclosing(PackStream *enclosing) {
    enclosing->flags |= PS_ERROR;
    if (errno != EFBIG) errno = EFAULT;
}

// Copies the rest of a temporary file into the enclosing stream a block at a time: the bytes and the
// enclosing stream's flushes are those of copying byte by byte. It stops at the first failure on
// either side, which the stream concerned records.
void copy_body(PackStream *temp, PackStream *enclosing) {
    unsigned char block[32768];
    while (!(temp->flags & PS_EOF)) {
        int got = pack_fread(block, sizeof block, temp);
        if (got <= 0 || pack_fwrite(block, got, enclosing) != got) return;
    }
}

PackStream *open_write_chunk(PackStream *enclosing, int packed) {
    const char *name = crt::tmpnam();
    if (name == nullptr) return nullptr;
    PackStream *chunk = pack_fopen(name, packed ? "wp" : "w!");
    if (chunk == nullptr) {
        discard_temp_file(name);
        return nullptr;
    }
    size_t size = std::strlen(name) + 1;
    auto *copy = static_cast<char *>(crt::malloc(size));
    if (copy == nullptr) {
        pack_fclose(chunk);
        crt::remove(name);
        errno = ENOMEM;
        return nullptr;
    }
    std::memcpy(copy, name, size);
    chunk->temp_name = copy;
    // The stream that writes the temporary file keeps its handle; the link only says where the chunk goes.
    PackStream *file_stream = packed ? chunk->parent : chunk;
    file_stream->parent = enclosing;
    chunk->flags |= PS_CHUNK;
    return chunk;
}

PackStream *open_read_chunk(PackStream *enclosing) {
    chunk_file_size = pack_mgetl(enclosing);
    chunk_data_size = pack_mgetl(enclosing);
    PackStream *chunk = stream_create(PS_CHUNK);
    if (chunk == nullptr) return nullptr;
    chunk->parent = enclosing;
    if (chunk_data_size >= 0) {
        chunk->remaining = chunk_data_size;
        return chunk;
    }
    LzssUnpackState *codec = lzss_unpack_state_create();
    if (codec == nullptr) {
        crt::free(chunk);
        return nullptr;
    }
    // The most negative size has no positive counterpart; it reads as the largest one.
    chunk_data_size = chunk_data_size == INT_MIN ? INT_MAX : -chunk_data_size;
    chunk->remaining = chunk_data_size;
    chunk->codec = codec;
    chunk->flags |= PS_PACKED;
    return chunk;
}

PackStream *close_write_chunk(PackStream *chunk) {
    char *name = chunk->temp_name;
    PackStream *file_stream = (chunk->flags & PS_PACKED) ? chunk->parent : chunk;
    PackStream *enclosing = file_stream->parent;
    // A chunk refused at its size limit still holds the block that would have crossed it: the sum is
    // taken in 64 bits, and such a chunk (which fails below) gets the largest size.
    int64_t data_size = static_cast<int64_t>(chunk->remaining) + chunk->count - 4;
    chunk_data_size = data_size > INT_MAX ? INT_MAX : static_cast<int>(data_size);

    file_stream->parent = nullptr;
    chunk->flags &= ~PS_CHUNK;
    chunk->temp_name = nullptr;
    // Whether the temporary file was completed; the reopening below clears errno, so it is kept here.
    int earlier = errno;
    errno = 0;
    bool completed = pack_fclose(chunk) == 0;
    if (errno == 0) errno = earlier;

    // Copies the temporary file behind the header. A failed read counts like a failed write: the
    // chunk is incomplete, and only a byte that came is copied (a failed load gives EOF, not a byte).
    PackStream *temp = completed ? pack_fopen(name, "r") : nullptr;
    bool copied = false;
    if (temp != nullptr) {
        chunk_file_size = temp->remaining - 4;
        int magic = pack_mgetl(temp);
        if (!(temp->flags & PS_ERROR)) {
            pack_mputl(chunk_file_size, enclosing);
            pack_mputl(magic == kPackedMagic ? -chunk_data_size : chunk_data_size, enclosing);
            copy_body(temp, enclosing);
        }
        copied = !(temp->flags & PS_ERROR);
        pack_fclose(temp);
    }
    if (copied) {
        delete_file(name);
    } else {
        fail_enclosing(enclosing);
        discard_temp_file(name);
    }
    crt::free(name);
    return enclosing;
}

PackStream *close_read_chunk(PackStream *chunk) {
    PackStream *enclosing = chunk->parent;
    // Skip the part of the body not yet loaded; bytes already in the buffer need no skipping.
    while (chunk->remaining > 0 && !(chunk->flags & PS_EOF)) {
        chunk->count = 0;
        stream_load(chunk);
    }
    crt::free(chunk->codec);
    crt::free(chunk);
    return enclosing;
}

} // namespace

PackStream *pack_fopen_chunk(PackStream *stream, int packed) {
    return (stream->flags & PS_WRITE) ? open_write_chunk(stream, packed) : open_read_chunk(stream);
}

PackStream *pack_fclose_chunk(PackStream *stream) {
    return (stream->flags & PS_WRITE) ? close_write_chunk(stream) : close_read_chunk(stream);
}
