// A plain LZSS encoder for the tests: one call over the whole data, int links, byte-by-byte comparisons,
// every step in the order the format describes. Slow and obviously so; the library's encoder must give
// exactly its bytes.
#include "reference_encoder.h"

#include <vector>

namespace {

constexpr int kRing = 4096;       // ring size
constexpr int kLookahead = 18;    // longest match, look-ahead size
constexpr int kThreshold = 2;     // longest match sent as a literal
constexpr int kNil = kRing;       // no node
constexpr int kRoots = kRing + 1; // right[kRoots + b]: root of the tree of strings that begin with b

struct Reference {
    std::vector<int> ring =
        std::vector<int>(kRing + kLookahead - 1, 0); // ring, then a copy of its first 17 bytes
    std::vector<int> left = std::vector<int>(kRing + 1, kNil);
    std::vector<int> right = std::vector<int>(kRing + 1 + 256, kNil);
    std::vector<int> parent = std::vector<int>(kRing + 1, kNil);
    int match_pos = 0;
    int match_len = 0;

    // Enters r into the tree of its first byte; match_pos and match_len get the first longest match
    // met on the way down. A node with the same 18 bytes is replaced by r.
    void insert(int r) {
        int c = 1;
        int p = kRoots + ring[r];
        left[r] = right[r] = kNil;
        match_len = 0;
        for (;;) {
            if (c >= 0) {
                if (right[p] == kNil) {
                    right[p] = r;
                    parent[r] = p;
                    return;
                }
                p = right[p];
            } else {
                if (left[p] == kNil) {
                    left[p] = r;
                    parent[r] = p;
                    return;
                }
                p = left[p];
            }
            int i = 1;
            c = 0;
            for (; i < kLookahead; ++i) {
                c = ring[r + i] - ring[p + i];
                if (c != 0) break;
            }
            if (i > match_len) {
                match_pos = p;
                match_len = i;
                if (i >= kLookahead) break;
            }
        }
        parent[r] = parent[p];
        left[r] = left[p];
        right[r] = right[p];
        parent[left[p]] = r;
        parent[right[p]] = r;
        if (right[parent[p]] == p)
            right[parent[p]] = r;
        else
            left[parent[p]] = r;
        parent[p] = kNil;
    }

    void remove(int p) {
        if (parent[p] == kNil) return;
        int q;
        if (right[p] == kNil) {
            q = left[p];
        } else if (left[p] == kNil) {
            q = right[p];
        } else {
            q = left[p];
            if (right[q] != kNil) {
                while (right[q] != kNil) q = right[q];
                right[parent[q]] = left[q];
                parent[left[q]] = parent[q];
                left[q] = left[p];
                parent[left[p]] = q;
            }
            right[q] = right[p];
            parent[right[p]] = q;
        }
        parent[q] = parent[p];
        if (right[parent[p]] == p)
            right[parent[p]] = q;
        else
            left[parent[p]] = q;
        parent[p] = kNil;
    }
};

} // namespace

Bytes reference_encode(const Bytes &data) {
    Bytes body;
    if (data.empty()) return body;
    Reference t;
    size_t next = 0;            // the next data byte to take
    int s = 0;                  // the oldest byte, the next replaced
    int r = kRing - kLookahead; // the look-ahead's first byte
    int len = 0;                // bytes in the look-ahead
    for (; len < kLookahead && next < data.size(); ++len) t.ring[r + len] = data[next++];
    for (int i = 1; i <= kLookahead; ++i) t.insert(r - i);
    t.insert(r);

    int group[17] = {0};
    int fill = 1;
    int mask = 1;
    do {
        if (t.match_len > len) t.match_len = len;
        if (t.match_len <= kThreshold) {
            t.match_len = 1;
            group[0] |= mask;
            group[fill++] = t.ring[r];
        } else {
            group[fill++] = t.match_pos & 0xFF;
            group[fill++] = ((t.match_pos >> 4) & 0xF0) | (t.match_len - (kThreshold + 1));
        }
        mask = (mask << 1) & 0xFF;
        if (mask == 0) {
            for (int i = 0; i < fill; ++i) body.push_back(static_cast<uint8_t>(group[i]));
            group[0] = 0;
            fill = 1;
            mask = 1;
        }
        int last = t.match_len;
        int i = 0;
        for (; i < last && next < data.size(); ++i) {
            int c = data[next++];
            t.remove(s);
            t.ring[s] = c;
            if (s < kLookahead - 1) t.ring[s + kRing] = c;
            s = (s + 1) % kRing;
            r = (r + 1) % kRing;
            t.insert(r);
        }
        for (; i < last; ++i) {
            t.remove(s);
            s = (s + 1) % kRing;
            r = (r + 1) % kRing;
            if (--len != 0) t.insert(r);
        }
    } while (len > 0);
    if (fill > 1)
        for (int i = 0; i < fill; ++i) body.push_back(static_cast<uint8_t>(group[i]));
    return body;
}
