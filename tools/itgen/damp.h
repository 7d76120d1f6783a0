// Damping a note before a repeat of its pitch. The note plays under a volume
// envelope of its own that falls to a twelfth of its start by the repeat
// (-22 dB, too little to move the repeat by 1 dB). libmikmod steps a voice's
// volume once a tick with no ramp, so every step is a small click: a slide
// steps by whole 64ths of the volume, the same amount on every tick of a row,
// which near the end of a fall is a large share of what is left; an envelope
// is read in 256ths, a new level on every tick, so it can fall by the same
// small share of what is left on each one.
#pragma once

#include "synth.h"

#include <vector>

// `natural` for a note that a repeat of its pitch follows `ticks` ticks after
// it starts. Up to the fall it is `natural`; the fall keeps the same share of
// the last level on each tick, 95 % where the note is long enough, starting as
// late as that allows but not before the note's third tick. A note too short
// for that falls as gently as still reaches a twelfth; one that would lose
// more than 10 % a tick (two rows in play) falls to two elevenths (-15 dB)
// and goes on halving under the repeat, whose attack covers those steps, to
// a twenty-fourth. From there the envelope keeps `natural`'s shape, as much
// lower. The same envelope where the note has rung down by the repeat, or
// the sound has no envelope of its own.
std::vector<EnvelopePoint> dampedEnvelope(const std::vector<EnvelopePoint>& natural, int ticks);
