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

// See castle_can_move.
inline int castling_allowed(const Position* pos, int queen_side) {
    const int us = pos->side;
    const CastleRule& r = castle_rules[us][queen_side];
    if (!(pos->castle & r.right)) return 0;
    if (pos->occupied & r.empty) return 0;
    // The rights are cleared whenever king or rook leaves, but a FEN may claim rights
    // without the pieces; never castle a missing king or rook.
    const Bitboard own = pos->colors[us];
    const int home = us == WHITE ? E1 : E8;
    const int rook = (us == WHITE ? A1 : A8) + (queen_side ? 0 : 7);
    if (!(pos->kings & own & square_bit[home]) || !(pos->rooks & own & square_bit[rook])) return 0;
    return any_attacked(pos, us ^ 1, r.safe) ? 0 : 1;
}

// ------------------------------------------------------------------------------ sinks

// The list being filled. The count is kept here, in a register, and stored once at the end.
struct Output {
    MoveList* list;
    int count;
};

inline void push(Output& out, Move m) {
    if (out.count < MOVE_LIST_CAPACITY) out.list->items[out.count++].move = m;
}

// A sink answers five calls: restrict (which of a piece's targets it wants), movable (which of
// a set of pawns it lets make the same step), add (append a move), add_promotion (append a
// promotion) and add_en_passant (append an en-passant capture, which needs its own test).

// Every move.
struct AllMoves {
    Output out;
    Bitboard restrict(int, Bitboard targets) const { return targets; }
    Bitboard movable(Bitboard pawns, int) const { return pawns; }
    void add(Move m) { push(out, m); }
    void add_promotion(Move m) { push(out, m); }
    void add_en_passant(Move m) { push(out, m); }
};

// Quiet moves whose gain entry reaches the threshold.
struct MovesAboveGain {
    Output out;
    const int32_t* gains;
    int threshold;
    Bitboard restrict(int, Bitboard targets) const { return targets; }
    Bitboard movable(Bitboard pawns, int) const { return pawns; }
    void add(Move m) {
        if (gains[stat_index(m)] >= threshold) push(out, m);
    }
    void add_promotion(Move m) { add(m); }
    void add_en_passant(Move m) { add(m); }
};

// Legal moves of a side not in check, with the rules of is_legal. Only a piece on a watched
// square (the king, or a pinned piece) can expose the king by moving, besides an en-passant
// capture; the targets of every other piece are taken as they are, without a test per move.
struct LegalMoves {
    Output out;
    const Position* pos;
    Bitboard pinned;
    Bitboard watched;
    int underpromotions;

    Bitboard restrict(int from, Bitboard targets) const {
        return ((watched >> from) & 1) ? restrict_watched(from, targets) : targets;
    }
    // Kept out of line: the king and pinned pieces are few, the other pieces many.
    [[gnu::noinline]] Bitboard restrict_watched(int from, Bitboard targets) const {
        const int king = pos->king_sq[pos->side];
        Bitboard unsafe = 0;
        for (Bitboard t = targets; t;) {
            const int to = pop_lsb(t);
            const int safe =
                from == king ? king_step_is_safe(pos, to) : stays_on_pin_line(from, to, king);
            if (!safe) unsafe |= square_bit[to];
        }
        return targets & ~unsafe;
    }
    Bitboard movable(Bitboard pawns, int step) const {
        for (Bitboard p = pawns & watched; p;) {
            const int from = pop_lsb(p);
            if (!restrict(from, square_bit[from + step])) pawns ^= square_bit[from];
        }
        return pawns;
    }
    void add(Move m) { push(out, m); }
    void add_promotion(Move m) {
        push(out, m);
        if (underpromotions && move_promoted(m) == QUEEN) {
            const Move plain = m & ~(Move(7) << 22);
            push(out, plain | (Move(ROOK) << 22));
            push(out, plain | (Move(BISHOP) << 22));
        }
    }
    void add_en_passant(Move m) {
        if (is_legal_full(pos, m, pinned)) push(out, m);
    }
};

// ------------------------------------------------------------------------- generators

// The pieces other than pawns with the squares each may go to (own pieces excluded, and what the
// sink rules out), in the order of generation: knights, bishops, rooks, queens, king, each kind
// from the lowest square upward. Collected once and read by both the capture and the quiet pass.
struct PieceReach {
    int from;
    int type;
    Bitboard reach;
};

struct Reaches {
    int count;
    PieceReach items[64];
};

template <int TYPE, typename Sink>
void collect_kind(const Position* pos, Bitboard pieces, const Sink& sink, Reaches* r) {
    const Bitboard not_own = ~pos->colors[pos->side];
    while (pieces) {
        const int from = pop_lsb(pieces);
        const Bitboard reach = piece_attacks(TYPE, from, pos->occupied) & not_own;
        r->items[r->count++] = {from, TYPE, sink.restrict(from, reach)};
    }
}

template <typename Sink>
void collect_reaches(const Position* pos, const Sink& sink, Reaches* r) {
    const Bitboard own = pos->colors[pos->side];
    r->count = 0;
    collect_kind<KNIGHT>(pos, pos->knights & own, sink, r);
    collect_kind<BISHOP>(pos, pos->bishops & own, sink, r);
    collect_kind<ROOK>(pos, pos->rooks & own, sink, r);
    collect_kind<QUEEN>(pos, pos->queens & own, sink, r);
    collect_kind<KING>(pos, pos->kings & own, sink, r);
}

