#include "platform/Jpeg2000Header.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <unistd.h>

namespace decoding {
namespace {

quint32 bigEndian32(const unsigned char* p) {
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

bool readAt(int fd, qint64 offset, unsigned char* out, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, out + done, count - done, off_t(offset + qint64(done)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// The SIZ marker segment that opens a codestream at `offset`: Xsiz, Ysiz, XOsiz, YOsiz,
// XTsiz, YTsiz follow the two markers, the segment's length and its capabilities.
std::optional<DeclaredSize> sizAt(int fd, qint64 offset) {
    unsigned char siz[32];
    if (!readAt(fd, offset, siz, sizeof siz) || std::memcmp(siz, "\xFF\x4F\xFF\x51", 4) != 0) return std::nullopt;
    const quint32 right = bigEndian32(siz + 8), bottom = bigEndian32(siz + 12);
    const quint32 left = bigEndian32(siz + 16), top = bigEndian32(siz + 20);
    if (left >= right || top >= bottom) return std::nullopt;
    return DeclaredSize{qint64(right - left), qint64(bottom - top), qint64(bigEndian32(siz + 24)),
                        qint64(bigEndian32(siz + 28))};
}

}  // namespace

std::optional<DeclaredSize> jpeg2000DeclaredSize(int fd) {
    if (const std::optional<DeclaredSize> bare = sizAt(fd, 0)) return bare;
    // The box format: length, type, and an extended length when the length is 1.
    qint64 offset = 0;
    for (int box = 0; box < 64; ++box) {
        unsigned char header[16];
        if (!readAt(fd, offset, header, 8)) return std::nullopt;
        quint64 length = bigEndian32(header);
        qint64 headerLength = 8;
        if (length == 1) {
            if (!readAt(fd, offset + 8, header + 8, 8)) return std::nullopt;
            length = quint64(bigEndian32(header + 8)) << 32 | bigEndian32(header + 12);
            headerLength = 16;
        }
        if (std::memcmp(header + 4, "jp2c", 4) == 0) return sizAt(fd, offset + headerLength);
        // A length of 0 runs to the end of the file: no codestream box after it.
        if (length < quint64(headerLength) || length > quint64(INT64_MAX - offset)) return std::nullopt;
        offset += qint64(length);
    }
    return std::nullopt;
}

}  // namespace decoding
