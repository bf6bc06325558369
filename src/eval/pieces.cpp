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

// An opening and an endgame weight of one term.
struct TermWeight {
    int open, end;
};

// Per square of the mobility area (not own men, not attacked by an enemy pawn) a piece attacks.
constexpr TermWeight KNIGHT_MOBILITY = {6, 8};
constexpr TermWeight BISHOP_MOBILITY = {3, 3};
constexpr TermWeight ROOK_MOBILITY = {1, 2};
constexpr TermWeight QUEEN_MOBILITY = {1, 2};
// Per square a slider reaches through the pawn frame: the lines blocked by every pawn only (and
// by the own king once it may no longer castle), own blockers not counted.
constexpr TermWeight BISHOP_FRAME_REACH = {2, 2};
constexpr TermWeight ROOK_FRAME_REACH = {3, 3};
constexpr TermWeight QUEEN_FRAME_REACH = {1, 2};
// A slider that reaches fewer squares than this through the frame is shut in, and pays for it.
constexpr int SHUT_IN_REACH = 3;
constexpr TermWeight SHUT_IN_PENALTY = {-10, -50};
// Heavy targets a slider sees through the frame, in threat units, and what a unit is worth.
constexpr int BISHOP_SEES_KING_OR_QUEEN = 6;
constexpr int BISHOP_SEES_ROOK = 4;
constexpr int ROOK_SEES_KING_OR_QUEEN = 4;
constexpr int QUEEN_SEES_KING = 2;
constexpr TermWeight FRAME_THREAT_UNIT = {4, 3};
// A knight's endgame bonus when every pawn stands on one wing.
constexpr int KNIGHT_ONE_WING_END = 20;
// A rook or queen on the seventh rank while enemy pawns stand there or the enemy king is on the
// eighth.
constexpr TermWeight ROOK_ON_SEVENTH = {20, 40};
constexpr TermWeight QUEEN_ON_SEVENTH = {10, 20};
// A knight scores this share of outpost_value (one half), a bishop this one (one third).
constexpr int KNIGHT_OUTPOST_DIVISOR = 2;
constexpr int BISHOP_OUTPOST_DIVISOR = 3;

// Three counters share one word, so plain addition tallies them all as long as the ring hits and
// the weights each total below 1024. A knight hitting two ring squares gives 2 + 2 * 1024 +
// 1048576 = 1050626.
inline int32_t attacker_entry(Bitboard hits_ring, int weight) {
    return popcount(hits_ring) + weight * KING_ATTACK_WEIGHT_UNIT + KING_ATTACK_ATTACKER_UNIT;
}

// What every piece of colour c is scored against: the sets of the board and of the enemy king
// that each piece type reads, made once per colour.
struct PieceSurroundings {
    Bitboard occupied;
    Bitboard ring;           // the enemy king's ring
    Bitboard zone;           // the enemy king's danger zone
    Bitboard mobility_area;  // neither own men nor squares an enemy pawn attacks
    Bitboard blockers;       // the pawn frame: every pawn, and the own king once it cannot castle
    Bitboard frame_targets;  // every square but the own men of the frame
    Bitboard enemy_king, enemy_queens, enemy_rooks;
    Bitboard seventh;        // the colour's seventh rank
    bool seventh_bonus;      // enemy pawns on the seventh or the enemy king on the eighth
    bool one_wing;           // every pawn stands on one wing
};

// The sets and scores the piece types add up. They are kept in this local record and stored
// in EvalInfo once at the end: the loops then keep them in registers instead of updating the
// record piece by piece.
struct PieceTally {
    int open = 0, end = 0;
    int threats = 0;  // heavy targets seen through the pawn frame, in threat units
    Bitboard att_knight = 0, att_bishop = 0, xray_bishop = 0, att_rook = 0, xray_rook = 0, att_queen = 0;
    int32_t king_attack = 0;  // the enemy king's account (king_attack of EvalInfo)