// The collected pieces' moves onto a target set. Captures read the victim from the board.
template <bool CAPTURES, typename Sink>
void add_piece_moves(const Position* pos, const Reaches& r, Bitboard targets, Sink& sink) {
    for (int i = 0; i < r.count; i++) {
        const PieceReach& p = r.items[i];
        Bitboard reach = p.reach & targets;
        while (reach) {
            const int to = pop_lsb(reach);
            sink.add(make_move_word(p.from, to, p.type, CAPTURES ? pos->board[to] : 0));
        }
    }
}

template <typename Sink>
void captures(const Position* pos, const Reaches& pieces, Sink& sink) {
    const int us = pos->side;
    const int them = us ^ 1;
    const Bitboard own = pos->colors[us];
    const Bitboard targets = pos->colors[them] & ~pos->kings;
    const Bitboard pawns = pos->pawns & own;

    Bitboard promoting = pawns & rank7_mask[us];
    while (promoting) {
        const int from = pop_lsb(promoting);
        const int ahead = from + (us == WHITE ? 8 : -8);
        if (sink.restrict(from, ~pos->occupied & square_bit[ahead])) {
            sink.add_promotion(make_move_word(from, ahead, PAWN, 0, QUEEN, MOVE_PROMOTION));
            sink.add_promotion(make_move_word(from, ahead, PAWN, 0, KNIGHT, MOVE_PROMOTION));
        }
        Bitboard caps = sink.restrict(from, pawn_attacks[from][us] & targets);
        while (caps) {
            const int to = pop_lsb(caps);
            sink.add_promotion(make_move_word(from, to, PAWN, pos->board[to], QUEEN, MOVE_PROMOTION));
            sink.add_promotion(make_move_word(from, to, PAWN, pos->board[to], KNIGHT, MOVE_PROMOTION));
        }
    }

    // Only the pawns that have something to take are visited.
    Bitboard others = pawns & ~rank7_mask[us] & pawns_attacking(targets, us);
    while (others) {
        const int from = pop_lsb(others);
        Bitboard caps = sink.restrict(from, pawn_attacks[from][us] & targets);
        while (caps) {
            const int to = pop_lsb(caps);
            sink.add(make_move_word(from, to, PAWN, pos->board[to]));
        }
    }

    if (en_passant_ready(pos)) {
        Bitboard capturers = pawn_attacks[pos->ep][them] & pawns;
        while (capturers) {
            const int from = pop_lsb(capturers);
            sink.add_en_passant(make_move_word(from, pos->ep, PAWN, PAWN, 0, MOVE_EN_PASSANT));
        }
    }

    add_piece_moves<true>(pos, pieces, targets, sink);
}

template <typename Sink>
void quiets(const Position* pos, const Reaches& pieces, Sink& sink) {
    const int us = pos->side;
    const Bitboard own = pos->colors[us];
    const Bitboard empty = ~pos->occupied;

    const int rights = us == WHITE ? CASTLE_WK | CASTLE_WQ : CASTLE_BK | CASTLE_BQ;
    if (pos->castle & rights)
        for (int i = 0; i < 2; i++)
            if (castling_allowed(pos, i)) sink.add(castle_rules[us][i].move);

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
    single = sink.movable(single, push);
    dbl = sink.movable(dbl, 2 * push);
    while (single) {
        const int from = pop_lsb(single);
        sink.add(make_move_word(from, from + push, PAWN));
    }
    while (dbl) {
        const int from = pop_lsb(dbl);
        sink.add(make_move_word(from, from + 2 * push, PAWN, 0, 0, MOVE_DOUBLE_PUSH));
    }

    add_piece_moves<false>(pos, pieces, empty, sink);
}

}  // namespace

int castle_can_move(const Position* pos, int queen_side) { return castling_allowed(pos, queen_side); }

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
    Reaches pieces;
    collect_reaches(pos, sink, &pieces);
    captures(pos, pieces, sink);
    list->count = sink.out.count;
}

void gen_quiets(const Position* pos, MoveList* list) {
    AllMoves sink{{list, 0}};
    Reaches pieces;
    collect_reaches(pos, sink, &pieces);
    quiets(pos, pieces, sink);
    list->count = sink.out.count;
}

void gen_quiets_above(const Position* pos, MoveList* list, int threshold) {
    MovesAboveGain sink{{list, 0}, gain[pos->side], threshold};
    Reaches pieces;
    collect_reaches(pos, sink, &pieces);
    quiets(pos, pieces, sink);
    list->count = sink.out.count;
}

void gen_legal_not_in_check(const Position* pos, MoveList* list, int underpromotions) {
    const Bitboard pinned = pinned_pieces(pos, pos->side);
    LegalMoves sink{{list, 0}, pos, pinned, pinned | square_bit[pos->king_sq[pos->side]],
                    underpromotions};
    Reaches pieces;
    collect_reaches(pos, sink, &pieces);
    captures(pos, pieces, sink);
    quiets(pos, pieces, sink);
    list->count = sink.out.count;
}
