// King safety: the pawn shelter (taking the castling squares into account) and, once two
// enemy pieces join the attack, a danger count built from the attackers, undefended squares
// around the king, queen contact checks, safe checks and discovered checks.
#include "eval/king_safety.h"

#include "board/bitboard.h"
#include "board/psq.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "eval/terms_common.h"

namespace {

// Squares the king crosses or lands beside when castling, which an attack spoils.
constexpr Bitboard SHORT_GUARD[2] = {(1ULL << F1) | (1ULL << G1), (1ULL << F8) | (1ULL << G8)};
constexpr Bitboard LONG_GUARD[2] = {(1ULL << C1) | (1ULL << D1), (1ULL << C8) | (1ULL << D8)};
constexpr int SHORT_RIGHT[2] = {CASTLE_WK, CASTLE_BK};
constexpr int LONG_RIGHT[2] = {CASTLE_WQ, CASTLE_BQ};

// Scores c's shelter, scaled by w. A castled shelter counts only while the right is held and the
// guard squares are unattacked, and it lifts a worse present shelter about halfway: 5 against 9
// gives 2 + 4 = 6. Whatever exceeds 5 counts half, so the result is 0 at s = 13 and negative
// below: with w = 17, s = 9 gives 153, then 119, then -17.
int shelter_term(const Position* pos, const EvalInfo* ei, int c, int w) {
    const int them = c ^ 1;
    const PawnEntry* pe = ei->pawn_entry;
    int s = pe->shelter[c];
    int s_short = 0, s_long = 0;
    if ((pos->castle & SHORT_RIGHT[c]) && !(SHORT_GUARD[c] & ei->att_all[them]))
        s_short = pe->shelter_short[c];
    if ((pos->castle & LONG_RIGHT[c]) && !(LONG_GUARD[c] & ei->att_all[them]))
        s_long = pe->shelter_long[c];
    const int best = s_short > s_long ? s_short : s_long;
    if (s < best) s = s / 2 + best / 2;
    int v = s * w;
    if (v > 5 * w) v -= (v - 5 * w) / 2;
    return (v - 9 * w) / 2;
}

}  // namespace

Bitboard discovered_blockers(const Position* pos, int k, int them) {
    const Bitboard occ = pos->occupied;
    const Bitboard enemy = pos->colors[them];
    Bitboard found = 0;

    const Bitboard rook_first = rook_attacks(k, occ) & occ;
    // Taking the first layer off the board lets the lines reach the sliders behind it. Only one
    // layer is lifted, so a slider behind two pieces is not seen.
    Bitboard sliders = rook_attacks(k, occ & ~rook_first) & (pos->rooks | pos->queens) & enemy;
    while (sliders) found |= between[pop_lsb(sliders)][k] & enemy;

    const Bitboard bishop_first = bishop_attacks(k, occ) & occ;
    sliders = bishop_attacks(k, occ & ~bishop_first) & (pos->bishops | pos->queens) & enemy;
    while (sliders) found |= between[pop_lsb(sliders)][k] & enemy;
    return found;
}

void eval_king_safety(const Position* pos, EvalInfo* ei, int c) {
    const int them = c ^ 1;
    const int k = pos->king_sq[c] & 63;
    const Bitboard ring = ei->king_ring[c];
    const Bitboard own = pos->colors[c];
    const Bitboard occ = pos->occupied;
    const int32_t account = ei->king_attack[c];
    const int hits = account & 1023;
    const int weight = (account >> 10) & 1023;
    const int attackers = account >> 20;
    const int them_to_move = pos->side == them;

    // Pressure on the ring raises the weight, so the same broken shelter costs more when attackers
    // are near.
    int op = shelter_term(pos, ei, c, 17 + attackers + hits);
    int mate = 0;

    if (attackers >= 2 && hits >= 1) {
        // The king's own attacks are left out: a ring square that only the king guards counts as
        // undefended.
        const Bitboard undefended = ~(ei->att_queen[c] | ei->att_rook[c] | ei->att_knight[c] |
                                      ei->att_pawn[c] | ei->att_bishop[c]);
        int d = hits + popcount(ei->att_all[them] & undefended & ring) + king_danger[c][k] +
                (weight * attackers) / 2;

        // Queen contact checks backed by another attacker and not covered by the defence.
        if (ei->att_queen[them] & ring) {
            // The queen herself is left out, because without a second attacker on her contact
            // square the king could take her.
            const Bitboard others = ei->att_king[them] | ei->xray_rook[them] |
                                    ei->xray_bishop[them] | ei->att_knight[them] |
                                    ei->att_pawn[them];
            for (Bitboard b = ei->att_queen[them] & ring & undefended & others; b;) {
                const int q = pop_lsb(b);
                d += them_to_move ? 6 : 3;
                // Ring squares the king could still go to once the queen stands on q: not held by
                // its own side, not covered by the other attackers and not hit by the queen.
                const Bitboard escape =
                    ring & ~(own | others) & ~(rook_attacks(q, occ) | bishop_attacks(q, occ));
                if (!escape) {
                    // With the attacker to move this is mate now; otherwise the defender still has
                    // a move, so it only raises the danger count.
                    if (them_to_move)
                        mate++;
                    else
                        d += 10;
                }
            }
        }

        // Safe checks: squares the attacker may reach that c does not cover.
        const Bitboard safe = ~pos->colors[them] & ~ei->att_all[c];
        Bitboard lines = rook_attacks(k, occ) & safe;
        d += 2 * popcount(ei->att_queen[them] & lines) + popcount(ei->xray_rook[them] & lines);
        lines = bishop_attacks(k, occ) & safe;
        d += 2 * popcount(ei->att_queen[them] & lines) + popcount(ei->xray_bishop[them] & lines);
        d += popcount(ei->att_knight[them] & knight_attacks[k] & safe);

        // Blockers that are pawns are not counted.
        d += 3 * popcount(discovered_blockers(pos, k, them) & ~pos->pawns);

        // The penalty grows with the square of the count: d = 10 costs 18, d = 20 costs 76.
        op -= king_danger_penalty(d);
    }

    // Shelter and danger touch the opening score only and fade with the phase; the mate penalty
    // goes into both scores, so the blend cannot fade it.
    add_score(ei, c, op, 0);
    for (int i = 0; i < mate; i++)
        add_score(ei, c, -CONTACT_MATE_PENALTY, -CONTACT_MATE_PENALTY);
}