    void add(TermWeight weight, int count = 1) {
        open += weight.open * count;
        end += weight.end * count;
    }
};

// The surroundings of colour c's pieces in pos.
PieceSurroundings surroundings_of(const Position* pos, const EvalInfo* ei, int c) {
    const int them = c ^ 1;
    const Bitboard own = pos->colors[c];
    const Bitboard enemy = pos->colors[them];
    PieceSurroundings around;
    around.occupied = pos->occupied;
    around.ring = ei->king_ring[them];
    around.zone = ei->danger_zone[them];
    around.mobility_area = ~own & ~ei->att_pawn[them];
    around.blockers = pos->pawns;
    if (!castle_rights_of(pos, c)) around.blockers |= pos->kings & own;
    around.frame_targets = ~(own & around.blockers);
    around.enemy_king = pos->kings & enemy;
    around.enemy_queens = pos->queens & enemy;
    around.enemy_rooks = pos->rooks & enemy;
    around.seventh = rank7_mask[c];
    around.seventh_bonus = (pos->pawns & enemy & around.seventh) || (around.enemy_king & rank8_mask[c]);
    around.one_wing = ei->flags & FLAG_ONE_WING;
    return around;
}

// Reach through the frame: the shut-in penalty below SHUT_IN_REACH squares, and the squares'
// weight.
void add_frame_reach(PieceTally* tally, int reach, TermWeight per_square) {
    if (reach < SHUT_IN_REACH) tally->add(SHUT_IN_PENALTY);
    tally->add(per_square, reach);
}

// Each piece type's pass: its attack sets, its share of the enemy king's account and its scores,
// added to the tally, the pieces taken lowest square first.
void eval_knights(const Position* pos, const EvalInfo* ei, int c, const PieceSurroundings& around,
                  PieceTally* tally) {
    for (Bitboard b = pos->knights & pos->colors[c]; b;) {
        const int q = pop_lsb(b);
        const Bitboard a = knight_attacks[q];
        tally->att_knight |= a;
        if (around.one_wing) tally->end += KNIGHT_ONE_WING_END;
        if (a & around.zone) tally->king_attack += attacker_entry(a & around.ring, KING_ATTACK_WEIGHT_KNIGHT);
        tally->add(KNIGHT_MOBILITY, popcount(a & around.mobility_area));
        tally->open += outpost_value(pos, ei, c, q) / KNIGHT_OUTPOST_DIVISOR;
    }
}

void eval_bishops(const Position* pos, const EvalInfo* ei, int c, const PieceSurroundings& around,
                  PieceTally* tally) {
    for (Bitboard b = pos->bishops & pos->colors[c]; b;) {
        const int q = pop_lsb(b);
        const Bitboard a = bishop_attacks(q, around.occupied);
        // Seen through the queens: other squares only when a queen stops a line.
        const Bitboard x = (a & pos->queens) ? bishop_attacks(q, around.occupied & ~pos->queens) : a;
        tally->att_bishop |= a;
        tally->xray_bishop |= x;
        if (x & around.zone) tally->king_attack += attacker_entry(x & around.ring, KING_ATTACK_WEIGHT_BISHOP);
        tally->add(BISHOP_MOBILITY, popcount(a & around.mobility_area));
        const Bitboard reach = bishop_attacks(q, around.blockers) & around.frame_targets;
        if (reach & around.zone) tally->king_attack += popcount(x & around.ring);
        if (reach & (around.enemy_king | around.enemy_queens)) tally->threats += BISHOP_SEES_KING_OR_QUEEN;
        if (reach & around.enemy_rooks) tally->threats += BISHOP_SEES_ROOK;
        add_frame_reach(tally, popcount(reach), BISHOP_FRAME_REACH);
        tally->open += outpost_value(pos, ei, c, q) / BISHOP_OUTPOST_DIVISOR;
    }
}

