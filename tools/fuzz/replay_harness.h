// A replay file sealed around a body of any bytes: the header this build writes,
// the body compressed, the checksum right. The fuzzer reads its inputs this way
// as well as raw, so that they reach the body's reader past the checksum; the
// tests build hostile bodies with it.
#pragma once
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "replay/file.h"
#include "replay/link.h"

namespace replayfuzz {

inline void putLe(std::vector<uint8_t>& bytes, size_t at, uint64_t v, int width) {
    for (int i = 0; i < width; i++) bytes[at + i] = uint8_t(v >> (8 * i));
}

// The CRC-32 that closes a file, made right again after a change.
inline void reseal(std::vector<uint8_t>& file) {
    const size_t at = file.size() - 4;
    putLe(file, at, crc32(0, file.data(), uInt(at)), 4);
}

inline std::vector<uint8_t> sealed(const uint8_t* body, size_t size) {
    std::vector<uint8_t> file = writeReplay(Replay{});
    file.resize(58);  // the header alone
    uLongf packedSize = compressBound(uLong(size));
    std::vector<uint8_t> packed(packedSize);
    static const uint8_t none = 0;
    compress2(packed.data(), &packedSize, size ? body : &none, uLong(size), 1);
    putLe(file, 50, size, 4);
    putLe(file, 54, packedSize, 4);
    file.insert(file.end(), packed.begin(), packed.begin() + long(packedSize));
    file.resize(file.size() + 4);
    reseal(file);
    return file;
}

// What a link carries, its run compressed from any bytes: a link's header as
// this build writes it, then the bytes deflated.
inline std::vector<uint8_t> linkSealed(const uint8_t* body, size_t size) {
    std::vector<uint8_t> link = linkOfReplay(Replay{});
    link.resize(1 + 2 + 4 + 8 + 8 + 1);  // the header alone (no game version)
    uLongf packedSize = compressBound(uLong(size));
    std::vector<uint8_t> packed(packedSize);
    static const uint8_t none = 0;
    compress2(packed.data(), &packedSize, size ? body : &none, uLong(size), 1);
    link.insert(link.end(), packed.begin(), packed.begin() + long(packedSize));
    return link;
}

}  // namespace replayfuzz
