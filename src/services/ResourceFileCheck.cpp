/*
 * Walks the node tree of a Qt binary resource file and tests each range before reading it. Reader
 * does the bounds arithmetic in 64 bits; its has must be asked before its reading methods, which
 * test nothing. resourceFileIsIntact reads the header, works out how many nodes fit behind the
 * tree offset and follows the directories from node 0, and zstdContentSize supplies the declared
 * size of zstd data. The first thing that does not fit ends the check with false.
 */
#include "ResourceFileCheck.h"

#include <QtEndian>

#include <cstdint>
#include <vector>

namespace {

constexpr uint16_t kCompressedZlib = 0x01;
constexpr uint16_t kDirectory = 0x02;
constexpr uint16_t kCompressedZstd = 0x04;
// Larger than any language library; keeps Qt from allocating what a damaged size claims.
constexpr uint64_t kMaxUncompressed = 64u << 20;

// Points into the caller's bytes without copying them, so they must outlive it.
class Reader {
public:
    explicit Reader(const QByteArray &bytes)
        : m_data(reinterpret_cast<const uchar *>(bytes.constData())), m_size(uint64_t(bytes.size()))
    {
    }
    // Compares by subtraction, so that a large at + length cannot wrap round.
    bool has(uint64_t at, uint64_t length) const { return at <= m_size && length <= m_size - at; }
    uint32_t u32(uint64_t at) const { return qFromBigEndian<uint32_t>(m_data + at); }
    uint16_t u16(uint64_t at) const { return qFromBigEndian<uint16_t>(m_data + at); }
    const uchar *at(uint64_t at) const { return m_data + at; }
    uint64_t size() const { return m_size; }

private:
    const uchar *m_data;
    uint64_t m_size;
};

// The content size a zstd frame header declares; false when it declares none.
bool zstdContentSize(const Reader &r, uint64_t at, uint64_t length, uint64_t &size)
{
    if (length < 5 || !r.has(at, length) || qFromLittleEndian<uint32_t>(r.at(at)) != 0xFD2FB528u)
        return false;
    const uchar descriptor = *r.at(at + 4);
    const int fcsFlag = descriptor >> 6;
    const bool singleSegment = descriptor & 0x20;
    const int dictIdSizes[] = {0, 1, 2, 4};
    // Flag 0 means one size byte in a single-segment frame and no size otherwise.
    const int fcsSizes[] = {singleSegment ? 1 : 0, 2, 4, 8};
    const int fcsSize = fcsSizes[fcsFlag];
    if (fcsSize == 0)
        return false;
    // Skips the 4-byte magic, the descriptor, a window byte that single-segment frames lack, and
    // the dictionary id.
    const uint64_t fcsAt = at + 5 + (singleSegment ? 0 : 1) + dictIdSizes[descriptor & 3];
    if (fcsAt + fcsSize > at + length)
        return false;
    size = 0;
    for (int i = fcsSize - 1; i >= 0; --i)
        size = (size << 8) | *r.at(fcsAt + i);
    // The two-byte form stores the size less 256: the bytes 00 01 read as 256 and mean 512.
    if (fcsSize == 2)
        size += 256;
    return true;
}

} // namespace

bool resourceFileIsIntact(const QByteArray &bytes)
{
    const Reader r(bytes);
    if (!r.has(0, 20) || memcmp(r.at(0), "qres", 4) != 0)
        return false;
    const uint32_t version = r.u32(4);
    if (version < 1 || version > 3)
        return false;
    const uint64_t tree = r.u32(8);
    const uint64_t data = r.u32(12);
    const uint64_t names = r.u32(16);
    if (version >= 3 && !r.has(0, 24))
        return false;
    const uint64_t nodeSize = version >= 2 ? 22 : 14;
    // A node cut off at the end is not counted: a tree of 50 bytes holds two nodes of 22.
    const uint64_t nodeCount = tree < r.size() ? (r.size() - tree) / nodeSize : 0;
    if (nodeCount == 0)
        return false;

    // Qt reads the root's child range without looking at its flags.
    if (!(r.u16(tree + 4) & kDirectory))
        return false;
    // Marks nodes already queued, so directories that point back at each other cannot keep the
    // loop running.
    std::vector<bool> seen(nodeCount, false);
    std::vector<uint64_t> pending{0};
    seen[0] = true;
    while (!pending.empty()) {
        const uint64_t node = pending.back();
        pending.pop_back();
        const uint64_t at = tree + node * nodeSize;
        const uint64_t nameAt = names + r.u32(at);
        // A name is a 2-byte length, a 4-byte hash and then that many UTF-16 units.
        if (node != 0 && (!r.has(nameAt, 6) || !r.has(nameAt + 6, uint64_t(r.u16(nameAt)) * 2)))
            return false;
        const uint16_t flags = r.u16(at + 4);
        if (flags & kDirectory) {
            const uint64_t count = r.u32(at + 6);
            const uint64_t first = r.u32(at + 10);
            // Keeps every queued node inside the counted ones, which is why the node reads above
            // need no test of their own.
            if (first > nodeCount || count > nodeCount - first)
                return false;
            for (uint64_t child = first; child < first + count; ++child) {
                if (!seen[child]) {
                    seen[child] = true;
                    pending.push_back(child);
                }
            }
            continue;
        }
        // A file node has its data offset where a directory node has its first child.
        const uint64_t dataAt = data + r.u32(at + 10);
        if (!r.has(dataAt, 4))
            return false;
        const uint64_t length = r.u32(dataAt);
        if (!r.has(dataAt + 4, length))
            return false;
        if (flags & kCompressedZlib) {
            // Qt's zlib data begins with its uncompressed size in four big-endian bytes.
            if (length < 4 || r.u32(dataAt + 4) > kMaxUncompressed)
                return false;
        } else if (flags & kCompressedZstd) {
            uint64_t size = 0;
            if (!zstdContentSize(r, dataAt + 4, length, size) || size > kMaxUncompressed)
                return false;
        }
    }
    return true;
}
