#include "game/randomjump.h"

#include <cstring>

namespace {

constexpr int n = Random::degree;

// Each draw adds one table word into another, modulo 2^32, so any number of
// draws is a linear map of the table. After 31 draws the taps are back where
// they started: that map, squared and multiplied by the bits of the number of
// such rounds, carries the table over all of them at once.
struct Matrix {
    uint32_t m[n][n];

    Matrix operator*(const Matrix& b) const {
        Matrix c{};
        for (int i = 0; i < n; i++)
            for (int k = 0; k < n; k++) {
                const uint32_t a = m[i][k];
                if (a == 0) continue;
                for (int j = 0; j < n; j++) c.m[i][j] += a * b.m[k][j];
            }
        return c;
    }
};

Matrix oneRound() {
    Matrix round{};
    for (int j = 0; j < n; j++) {
        Random unit;
        std::memset(unit.table, 0, sizeof unit.table);
        unit.table[j] = 1;
        unit.front = Random::separation;
        unit.rear = 0;
        for (int step = 0; step < n; step++) unit.next();
        for (int i = 0; i < n; i++) round.m[i][j] = uint32_t(unit.table[i]);
    }
    return round;
}

}  // namespace

Random randomAfter(uint64_t draws) {
    Random r;  // seeded as at program start: taps at the start of a round
    Matrix power{};
    for (int i = 0; i < n; i++) power.m[i][i] = 1;
    Matrix square = oneRound();
    for (uint64_t rounds = draws / n; rounds; rounds >>= 1) {
        if (rounds & 1) power = power * square;
        if (rounds > 1) square = square * square;
    }
    int32_t table[n];
    for (int i = 0; i < n; i++) {
        uint32_t word = 0;
        for (int j = 0; j < n; j++) word += power.m[i][j] * uint32_t(r.table[j]);
        table[i] = int32_t(word);
    }
    std::memcpy(r.table, table, sizeof table);
    for (uint64_t left = draws % n; left; left--) r.next();
    r.draws = draws;
    return r;
}