void eval_rooks(const Position* pos, int c, const PieceSurroundings& around, PieceTally* tally) {
    // Seen through the rooks and queens: other squares only when one stops a line.
    const Bitboard heavy = pos->rooks | pos->queens;
    for (Bitboard b = pos->rooks & pos->colors[c]; b;) {
        const int q = pop_lsb(b);
        const Bitboard a = rook_attacks(q, around.occupied);
        const Bitboard x = (a & heavy) ? rook_attacks(q, around.occupied & ~heavy) : a;
        tally->att_rook |= a;
        tally->xray_rook |= x;
        if (x & around.zone) tally->king_attack += attacker_entry(x & around.ring, KING_ATTACK_WEIGHT_ROOK);
        tally->add(ROOK_MOBILITY, popcount(a & around.mobility_area));
        const Bitboard reach = rook_attacks(q, around.blockers) & around.frame_targets;
        if (reach & (around.enemy_king | around.enemy_queens)) tally->threats += ROOK_SEES_KING_OR_QUEEN;
        add_frame_reach(tally, popcount(reach), ROOK_FRAME_REACH);
        if (reach & around.zone) tally->king_attack += popcount(x & around.ring);
        if ((square_bit[q] & around.seventh) && around.seventh_bonus) tally->add(ROOK_ON_SEVENTH);
    }
}

void eval_queens(const Position* pos, const EvalInfo* ei, int c, const PieceSurroundings& around,
                 PieceTally* tally) {
    for (Bitboard b = pos->queens & pos->colors[c]; b;) {
        const int q = pop_lsb(b);
        const Bitboard a = bishop_attacks(q, around.occupied) | rook_attacks(q, around.occupied);
        tally->att_queen |= a;
        if (a & around.zone) {
            tally->king_attack += attacker_entry(a & around.ring, KING_ATTACK_WEIGHT_QUEEN);
            // Pawns of its own that reach the ring count as one more attacker.
            if (ei->att_pawn[c] & around.ring) tally->king_attack += KING_ATTACK_ATTACKER_UNIT;
        }
        tally->add(QUEEN_MOBILITY, popcount(a & around.mobility_area));
        const Bitboard reach =
            (bishop_attacks(q, around.blockers) | rook_attacks(q, around.blockers)) & around.frame_targets;
        add_frame_reach(tally, popcount(reach), QUEEN_FRAME_REACH);
        if (reach & around.zone) tally->king_attack += popcount(a & around.ring);
        if (reach & around.enemy_king) tally->threats += QUEEN_SEES_KING;
        if ((square_bit[q] & around.seventh) && around.seventh_bonus) tally->add(QUEEN_ON_SEVENTH);
    }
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

void eval_pieces(const Position* pos, EvalInfo* ei, int c) {
    const PieceSurroundings around = surroundings_of(pos, ei, c);
    PieceTally tally;
    eval_knights(pos, ei, c, around, &tally);
    eval_bishops(pos, ei, c, around, &tally);
    eval_rooks(pos, c, around, &tally);
    eval_queens(pos, ei, c, around, &tally);

    const int them = c ^ 1;
    ei->att_knight[c] = tally.att_knight;
    ei->att_bishop[c] = tally.att_bishop;
    ei->xray_bishop[c] = tally.xray_bishop;
    ei->att_rook[c] = tally.att_rook;
    ei->xray_rook[c] = tally.xray_rook;
    ei->att_queen[c] = tally.att_queen;
    ei->king_attack[them] += tally.king_attack;
    ei->att_king[c] = king_attacks[pos->king_sq[c] & 63];
    ei->att_all[c] = tally.att_queen | tally.att_rook | tally.att_knight | ei->att_pawn[c] | tally.att_bishop |
                     ei->att_king[c];
    tally.add(FRAME_THREAT_UNIT, tally.threats);
    add_score(ei, c, tally.open, tally.end);
}
