// Writes the IMPM layout that Impulse Tracker 2.14 saves, restricted to what
// this game's music needs: one instrument per sample and a few more on the
// same samples with other volume envelopes, 16-bit samples packed
// the IT 2.15 way (every player reads that from the sample's own flags, not
// the version) or 8-bit ones, packed patterns. Compatible-with version 2.14
// keeps loaders from looking for an embedded MIDI configuration, which we do
// not write.
//
// Linear slides are on for their pitch: libmikmod then works from a table of
// 768 steps to the octave, where its Amiga periods, whole numbers that shrink
// with pitch, would sharpen the high notes by up to a third of a semitone.
#include "itfile.h"

#include "itpack.h"

namespace {

constexpr uint16_t kTrackerVersion = 0x0214;
constexpr uint8_t kOrderEnd = 255;
constexpr uint8_t kChannelOff = 128;   // added to a channel's pan: not used
constexpr uint16_t kStereo = 1, kInstruments = 4, kLinearSlides = 8;
constexpr uint8_t kMiddleC = 60;
// The mixing volume, which libopenmpt alone reads: at 48 it played the music
// 2.5 dB under libmikmod and xmp, which mix as if it were 64.
constexpr uint8_t kMixingVolume = 64;

struct Bytes {
    std::vector<uint8_t> b;

    size_t size() const { return b.size(); }
    void u8(uint8_t v) { b.push_back(v); }
    void u16(uint16_t v) { u8(uint8_t(v)); u8(uint8_t(v >> 8)); }
    void u32(uint32_t v) { u16(uint16_t(v)); u16(uint16_t(v >> 16)); }
    void tag(const char* t) { for (int i = 0; i < 4; ++i) u8(uint8_t(t[i])); }
    void text(const std::string& s, size_t width)   // zero-padded, always terminated
    {
        for (size_t i = 0; i < width; ++i) u8(i + 1 < width && i < s.size() ? uint8_t(s[i]) : 0);
    }
    void patch32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
    }
};

// Each non-empty cell is written with its own mask byte; the format's
// "same as last time" bits would save a few hundred bytes we do not miss.
std::vector<uint8_t> packPattern(const Pattern& p)
{
    Bytes out;
    for (int row = 0; row < p.rows; ++row) {
        for (int ch = 0; ch < kChannels; ++ch) {
            const Cell& c = p.at(row, ch);
            if (c.empty()) continue;
            const uint8_t mask = (c.note >= 0 ? 1 : 0) | (c.instrument ? 2 : 0) |
                                 (c.volume >= 0 ? 4 : 0) | (c.command ? 8 : 0);
            out.u8(uint8_t((ch + 1) | 0x80));
            out.u8(mask);
            if (mask & 1) out.u8(uint8_t(c.note));
            if (mask & 2) out.u8(c.instrument);
            if (mask & 4) out.u8(uint8_t(c.volume));
            if (mask & 8) { out.u8(c.command); out.u8(c.param); }
        }
        out.u8(0);
    }
    return out.b;
}

// The volume envelope, if the sound has one, then pan and pitch envelopes,
// off, with the two flat nodes a tracker shows for a fresh instrument.
void writeEnvelopes(Bytes& f, const std::vector<EnvelopePoint>& volume)
{
    constexpr int kNodes = 25;
    const std::vector<EnvelopePoint> flat[] = {{{0, 64}, {100, 64}}, {{0, 0}, {100, 0}}, {{0, 0}, {100, 0}}};
    for (int e = 0; e < 3; ++e) {
        const bool on = e == 0 && !volume.empty();
        const std::vector<EnvelopePoint>& nodes = on ? volume : flat[e];
        f.u8(on ? 1 : 0);
        f.u8(uint8_t(nodes.size()));
        f.u8(0); f.u8(0); f.u8(0); f.u8(0);  // no loop, no sustain loop
        for (int i = 0; i < kNodes; ++i) {
            f.u8(i < int(nodes.size()) ? nodes[i].level : 0);
            f.u16(i < int(nodes.size()) ? nodes[i].tick : 0);
        }
        f.u8(0);
    }
}

void writeInstrument(Bytes& f, const Sample& in, uint8_t sample, const std::vector<EnvelopePoint>& volume)
{
    f.tag("IMPI");
    f.text("", 12);                          // DOS file name
    f.u8(0);
    f.u8(uint8_t(in.newNote));
    f.u8(uint8_t(in.duplicate));
    f.u8(uint8_t(in.duplicateAction));
    f.u16(in.fadeout);
    f.u8(0); f.u8(kMiddleC);                 // no pitch-pan
    f.u8(128);                               // global volume
    f.u8(32 + kChannelOff);                  // default pan, not enabled: the channel's pan rules
    f.u8(0); f.u8(0);                        // no random volume or pan swing
    f.u16(kTrackerVersion);
    f.u8(1);                                 // samples used
    f.u8(0);
    f.text(in.name, 26);
    f.u8(0); f.u8(0);                        // no filter
    f.u8(0); f.u8(255); f.u16(0xFFFF);       // no MIDI channel, program or bank
    for (int note = 0; note < 120; ++note) { f.u8(uint8_t(note)); f.u8(sample); }
    writeEnvelopes(f, volume);
    f.u32(0);
}

} // namespace

