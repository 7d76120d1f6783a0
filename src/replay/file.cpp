// The replay file's bytes, as docs/replay.md lays them out: a header in the clear,
// a zlib-compressed body, a CRC-32 over everything before it. Little-endian
// throughout, whatever CPU writes or reads it.
#include "replay/file.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "game/rules.h"
#include "game/tick.h"

namespace {

constexpr uint8_t magic[8] = {'S', 'N', 'O', 'W', 'R', 'U', 'N', 0x1A};
constexpr size_t versionField = 16;
// Up to the compressed body: format 2 adds the rules version and the day of a
// day's run to format 1's header.
constexpr size_t headerSize(uint16_t format) { return format == 1 ? 52 : 58; }
constexpr size_t startSize = 43;
constexpr size_t endSize = 17;

struct Out {
    std::vector<uint8_t> bytes;
    void u8(uint8_t v) { bytes.push_back(v); }
    void u16(uint16_t v) { u8(uint8_t(v)), u8(uint8_t(v >> 8)); }
    void u32(uint32_t v) { u16(uint16_t(v)), u16(uint16_t(v >> 16)); }
    void u64(uint64_t v) { u32(uint32_t(v)), u32(uint32_t(v >> 32)); }
    template <class T>
    void field(const T& v) {
        for (size_t i = 0; i < sizeof v; i++) u8(uint8_t(uint64_t(v) >> (8 * i)));
    }
    void varint(uint32_t v) {
        for (; v >= 0x80; v >>= 7) u8(uint8_t(v | 0x80));
        u8(uint8_t(v));
    }
    void append(const std::vector<uint8_t>& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }
};

// Reads from a span that it never leaves: past the end it reads zeros and
// remembers that it ran short.
struct In {
    const uint8_t* at;
    size_t left;
    bool shortOfBytes = false;
    bool badFlag = false;  // a flag neither 0 nor 1

    uint8_t u8() {
        if (left == 0) {
            shortOfBytes = true;
            return 0;
        }
        left--;
        return *at++;
    }
    uint16_t u16() { return uint16_t(u8() | u8() << 8); }
    uint32_t u32() { return u16() | uint32_t(u16()) << 16; }
    uint64_t u64() { return u32() | uint64_t(u32()) << 32; }
    template <class T>
    void field(T& v) {
        uint64_t x = 0;
        for (size_t i = 0; i < sizeof v; i++) x |= uint64_t(u8()) << (8 * i);
        v = T(x);
    }
    void field(bool& v) {
        const uint8_t b = u8();
        badFlag = badFlag || b > 1;
        v = b == 1;
    }
    // Five bytes at most, and the fifth carries only the top four bits.
    bool varint(uint32_t& v) {
        v = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            const uint8_t b = u8();
            if (shift == 28 && b > 0x0F) return false;
            v |= uint32_t(b & 0x7F) << shift;
            if (!(b & 0x80)) return !shortOfBytes;
        }
        return false;
    }
};

// The steering is written as runs, each a varint (length << 2 | direction + 1);
// an event is a varint (kind << 2 | 3) before the tick it precedes.
constexpr uint32_t eventTag = 3;

std::vector<uint8_t> inputStream(const Replay& r) {
    Out out;
    size_t nextEvent = 0;
    auto eventsBefore = [&](uint32_t tick) {
        for (; nextEvent < r.events.size() && r.events[nextEvent].tick <= tick; nextEvent++)
            out.varint(uint32_t(r.events[nextEvent].kind) << 2 | eventTag);
    };
    for (uint32_t t = 0; t < r.ticks();) {
        eventsBefore(t);
        uint32_t run = 1;
        while (t + run < r.ticks() && r.steer[t + run] == r.steer[t] &&
               (nextEvent == r.events.size() || r.events[nextEvent].tick > t + run))
            run++;
        out.varint(run << 2 | uint32_t(r.steer[t] + 1));
        t += run;
    }
    eventsBefore(r.ticks());
    return out.bytes;
}

