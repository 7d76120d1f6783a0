// Every field of the world is visited once by visitWorld, which the state hash,
// a run's start and its file are made from: a field left out would escape
// every replay's checks without a sound.
#include "game/run.h"
#include "game/statehash.h"
#include "game/tick.h"
#include "replay/file.h"

#include <gtest/gtest.h>

#include <set>
#include <type_traits>
#include <vector>

namespace {

// A world some way into play, with presents falling and a miss showing.
World livelyWorld() {
    World w;
    w.screenState = play;
    for (int t = 0; t < 400; t++) runTick(w, int16_t(t / 50 % 3 - 1));
    return w;
}

struct Visit {
    const void* at;
    size_t size;
    AtStart how;
};

std::vector<Visit> visits(const World& w) {
    std::vector<Visit> all;
    visitWorld(w, [&](const auto& field, AtStart how) { all.push_back({&field, sizeof field, how}); });
    return all;
}

// Changes the k-th visited field of w.
void changeField(World& w, size_t k) {
    size_t i = 0;
    visitWorld(w, [&](auto& field, AtStart) {
        if (i++ != k) return;
        using Field = std::remove_reference_t<decltype(field)>;
        if constexpr (std::is_same_v<Field, bool>)
            field = !field;
        else if constexpr (std::is_integral_v<Field>)
            field = Field(field + 1);
        else if constexpr (std::is_same_v<Field, Random>)
            field.next();
        else if constexpr (std::is_same_v<Field, Terrain>)
            field.heights[319]++;
        else {
            Random elsewhere;  // not the world's own: only the list changes
            field.push_back(Present(10, 10, elsewhere));
        }
    });
}

TEST(World, EveryFieldIsVisitedOnce) {
    const World w;
    const std::vector<Visit> all = visits(w);
    std::set<const void*> places;
    for (const Visit& v : all) {
        const auto* at = static_cast<const unsigned char*>(v.at);
        const auto* begin = reinterpret_cast<const unsigned char*>(&w);
        EXPECT_TRUE(at >= begin && at + v.size <= begin + sizeof w) << "a visit outside the world";
        places.insert(v.at);
    }
    EXPECT_EQ(places.size(), all.size()) << "a field visited twice";
    // The parts' own fields, counted by the compiler: World's own less its two
    // parts and the figures, which are counted on their own.
    using worldfields::count;
    EXPECT_EQ(all.size(), count<Round>() + count<Carried>() + count<FigureFrames>() + count<World>() - 3);
}

TEST(World, EveryFieldButWhatIsOnlyDrawnMovesTheStateHash) {
    const World base = livelyWorld();
    const uint32_t hash = stateHash(base);
    const std::vector<Visit> all = visits(base);
    for (size_t k = 0; k < all.size(); k++) {
        World changed = base;
        changeField(changed, k);
        ASSERT_FALSE(changed == base) << "field " << k << " did not change";
        if (all[k].how == AtStart::drawn)
            EXPECT_EQ(stateHash(changed), hash) << "field " << k << " is only drawn";
        else
            EXPECT_NE(stateHash(changed), hash) << "field " << k << " escapes the state hash";
    }
}

// The carried fields are exactly Carried's: a run's start takes them whole.
TEST(World, TheCarriedFieldsAreTheOnesARunStartRecords) {
    const World w;
    const auto* begin = reinterpret_cast<const unsigned char*>(static_cast<const Carried*>(&w));
    for (const Visit& v : visits(w)) {
        const auto* at = static_cast<const unsigned char*>(v.at);
        const bool inCarried = at >= begin && at < begin + sizeof(Carried);
        EXPECT_EQ(inCarried, v.how == AtStart::carried) << "a field at offset " << (at - begin);
    }
}

// Each carried field is written into a replay's start: changing it changes the file.
TEST(World, EveryCarriedFieldIsInTheReplayFile) {
    const World base = livelyWorld();
    Replay r;
    r.start = RunStart::of(base, false);
    r.checkpoints = {r.start.hash};
    const std::vector<uint8_t> bytes = writeReplay(r);
    const std::vector<Visit> all = visits(base);
    for (size_t k = 0; k < all.size(); k++) {
        if (all[k].how != AtStart::carried) continue;
        World changed = base;
        changeField(changed, k);
        Replay other = r;
        other.start.carried = changed;
        EXPECT_NE(writeReplay(other), bytes) << "carried field " << k << " is not in the file";
    }
}

// A start taken from a world and built again in a world that did anything
// before is the same world, for every field that is not only drawn.
TEST(World, AStartRebuiltIsTheWorldItWasTakenFrom) {
    World played = livelyWorld();
    played.startNewGame();
    const RunStart start = RunStart::of(played, false);
    World rebuilt;
    for (int t = 0; t < 37; t++) runTick(rebuilt, 1);
    rebuildStart(rebuilt, start);
    EXPECT_EQ(stateHash(rebuilt), start.hash);
    played.lostPresents.clear();
    rebuilt.lostPresents.clear();
    EXPECT_TRUE(rebuilt.terrain == played.terrain);
    EXPECT_EQ(rebuilt.random.table[0], played.random.table[0]);
}

}  // namespace
