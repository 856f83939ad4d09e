// Whether a stream of data is a sequence of chunks: headers and bodies that tile it exactly. Fed block
// by block, so packed files are checked while they are read through.
#include "cli.h"

#include <algorithm>

namespace cli {

// Partial headers and unread body counts carry over between calls, so a chunk may straddle blocks;
// the first bad header stops parsing for good.
void ChunkTiling::feed(const uint8_t *data, size_t n) {
    size_t i = 0;
    while (i < n && bad_header_.empty()) {
        if (body_left_ > 0) {
            // Bounded by what this block still holds: a 100000-byte body starting a 65536-byte
            // block leaves 34464 for the next call.
            size_t skip = static_cast<size_t>(std::min<int64_t>(body_left_, static_cast<int64_t>(n - i)));
            body_left_ -= static_cast<int64_t>(skip);
            i += skip;
            if (body_left_ == 0) ++chunks_;
            continue;
        }
        // offset_ counts only earlier calls until the loop ends, so adding i gives a position in
        // the whole stream.
        if (header_fill_ == 0) chunk_start_ = offset_ + static_cast<int64_t>(i);
        header_[header_fill_++] = data[i++];
        if (header_fill_ < 8) continue;
        header_fill_ = 0;
        int32_t stored = static_cast<int32_t>(big_endian(header_));
        int32_t data_size = static_cast<int32_t>(big_endian(header_ + 4));
        // A negative data size other than INT32_MIN passes with any non-negative stored size. An
        // empty body is counted here, since the skipping branch needs bytes left.
        if (stored < 0)
            bad_header_ = "a negative stored size";
        else if (data_size >= 0 && data_size != stored)
            bad_header_ = "a stored chunk whose sizes differ";
        else if (data_size == INT32_MIN)
            bad_header_ = "a data size that cannot be negated";
        else if (stored == 0)
            ++chunks_;
        else
            body_left_ = stored;
    }
    offset_ += static_cast<int64_t>(n);
}

bool ChunkTiling::complete() const {
    return bad_header_.empty() && header_fill_ == 0 && body_left_ == 0 && chunks_ > 0;
}

std::string ChunkTiling::problem() const {
    if (!bad_header_.empty())
        return "the header at byte " + std::to_string(chunk_start_) + " has " + bad_header_;
    if (header_fill_ > 0) return "the data ends inside the header at byte " + std::to_string(chunk_start_);
    // With a stored size of 10 and 4 body bytes fed, this reports 6.
    if (body_left_ > 0)
        return "the chunk at byte " + std::to_string(chunk_start_) + " runs " + std::to_string(body_left_) +
               " bytes past the end";
    if (chunks_ == 0) return "there is no data";
    return "";
}

} // namespace cli