std::string readInputStream(In& in, uint32_t ticks, Replay& r) {
    r.steer.clear();
    r.events.clear();
    while (in.left > 0) {
        uint32_t token;
        if (!in.varint(token)) return "a broken number in the inputs";
        if ((token & 3) == eventTag) {
            const uint32_t kind = token >> 2;
            if (kind >= RunEvent::kindCount) return "an unknown event in the inputs";
            if (r.events.size() == Replay::largestEvents) return "more events than a run can hold";
            r.events.push_back({r.ticks(), RunEvent::Kind(kind)});
            continue;
        }
        const uint32_t run = token >> 2;
        if (run == 0 || run > ticks - r.ticks()) return "the inputs do not cover the run's ticks";
        r.steer.insert(r.steer.end(), run, int8_t(int(token & 3) - 1));
    }
    if (r.ticks() != ticks) return "the inputs do not cover the run's ticks";
    return "";
}

// The start's fields in file order, for the writer and the reader alike. The
// layout is the file's and stays as documented whatever the world's fields
// become; tests/world_test.cpp checks that every carried field is here.
template <class Io, class Start>
void startFields(Io& io, Start& s) {
    auto& c = s.carried;
    io.field(s.tick);
    io.field(s.draws);
    io.field(c.playerX);
    io.field(s.standX);
    io.field(c.handAngle);
    io.field(c.handSpeed);
    io.field(c.buttonDelay);
    io.field(s.paused);
    io.field(c.messageIndex);
    io.field(c.gotItTimer);
    io.field(c.gotItX);
    io.field(c.gotItY);
    io.field(c.missedTimer);
    io.field(c.missedX);
    io.field(c.missedY);
    io.field(s.hash);
}

std::vector<uint8_t> body(const Replay& r) {
    Out out;
    startFields(out, r.start);

    out.u32(r.ticks());
    out.u32(uint32_t(r.score));
    out.u32(uint32_t(r.misses));
    out.u8(r.ending);
    const std::vector<uint8_t> inputs = inputStream(r);
    out.u32(uint32_t(inputs.size()));
    out.append(inputs);
    for (uint32_t h : r.checkpoints) out.u32(h);
    return out.bytes;
}

std::string readBody(In in, Replay& r, bool withChecks = true) {
    startFields(in, r.start);

    const uint32_t ticks = in.u32();
    r.score = int32_t(in.u32());
    r.misses = int32_t(in.u32());
    const uint8_t ending = in.u8();
    const uint32_t inputBytes = in.u32();
    if (in.shortOfBytes) return "the body ends early";
    if (in.badFlag) return "a pause flag that is neither on nor off";
    if (ending >= Replay::endingCount) return "an unknown ending";
    r.ending = Replay::Ending(ending);
    if (ticks > Replay::largestTicks) return "more ticks (" + std::to_string(ticks) + ") than two hours of play";
    if (inputBytes > in.left) return "the inputs run past the body";

    In inputs{in.at, inputBytes};
    if (std::string trouble = readInputStream(inputs, ticks, r); !trouble.empty()) return trouble;
    in.at += inputBytes;
    in.left -= inputBytes;

    const size_t checkpoints = withChecks ? ticks / Replay::checkpointTicks + 1 : 0;
    if (in.left != checkpoints * 4) return "the state hashes do not match the run's length";
    r.checkpoints.resize(checkpoints);
    for (uint32_t& h : r.checkpoints) h = in.u32();
    return "";
}

uint32_t crcOf(const uint8_t* data, size_t size) { return uint32_t(crc32(crc32(0, nullptr, 0), data, uInt(size))); }

}  // namespace

std::vector<uint8_t> writeReplay(const Replay& r) {
    const std::vector<uint8_t> plain = body(r);
    uLongf packedSize = compressBound(uLong(plain.size()));
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, plain.data(), uLong(plain.size()), Z_BEST_COMPRESSION);
    packed.resize(packedSize);

    Out out;
    out.bytes.assign(magic, magic + sizeof magic);
    out.u16(Replay::formatVersion);
    out.u16(r.rules);
    for (size_t i = 0; i < versionField; i++) out.u8(i < r.gameVersion.size() ? uint8_t(r.gameVersion[i]) : 0);
    out.bytes.insert(out.bytes.end(), r.dataHash.begin(), r.dataHash.end());
    out.u16(r.tickMs);
    out.u64(uint64_t(r.date));
    out.u32(r.day);
    out.u32(uint32_t(plain.size()));
    out.u32(uint32_t(packed.size()));
    out.append(packed);
    out.u32(crcOf(out.bytes.data(), out.bytes.size()));
    return out.bytes;
}

