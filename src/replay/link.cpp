/*
 * Turns a replay into a link's bytes and back. A link keeps the header fields that say where a run
 * came from and the zlib-compressed body cut before its state hashes. Opening one decompresses
 * that body, plays the run to make its hashes again, then writes and rereads it as a file, so the
 * file reader's checks and verifyReplay's playback both apply.
 */
#include "replay/link.h"

#include "game/statehash.h"
#include "game/tick.h"
#include "replay/playback.h"

#include <zlib.h>

#include <array>
#include <cstddef>
#include <memory>

namespace {

constexpr uint8_t linkVersion = 1;
constexpr const char* notALink = "not a SNOWTREK run's link";
// 24 bytes in all; anything shorter, or not starting with linkVersion, is not a link.
constexpr size_t headerSize = 1 + 2 + 4 + 8 + 8 + 1;  // then the game version's characters

void put(std::vector<uint8_t>& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; i++) out.push_back(uint8_t(v >> (8 * i)));
}
uint64_t take(const uint8_t*& at, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; i++) v |= uint64_t(*at++) << (8 * i);
    return v;
}

// The run's state hashes, as the game noted them while it was played.
std::vector<uint32_t> checkpointsOf(const Replay& r) {
    const auto world = std::make_unique<World>();
    rebuildStart(*world, r.start);
    std::vector<uint32_t> hashes;
    for (uint32_t t = 0; t < r.ticks(); t++) {
        runTick(*world, r.steer[t]);
        // One hash after every checkpointTicks-th tick and one after the last, so n ticks give n /
        // checkpointTicks + 1 hashes, the count readBody requires; when n is a multiple, the last
        // two hash the same state.
        if ((t + 1) % Replay::checkpointTicks == 0) hashes.push_back(stateHash(*world));
    }
    hashes.push_back(stateHash(*world));
    return hashes;
}

}  // namespace

std::vector<uint8_t> linkOfReplay(const Replay& r) {
    std::vector<uint8_t> plain = replayBody(r);
    // The state hashes are the body's last 4 * checkpoints bytes; what stays is the start, counts,
    // ending and inputs.
    plain.resize(plain.size() - 4 * r.checkpoints.size());
    uLongf packedSize = compressBound(uLong(plain.size()));
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, plain.data(), uLong(plain.size()), Z_BEST_COMPRESSION);

    std::vector<uint8_t> out;
    put(out, linkVersion, 1);
    put(out, r.rules, 2);
    put(out, r.day, 4);
    put(out, uint64_t(r.date), 8);
    out.insert(out.end(), r.dataHash.begin(), r.dataHash.end());
    put(out, r.gameVersion.size(), 1);
    out.insert(out.end(), r.gameVersion.begin(), r.gameVersion.end());
    out.insert(out.end(), packed.begin(), packed.begin() + std::ptrdiff_t(packedSize));
    return out;
}

std::string readReplayOrLinkFile(const std::string& path, Replay& r) {
    std::vector<uint8_t> bytes;
    if (std::string trouble = replayFileBytes(path, bytes); !trouble.empty()) return trouble;
    const std::string trouble = readReplay(bytes.data(), bytes.size(), r);
    // Any answer but notAReplay, "" for a good replay among them, is the file's. Only a file
    // without the replay's magic is tried as a link, and if it is no link either, the replay's
    // reason is kept.
    if (trouble != notAReplay) return trouble;
    const std::string linkTrouble = replayOfLink(bytes.data(), bytes.size(), r);
    return linkTrouble == notALink ? trouble : linkTrouble;
}

std::string replayOfLink(const uint8_t* data, size_t size, Replay& r) {
    if (size > Replay::largestFile) return "larger than any replay (over 1 MiB)";
    if (size < headerSize || data[0] != linkVersion) return notALink;
    const uint8_t* at = data + 1;
    const uint16_t rules = uint16_t(take(at, 2));
    const uint32_t day = uint32_t(take(at, 4));
    const int64_t date = int64_t(take(at, 8));
    std::array<uint8_t, 8> dataHash;
    for (uint8_t& b : dataHash) b = *at++;
    const size_t versionLength = *at++;
    if (size < headerSize + versionLength) return "cut short in its header";
    const std::string version(reinterpret_cast<const char*>(at), versionLength);
    at += versionLength;

    std::vector<uint8_t> plain(Replay::largestFile);
    uLongf unpacked = uLongf(plain.size());
    uLong consumed = uLong(data + size - at);
    // The rest of the link must be one zlib stream with nothing after it.
    if (uncompress2(plain.data(), &unpacked, at, &consumed) != Z_OK || consumed != uLong(data + size - at))
        return "damaged: its run does not decompress";

    // Nothing is read or played that the file's reader would refuse.
    if (rules != rulesVersion)
        return "recorded under rules " + std::to_string(rules) + ", this game plays rules " + std::to_string(rulesVersion);
    Replay file;
    // Without checks, because the cut body must end right after its inputs.
    if (std::string trouble = readReplayBody(plain.data(), unpacked, file, false); !trouble.empty()) return trouble;
    file.rules = rules;
    file.day = day;
    file.date = date;
    file.dataHash = dataHash;
    file.gameVersion = version;
    // The link carries no tick length; this build's is the only one readReplay accepts.
    file.tickMs = uint16_t(tickMs);
    if (std::string trouble = replayReachable(file); !trouble.empty()) return trouble;
    file.checkpoints = checkpointsOf(file);
    const std::vector<uint8_t> bytes = writeReplay(file);
    // Rereading the written file applies every file check, the game version's among them, and
    // fills r. The hashes were just made by playing the run, so verifyReplay can still refuse only
    // a wrong start hash, a tick while paused, an early GAME OVER or a wrong score, misses or
    // ending.
    if (std::string trouble = readReplay(bytes.data(), bytes.size(), r); !trouble.empty()) return trouble;
    return verifyReplay(r);
}
