// Pseudo-legal generators: captures and promotions, quiet moves and castling.
//
// Each generator body is written once, as a template over where its moves go (a "sink"): the
// plain generators append every move, the gain-filtered one checks the gain table, and the
// legal list drops the moves that leave the king attacked as they come, so it needs no scratch
// list and no second pass.
#include "movegen/generate.h"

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

// ------------------------------------------------------------------------------ sinks

// The list being filled. The count is kept here, in a register, and stored once at the end.
struct Output {
    MoveList* list;
    int count;
};

inline void push(Output& out, Move m) {
    if (out.count < MOVE_LIST_CAPACITY) out.list->items[out.count++].move = m;
}

// Every move.
struct AllMoves {
    Output out;
    void add(Move m) { push(out, m); }
};

// Quiet moves whose gain entry reaches the threshold.
struct MovesAboveGain {
    Output out;
    const int32_t* gains;
    int threshold;
    void add(Move m) {
        if (gains[stat_index(m)] >= threshold) push(out, m);
    }
};

// Legal moves of a side not in check. Only moves from a watched square (the king's, or a pinned
// piece's) and en-passant captures can expose the king; every other move is kept untested.
struct LegalMoves {
    Output out;
    const Position* pos;
    Bitboard pinned;
    Bitboard watched;
    int underpromotions;
    void add(Move m) {
        if ((watched & square_bit[move_from(m)]) || (m & MOVE_EN_PASSANT))
            if (!is_legal_full(pos, m, pinned)) return;
        push(out, m);
        if (underpromotions && move_promoted(m) == QUEEN) {
            const Move plain = m & ~(Move(7) << 22);
            push(out, plain | (Move(ROOK) << 22));
            push(out, plain | (Move(BISHOP) << 22));
        }
    }
};

// ------------------------------------------------------------------------- generators

template <int TYPE>
Bitboard attacks_from(int sq, Bitboard occ) {
    if constexpr (TYPE == KNIGHT) return knight_attacks[sq];
    if constexpr (TYPE == BISHOP) return bishop_attacks(sq, occ);
    if constexpr (TYPE == ROOK) return rook_attacks(sq, occ);
    if constexpr (TYPE == QUEEN) return queen_attacks(sq, occ);
    if constexpr (TYPE == KING) return king_attacks[sq];
}

// Moves of the pieces of one type onto a target set: pieces from the lowest square upward,
// targets likewise. Captures read the victim from the board; quiet targets are empty.
template <int TYPE, bool CAPTURES, typename Sink>
void add_piece_moves(const Position* pos, Bitboard pieces, Bitboard targets, Sink& sink) {
    while (pieces) {
        const int from = pop_lsb(pieces);
        Bitboard reach = attacks_from<TYPE>(from, pos->occupied) & targets;
        while (reach) {
            const int to = pop_lsb(reach);
            sink.add(make_move_word(from, to, TYPE, CAPTURES ? pos->board[to] : 0));
        }
    }
}

template <bool CAPTURES, typename Sink>
void add_all_piece_moves(const Position* pos, Bitboard own, Bitboard targets, Sink& sink) {
    add_piece_moves<KNIGHT, CAPTURES>(pos, pos->knights & own, targets, sink);
    add_piece_moves<BISHOP, CAPTURES>(pos, pos->bishops & own, targets, sink);
    add_piece_moves<ROOK, CAPTURES>(pos, pos->rooks & own, targets, sink);
    add_piece_moves<QUEEN, CAPTURES>(pos, pos->queens & own, targets, sink);
    add_piece_moves<KING, CAPTURES>(pos, pos->kings & own, targets, sink);
}

template <typename Sink>
void captures(const Position* pos, Sink& sink) {
    const int us = pos->side;
    const int them = us ^ 1;
    const Bitboard own = pos->colors[us];
    const Bitboard targets = pos->colors[them] & ~pos->kings;
    const Bitboard pawns = pos->pawns & own;

    Bitboard promoting = pawns & rank7_mask[us];
    while (promoting) {
        const int from = pop_lsb(promoting);
        const int ahead = from + (us == WHITE ? 8 : -8);
        if (!(pos->occupied & square_bit[ahead])) {
            sink.add(make_move_word(from, ahead, PAWN, 0, QUEEN, MOVE_PROMOTION));
            sink.add(make_move_word(from, ahead, PAWN, 0, KNIGHT, MOVE_PROMOTION));
        }
        Bitboard caps = pawn_attacks[from][us] & targets;
        while (caps) {
            const int to = pop_lsb(caps);
            sink.add(make_move_word(from, to, PAWN, pos->board[to], QUEEN, MOVE_PROMOTION));
            sink.add(make_move_word(from, to, PAWN, pos->board[to], KNIGHT, MOVE_PROMOTION));
        }
    }

    Bitboard others = pawns & ~rank7_mask[us];
    while (others) {
        const int from = pop_lsb(others);
        Bitboard caps = pawn_attacks[from][us] & targets;
        while (caps) {
            const int to = pop_lsb(caps);
            sink.add(make_move_word(from, to, PAWN, pos->board[to]));
        }
    }

    if (en_passant_ready(pos)) {
        Bitboard capturers = pawn_attacks[pos->ep][them] & pawns;
        while (capturers) {
            const int from = pop_lsb(capturers);
            sink.add(make_move_word(from, pos->ep, PAWN, PAWN, 0, MOVE_EN_PASSANT));
        }
    }

    add_all_piece_moves<true>(pos, own, targets, sink);
}

template <typename Sink>
void quiets(const Position* pos, Sink& sink) {
    const int us = pos->side;
    const Bitboard own = pos->colors[us];
    const Bitboard empty = ~pos->occupied;

    for (int i = 0; i < 2; i++)
        if (castle_can_move(pos, i)) sink.add(castle_rules[us][i].move);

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
        sink.add(make_move_word(from, from + push, PAWN));
    }
    while (dbl) {
        const int from = pop_lsb(dbl);
        sink.add(make_move_word(from, from + 2 * push, PAWN, 0, 0, MOVE_DOUBLE_PUSH));
    }

    add_all_piece_moves<false>(pos, own, empty, sink);
}

}  // namespace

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
    AllMoves sink{{list, 0}};
    captures(pos, sink);
    list->count = sink.out.count;
}

void gen_quiets(const Position* pos, MoveList* list) {
    AllMoves sink{{list, 0}};
    quiets(pos, sink);
    list->count = sink.out.count;
}

void gen_quiets_above(const Position* pos, MoveList* list, int threshold) {
    MovesAboveGain sink{{list, 0}, gain[pos->side], threshold};
    quiets(pos, sink);
    list->count = sink.out.count;
}

void gen_legal_not_in_check(const Position* pos, MoveList* list, int underpromotions) {
    const Bitboard pinned = pinned_pieces(pos, pos->side);
    LegalMoves sink{{list, 0}, pos, pinned, pinned | square_bit[pos->king_sq[pos->side]],
                    underpromotions};
    captures(pos, sink);
    quiets(pos, sink);
    list->count = sink.out.count;
}
