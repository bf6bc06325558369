// Piece activity: every attack set the later terms read, the king-attack account and the
// scores of mobility, the pawn frame, outposts and the seventh rank.
#include "eval/pieces.h"

#include "board/bitboard.h"
#include "board/psq.h"
#include "eval/evaluate.h"
#include "eval/terms_common.h"

// White c5-f5, c6-f6; Black c4-f4, c3-f3.
const Bitboard outpost_mask[2] = {0x00003C3C00000000ULL, 0x000000003C3C0000ULL};

namespace {

// Three counters share one word, so plain addition tallies them all as long as the ring hits and
// the weights each total below 1024. A knight hitting two ring squares gives 2 + 2 * 1024 +
// 1048576 = 1050626.
inline int32_t attacker_entry(Bitboard hits_ring, int weight) {
    return popcount(hits_ring) + weight * KING_ATTACK_WEIGHT_UNIT + KING_ATTACK_ATTACKER_UNIT;
}

}  // namespace

// The knight table serves bishops too. With a table value of 20, an unguarded outpost returns 20
// and a pawn-guarded one 40 or 60; the caller then takes its half or third with truncating
// division.
int outpost_value(const Position* pos, const EvalInfo* ei, int c, int q) {
    if (!(outpost_mask[c] & ~ei->pawn_span[c ^ 1] & square_bit[q])) return 0;
    int v = psq_table[c][KNIGHT][q].open;
    // Leaving here keeps the multiplier below from turning a negative table value into a doubled
    // or tripled penalty.
    if (v <= 0) return 0;
    if (ei->att_pawn[c] & square_bit[q]) {
        // Only an enemy knight, or a bishop of the square's colour, could ever drive it away.
        const Bitboard enemy = pos->colors[c ^ 1];
        // These pieces count wherever they stand on the board, not only when they attack q now.
        const Bitboard challengers =
            (pos->knights & enemy) | (pos->bishops & enemy & same_colour_squares(q));
        v *= challengers ? 2 : 3;
    }
    return v;
}