std::vector<uint8_t> writeIt(const Module& m)
{
    Bytes f;
    const uint16_t orderCount = uint16_t(m.orders.size() + 1);
    const uint16_t sampleCount = uint16_t(m.samples.size());
    const uint16_t instrumentCount = uint16_t(sampleCount + m.variants.size());
    const uint16_t patternCount = uint16_t(m.patterns.size());

    f.tag("IMPM");
    f.text(m.name, 26);
    f.u8(4); f.u8(16);                       // row highlights: beat, bar
    f.u16(orderCount);
    f.u16(instrumentCount);
    f.u16(sampleCount);
    f.u16(patternCount);
    f.u16(kTrackerVersion);
    f.u16(kTrackerVersion);
    f.u16(kStereo | kInstruments | kLinearSlides);
    f.u16(0);                                // no message, no MIDI configuration
    f.u8(m.globalVolume);
    f.u8(kMixingVolume);
    f.u8(m.initialSpeed);
    f.u8(m.initialTempo);
    f.u8(128);                               // full stereo separation
    f.u8(0);                                 // pitch wheel depth
    f.u16(0); f.u32(0);                      // message length and offset
    f.u32(0);                                // reserved
    for (int ch = 0; ch < 64; ++ch) f.u8(ch < kChannels ? m.channelPan[ch] : 32 + kChannelOff);
    for (int ch = 0; ch < 64; ++ch) f.u8(64);

    for (uint8_t o : m.orders) f.u8(o);
    f.u8(kOrderEnd);
    const size_t instrumentPointers = f.size();
    for (int i = 0; i < instrumentCount + sampleCount + patternCount; ++i) f.u32(0);
    const size_t samplePointers = instrumentPointers + 4u * instrumentCount;
    const size_t patternPointers = samplePointers + 4u * sampleCount;

    for (int i = 0; i < instrumentCount; ++i) {
        f.patch32(instrumentPointers + 4u * i, uint32_t(f.size()));
        if (i < sampleCount) {
            writeInstrument(f, m.samples[i], uint8_t(i + 1), m.samples[i].volume);
        } else {
            const Variant& v = m.variants[i - sampleCount];
            writeInstrument(f, m.samples[number(v.sound) - 1], number(v.sound), v.volume);
        }
    }

    std::vector<size_t> dataPointers;
    for (int i = 0; i < sampleCount; ++i) {
        const Sample& s = m.samples[i];
        f.patch32(samplePointers + 4u * i, uint32_t(f.size()));
        f.tag("IMPS");
        f.text("", 12);                      // DOS file name
        f.u8(0);
        f.u8(64);                            // sample global volume
        const bool wide = s.storage != Storage::kBytes, packed = s.storage == Storage::kPacked;
        f.u8(uint8_t(1 | (wide ? 2 : 0) | (packed ? 8 : 0) | (s.loopEnd ? 16 : 0)));   // present, 16-bit, packed, loop
        f.u8(64);                            // default volume
        f.text(s.name, 26);
        f.u8(packed ? 1 | 4 : 1);            // signed; packed as second differences (IT 2.15)
        f.u8(32);                            // default pan, not enabled
        f.u32(uint32_t(s.pcm.size()));
        f.u32(s.loopBegin);
        f.u32(s.loopEnd);
        f.u32(s.c5Speed);
        f.u32(0); f.u32(0);                  // no sustain loop
        dataPointers.push_back(f.size());
        f.u32(0);
        f.u8(0); f.u8(0); f.u8(0); f.u8(0);  // no auto-vibrato at all
    }

    for (int i = 0; i < patternCount; ++i) {
        const std::vector<uint8_t> packed = packPattern(m.patterns[i]);
        f.patch32(patternPointers + 4u * i, uint32_t(f.size()));
        f.u16(uint16_t(packed.size()));
        f.u16(uint16_t(m.patterns[i].rows));
        f.u32(0);
        f.b.insert(f.b.end(), packed.begin(), packed.end());
    }

    for (int i = 0; i < sampleCount; ++i) {
        f.patch32(dataPointers[i], uint32_t(f.size()));
        const Sample& s = m.samples[i];
        if (s.storage == Storage::kPacked) {
            const std::vector<uint8_t> packed = packIt215(s.pcm);
            f.b.insert(f.b.end(), packed.begin(), packed.end());
        } else if (s.storage == Storage::kBytes) {
            for (int16_t v : s.pcm) f.u8(uint8_t(v >> 8));
        } else {
            for (int16_t v : s.pcm) f.u16(uint16_t(v));
        }
    }
    return f.b;
}
