// Pseudo-legal generators: captures and promotions, quiet moves and castling.
#include "movegen/generate.h"

#include "board/bitboard.h"
#include "movegen/attacks.h"
#include "search/stats.h"

namespace {

// Squares the king passes for each castling move must be empty and unattacked.
struct CastleRule {
    Move move;
    int right;
    Bitboard empty;
    Bitboard safe;
};

constexpr Bitboard bit(int sq) { return Bitboard(1) << sq; }

constexpr CastleRule castle_rules[2][2] = {
    {{MOVE_WK_CASTLE, CASTLE_WK, bit(F1) | bit(G1), bit(E1) | bit(F1) | bit(G1)},
     {MOVE_WQ_CASTLE, CASTLE_WQ, bit(B1) | bit(C1) | bit(D1), bit(C1) | bit(D1) | bit(E1)}},
    {{MOVE_BK_CASTLE, CASTLE_BK, bit(F8) | bit(G8), bit(E8) | bit(F8) | bit(G8)},
     {MOVE_BQ_CASTLE, CASTLE_BQ, bit(B8) | bit(C8) | bit(D8), bit(C8) | bit(D8) | bit(E8)}},
};

// Quiet moves, optionally filtered by the gain table: the one loop serves both generators.
template <bool FILTER>
void quiets(const Position* pos, MoveList* list, int threshold) {
    const int us = pos->side;
    const Bitboard own = pos->colors[us];
    const Bitboard empty = ~pos->occupied;
    const int32_t* gains = gain[us];
    auto emit = [&](Move m) {
        if (!FILTER || gains[stat_index(m)] >= threshold) list_add(list, m);
    };
    list->count = 0;

    for (int i = 0; i < 2; i++)
        if (castle_can_move(pos, i)) emit(castle_rules[us][i].move);

    const Bitboard pawns = pos->pawns & own;
    Bitboard single, dbl;
    if (us == WHITE) {
        single = pawns & (empty >> 8) & ~rank7_mask[WHITE];
        dbl = pawns & rank_mask[1] & (empty >> 8) & (empty >> 16);
    } else {
        single = pawns & (empty << 8) & ~rank7_mask[BLACK];
        dbl = pawns & rank_mask[6] & (empty << 8) & (empty << 16);
    }
    const int push = us == WHITE ? 8 : -8;
    while (single) {
        const int from = pop_lsb(single);
        emit(make_move_word(from, from + push, PAWN));
    }
    while (dbl) {
        const int from = pop_lsb(dbl);
        emit(make_move_word(from, from + 2 * push, PAWN, 0, 0, MOVE_DOUBLE_PUSH));
    }

    for (int type = KNIGHT; type <= KING; type++) {
        Bitboard pieces;
        switch (type) {
        case KNIGHT: pieces = pos->knights; break;
        case BISHOP: pieces = pos->bishops; break;
        case ROOK: pieces = pos->rooks; break;
        case QUEEN: pieces = pos->queens; break;
        default: pieces = pos->kings; break;
        }
        pieces &= own;
        while (pieces) {
            const int from = pop_lsb(pieces);
            Bitboard targets = piece_attacks(type, from, pos->occupied) & empty;
            while (targets) emit(make_move_word(from, pop_lsb(targets), type));
        }
    }
}

}  // namespace

Bitboard piece_attacks(int type, int sq, Bitboard occ) {
    switch (type) {
    case KNIGHT: return knight_attacks[sq];
    case BISHOP: return bishop_attacks(sq, occ);
    case ROOK: return rook_attacks(sq, occ);
    case QUEEN: return queen_attacks(sq, occ);
    case KING: return king_attacks[sq];
    default: return 0;
    }
}