std::string readReplay(const uint8_t* data, size_t size, Replay& r) {
    if (size > Replay::largestFile) return "larger than any replay (over 1 MiB)";
    if (size < sizeof magic || std::memcmp(data, magic, sizeof magic) != 0) return notAReplay;
    In in{data + sizeof magic, size - sizeof magic};
    const uint16_t format = in.u16();
    if (in.shortOfBytes) return "cut short in its header";
    if (format < 1 || format > Replay::formatVersion)
        return "replay format " + std::to_string(format) + ", this game reads formats 1 to " +
               std::to_string(Replay::formatVersion);

    // Format 1 came before the rules had a number: its runs are runs of rules 1.
    r.rules = format == 1 ? 1 : in.u16();
    char version[versionField];
    for (char& c : version) c = char(in.u8());
    r.gameVersion.assign(version, strnlen(version, versionField));
    for (uint8_t& b : r.dataHash) b = in.u8();
    r.tickMs = in.u16();
    r.date = int64_t(in.u64());
    r.day = format == 1 ? 0 : in.u32();
    const uint32_t plainSize = in.u32();
    const uint32_t packedSize = in.u32();
    if (in.shortOfBytes) return "cut short in its header";
    if (packedSize + size_t(4) > in.left) return "cut short (" + std::to_string(size) + " bytes)";
    if (packedSize + size_t(4) < in.left) return "more bytes than its header says";
    const size_t crcAt = headerSize(format) + packedSize;
    In crcIn{data + crcAt, 4};
    if (crcIn.u32() != crcOf(data, crcAt)) return "damaged: its checksum does not match";
    // The rules decide whether this game can play the run at all, and how its
    // body is laid out: nothing else in the header does.
    if (r.rules != rulesVersion)
        return "recorded under rules " + std::to_string(r.rules) + ", this game plays rules " +
               std::to_string(rulesVersion);
    if (r.tickMs != tickMs) return "a tick of " + std::to_string(r.tickMs) + " ms under rules " + std::to_string(r.rules);
    if (r.gameVersion.size() == versionField || r.gameVersion.find_first_not_of("0123456789.") != std::string::npos)
        return "a game version that is not one";
    if (plainSize > Replay::largestFile || plainSize < startSize + endSize)
        return "a body size (" + std::to_string(plainSize) + ") no replay has";

    std::vector<uint8_t> plain(plainSize);
    uLongf unpacked = plainSize;
    uLong consumed = packedSize;
    if (uncompress2(plain.data(), &unpacked, in.at, &consumed) != Z_OK || unpacked != plainSize)
        return "damaged: its body does not decompress to its size";
    // The CRC covers whatever follows the zlib stream: nothing may.
    if (consumed != packedSize) return "bytes after the end of its compressed body";
    if (std::string trouble = readBody(In{plain.data(), plain.size()}, r); !trouble.empty()) return trouble;
    return replayReachable(r);
}

std::vector<uint8_t> replayBody(const Replay& r) { return body(r); }

std::string readReplayBody(const uint8_t* data, size_t size, Replay& r, bool withChecks) {
    return readBody(In{data, size}, r, withChecks);
}

std::string replayFileBytes(const std::string& path, std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::strerror(errno);
    // One byte more than the largest replay tells a file too large without reading it all.
    bytes.resize(Replay::largestFile + 1);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    const bool failed = std::ferror(f);
    std::fclose(f);
    return failed ? "cannot be read" : "";
}

std::string readReplayFile(const std::string& path, Replay& r) {
    std::vector<uint8_t> bytes;
    if (std::string trouble = replayFileBytes(path, bytes); !trouble.empty()) return trouble;
    return readReplay(bytes.data(), bytes.size(), r);
}