// Reads att_pawn of both colours, the enemy pawn_span, king_ring and danger_zone, so those must be
// filled first. A second call for the same colour would replace the attack sets but add
// king_attack and the score again.
void eval_pieces(const Position* pos, EvalInfo* ei, int c) {
    const int them = c ^ 1;
    const Bitboard own = pos->colors[c];
    const Bitboard enemy = pos->colors[them];
    const Bitboard occ = pos->occupied;
    const Bitboard ring = ei->king_ring[them];
    const Bitboard zone = ei->danger_zone[them];
    // Squares holding enemy men stay in, so captures count as mobility unless an enemy pawn guards
    // the square.
    const Bitboard mobility_area = ~own & ~ei->att_pawn[them];
    Bitboard blockers = pos->pawns;
    // While c keeps any castling right its king is transparent to the reach lookups; afterwards it
    // blocks them like a pawn. The other pieces never block reach.
    if (!castle_rights_of(pos, c)) blockers |= pos->kings & own;
    // A slider's attack set includes the first blocker it meets, so own blockers are removed here
    // while enemy pawns still count as reached.
    const Bitboard frame_targets = ~(own & blockers);
    const Bitboard enemy_king = pos->kings & enemy;
    const Bitboard enemy_queens = pos->queens & enemy;
    const Bitboard enemy_rooks = pos->rooks & enemy;
    const Bitboard seventh = rank7_mask[c];
    // A rook or queen on the seventh earns its bonus only if enemy pawns stand there or the enemy
    // king is on the eighth.
    const int seventh_bonus =
        (pos->pawns & enemy & seventh) || (enemy_king & rank8_mask[c]);
    int op = 0, eg = 0;
    int threats = 0;  // heavy targets seen through the pawn frame
    // The sets and the king-attack account are gathered here and stored once at the end: the
    // loops then keep them in registers instead of updating the record piece by piece.
    Bitboard att_knight = 0, att_bishop = 0, xray_bishop = 0, att_rook = 0, xray_rook = 0,
             att_queen = 0;
    int32_t king_attack = 0;
    const bool one_wing = ei->flags & FLAG_ONE_WING;

    for (Bitboard b = pos->knights & own; b;) {
        const int q = pop_lsb(b);
        const Bitboard a = knight_attacks[q];
        att_knight |= a;
        if (one_wing) eg += 20;
        // Touching the zone is enough to register the attacker; its ring hits may be zero and the
        // weight still counts.
        if (a & zone) king_attack += attacker_entry(a & ring, KING_ATTACK_WEIGHT_KNIGHT);
        const int m = popcount(a & mobility_area);
        op += 6 * m;
        eg += 8 * m;
        op += outpost_value(pos, ei, c, q) / 2;
    }

    for (Bitboard b = pos->bishops & own; b;) {
        const int q = pop_lsb(b);
        const Bitboard a = bishop_attacks(q, occ);
        // Seen through the queens: other squares only when a queen stops a line.
        const Bitboard x = (a & pos->queens) ? bishop_attacks(q, occ & ~pos->queens) : a;
        att_bishop |= a;
        xray_bishop |= x;
        if (x & zone) king_attack += attacker_entry(x & ring, KING_ATTACK_WEIGHT_BISHOP);
        const int m = popcount(a & mobility_area);
        op += 3 * m;
        eg += 3 * m;
        const Bitboard reach = bishop_attacks(q, blockers) & frame_targets;
        // This adds to the ring-hit counter alone, without a new attacker or weight. A bishop
        // passing both zone tests with two ring hits therefore adds them twice, 4 in all.
        if (reach & zone) king_attack += popcount(x & ring);
        // King and queen share one test, so reaching both still adds 6; a rook reached as well
        // makes it 10.
        if (reach & (enemy_king | enemy_queens)) threats += 6;
        if (reach & enemy_rooks) threats += 4;
        const int r = popcount(reach);
        op += 2 * r;
        eg += 2 * r;
        // The penalty comes on top of the reach score: two squares net -6 and -46, while three
        // give +6 and +6.
        if (r < 3) {
            op -= 10;
            eg -= 50;
        }
        op += outpost_value(pos, ei, c, q) / 3;
    }

    for (Bitboard b = pos->rooks & own; b;) {
        const int q = pop_lsb(b);
        const Bitboard a = rook_attacks(q, occ);
        // Seen through the rooks and queens: other squares only when one stops a line.
        const Bitboard heavy = pos->rooks | pos->queens;
        const Bitboard x = (a & heavy) ? rook_attacks(q, occ & ~heavy) : a;
        att_rook |= a;
        xray_rook |= x;
        if (x & zone) king_attack += attacker_entry(x & ring, KING_ATTACK_WEIGHT_ROOK);
        const int m = popcount(a & mobility_area);
        op += m;
        eg += 2 * m;
        const Bitboard reach = rook_attacks(q, blockers) & frame_targets;
        if (reach & (enemy_king | enemy_queens)) threats += 4;
        const int r = popcount(reach);
        if (r < 3) {
            op -= 10;
            eg -= 50;
        }
        op += 3 * r;
        eg += 3 * r;
        if (reach & zone) king_attack += popcount(x & ring);
        if ((square_bit[q] & seventh) && seventh_bonus) {
            op += 20;
            eg += 40;
        }
    }

    for (Bitboard b = pos->queens & own; b;) {
        const int q = pop_lsb(b);
        const Bitboard a = bishop_attacks(q, occ) | rook_attacks(q, occ);
        att_queen |= a;
        if (a & zone) {
            king_attack += attacker_entry(a & ring, KING_ATTACK_WEIGHT_QUEEN);
            // Own pawns bearing on the ring count as one more attacker, without weight, but only
            // alongside a queen that touches the zone.
            if (ei->att_pawn[c] & ring) king_attack += KING_ATTACK_ATTACKER_UNIT;
        }
        const int m = popcount(a & mobility_area);
        op += m;
        eg += 2 * m;
        const Bitboard reach =
            (bishop_attacks(q, blockers) | rook_attacks(q, blockers)) & frame_targets;
        const int r = popcount(reach);
        if (r < 3) {
            op -= 10;
            eg -= 50;
        }
        op += r;
        eg += 2 * r;
        if (reach & zone) king_attack += popcount(a & ring);
        if (reach & enemy_king) threats += 2;
        if ((square_bit[q] & seventh) && seventh_bonus) {
            op += 10;
            eg += 20;
        }
    }

    ei->att_knight[c] = att_knight;
    ei->att_bishop[c] = att_bishop;
    ei->xray_bishop[c] = xray_bishop;
    ei->att_rook[c] = att_rook;
    ei->xray_rook[c] = xray_rook;
    ei->att_queen[c] = att_queen;
    // Filed under the colour whose king is attacked, and added so that earlier entries survive.
    ei->king_attack[them] += king_attack;
    ei->att_king[c] = king_attacks[pos->king_sq[c] & 63];
    // Needs att_king from the line above. The x-ray sets are left out, so only direct attacks
    // count.
    ei->att_all[c] =
        att_queen | att_rook | att_knight | ei->att_pawn[c] | att_bishop | ei->att_king[c];
    op += 4 * threats;
    eg += 3 * threats;
    add_score(ei, c, op, eg);
}