int castle_can_move(const Position* pos, int queen_side) {
    const int us = pos->side;
    const CastleRule& r = castle_rules[us][queen_side];
    if (!(pos->castle & r.right)) return 0;
    // The rights are cleared whenever king or rook leaves, but a FEN may claim rights
    // without the pieces; never castle a missing king or rook.
    const Bitboard own = pos->colors[us];
    const int home = us == WHITE ? E1 : E8;
    const int rook = (us == WHITE ? A1 : A8) + (queen_side ? 0 : 7);
    if (!(pos->kings & own & square_bit[home]) || !(pos->rooks & own & square_bit[rook])) return 0;
    if (pos->occupied & r.empty) return 0;
    return any_attacked(pos, us ^ 1, r.safe) ? 0 : 1;
}

int en_passant_ready(const Position* pos) {
    const int ep = pos->ep;
    if (ep < 0 || ep > 63) return 0;
    const int us = pos->side;
    if (rank_of(ep) != (us == WHITE ? 5 : 2)) return 0;
    if (pos->occupied & square_bit[ep]) return 0;
    const int victim = us == WHITE ? ep - 8 : ep + 8;
    return (pos->pawns & pos->colors[us ^ 1] & square_bit[victim]) ? 1 : 0;
}

Move castle_move(int side, int queen_side) { return castle_rules[side][queen_side].move; }

void gen_captures(const Position* pos, MoveList* list) {
    const int us = pos->side;
    const int them = us ^ 1;
    const Bitboard own = pos->colors[us];
    const Bitboard targets = pos->colors[them] & ~pos->kings;
    const Bitboard pawns = pos->pawns & own;
    list->count = 0;

    Bitboard promoting = pawns & rank7_mask[us];
    while (promoting) {
        const int from = pop_lsb(promoting);
        const int ahead = from + (us == WHITE ? 8 : -8);
        if (!(pos->occupied & square_bit[ahead])) {
            list_add(list, make_move_word(from, ahead, PAWN, 0, QUEEN, MOVE_PROMOTION));
            list_add(list, make_move_word(from, ahead, PAWN, 0, KNIGHT, MOVE_PROMOTION));
        }
        Bitboard caps = pawn_attacks[from][us] & targets;
        while (caps) {
            const int to = pop_lsb(caps);
            list_add(list, make_move_word(from, to, PAWN, pos->board[to], QUEEN, MOVE_PROMOTION));
            list_add(list, make_move_word(from, to, PAWN, pos->board[to], KNIGHT, MOVE_PROMOTION));
        }
    }

    Bitboard others = pawns & ~rank7_mask[us];
    while (others) {
        const int from = pop_lsb(others);
        Bitboard caps = pawn_attacks[from][us] & targets;
        while (caps) {
            const int to = pop_lsb(caps);
            list_add(list, make_move_word(from, to, PAWN, pos->board[to]));
        }
    }

    if (en_passant_ready(pos)) {
        Bitboard capturers = pawn_attacks[pos->ep][them] & pawns;
        while (capturers) {
            const int from = pop_lsb(capturers);
            list_add(list, make_move_word(from, pos->ep, PAWN, PAWN, 0, MOVE_EN_PASSANT));
        }
    }

    for (int type = KNIGHT; type <= KING; type++) {
        Bitboard pieces;
        switch (type) {
        case KNIGHT: pieces = pos->knights; break;
        case BISHOP: pieces = pos->bishops; break;
        case ROOK: pieces = pos->rooks; break;
        case QUEEN: pieces = pos->queens; break;
        default: pieces = pos->kings; break;
        }
        pieces &= own;
        while (pieces) {
            const int from = pop_lsb(pieces);
            Bitboard caps = piece_attacks(type, from, pos->occupied) & targets;
            while (caps) {
                const int to = pop_lsb(caps);
                list_add(list, make_move_word(from, to, type, pos->board[to]));
            }
        }
    }
}

void gen_quiets(const Position* pos, MoveList* list) { quiets<false>(pos, list, 0); }

void gen_quiets_above(const Position* pos, MoveList* list, int threshold) {
    quiets<true>(pos, list, threshold);
}
