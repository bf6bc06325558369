// Pseudo-legal generators: captures and promotions, quiet moves and castling.
//
// Each generator body is written once, as a template over the kind of list it fills: the plain
// generators keep every move, the gain-filtered one checks the gain table, and the legal list
// drops the moves that leave the king attacked as they come, so it needs no scratch list and no
// second pass; the legal count finds the same moves as the legal list but only counts them,
// a whole target set at a time. The kind is a compile-time constant, so each instance keeps only
// its own tests.
#include "movegen/generate.h"

#include "movegen/attacks.h"
#include "movegen/ordering.h"

namespace {

// See castle_can_move. The squares are checked for attacks without the castling rook, which may
// stand between an enemy slider and the king's destination on the first rank (in standard chess
// the rook is in the corner and shields no square the king needs).
inline int castling_allowed(const Position* pos, int queen_side) {
    const int us = pos->side;
    const int index = castle_index(us, queen_side);
    const CastleRules& rules = pos->castling;
    if (!(pos->castle & (1 << index))) return 0;
    if (pos->occupied & rules.empty[index]) return 0;
    // The rights are cleared whenever king or rook leaves, but a FEN may claim rights
    // without the pieces; never castle a missing king or rook.
    const Bitboard own = pos->colors[us];
    const Bitboard rook = square_bit[rules.rook_from[index]];
    if (!(pos->kings & own & square_bit[rules.king_from[us]]) || !(pos->rooks & own & rook)) return 0;
    return any_attacked(pos, us ^ 1, rules.safe[index], pos->occupied ^ rook) ? 0 : 1;
}

// ------------------------------------------------------------------------ move sinks

// What a generator does with the moves it finds.
enum SinkKind {
    ALL_MOVES,    // keep every move
    ABOVE_GAIN,   // keep the moves whose gain entry reaches the threshold
    LEGAL_MOVES,  // keep the moves that do not expose the king (side not in check)
    COUNT_LEGAL,  // count the moves of LEGAL_MOVES without listing them
};

// The kinds that keep only the moves that do not expose the king.
constexpr bool checks_legality(int kind) { return kind == LEGAL_MOVES || kind == COUNT_LEGAL; }

// The list being filled, with what the kind of sink needs. The count is kept here, in a
// register, and stored into the list once at the end.
struct MoveSink {
    MoveList* list;        // null for COUNT_LEGAL
    int count;
    const int32_t* gains;  // ABOVE_GAIN
    int threshold;         // ABOVE_GAIN
    const Position* pos;   // LEGAL_MOVES, COUNT_LEGAL
    Bitboard pinned;       // LEGAL_MOVES, COUNT_LEGAL: pinned_pieces for the side to move
    Bitboard watched;      // LEGAL_MOVES, COUNT_LEGAL: the pinned pieces and the king
    int underpromotions;   // LEGAL_MOVES, COUNT_LEGAL: follow each queen promotion by rook and bishop
};

inline void push(MoveSink& sink, Move m) {
    if (sink.count < MOVE_LIST_CAPACITY) sink.list->items[sink.count++].move = m;
}

// The targets of a king or pinned piece on `from` that keep the king safe, by the rules of
// is_legal. Kept out of line: such pieces are few, the other pieces many.
[[gnu::noinline]] Bitboard safe_targets(const MoveSink& sink, int from, Bitboard targets) {
    const Position* pos = sink.pos;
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

// The targets of the piece on `from` that the sink accepts. Outside the legal list every target
// is; inside it only the king and the pinned pieces (the watched squares) can expose the king,
// so the other pieces' targets are taken without a test.
template <int KIND>
Bitboard allowed_targets(const MoveSink& sink, int from, Bitboard targets) {
    if constexpr (checks_legality(KIND))
        if ((sink.watched >> from) & 1) return safe_targets(sink, from, targets);
    return targets;
}

// The pawns of a set whose step by `step` squares the sink accepts.
template <int KIND>
Bitboard allowed_pawns(const MoveSink& sink, Bitboard pawns, int step) {
    if constexpr (checks_legality(KIND)) {
        for (Bitboard p = pawns & sink.watched; p;) {
            const int from = pop_lsb(p);
            if (!safe_targets(sink, from, square_bit[from + step])) pawns ^= square_bit[from];
        }
    }
    return pawns;
}

// Appends a move whose legality allowed_targets or allowed_pawns has already settled.
template <int KIND>
void add_move(MoveSink& sink, Move m) {
    if constexpr (KIND == COUNT_LEGAL) {
        sink.count++;
        return;
    }
    if constexpr (KIND == ABOVE_GAIN)
        if (sink.gains[stat_index(m)] < sink.threshold) return;
    push(sink, m);
}

// Appends the promotions of a pawn going to `to`: queen, then knight. The legal list with
// under-promotions puts the rook and the bishop promotion between them.
template <int KIND>
void add_promotions(MoveSink& sink, int from, int to, int captured) {
    if constexpr (KIND == COUNT_LEGAL) {
        sink.count += sink.underpromotions ? 4 : 2;
        return;
    }
    add_move<KIND>(sink, make_move_word(from, to, PAWN, captured, QUEEN, MOVE_PROMOTION));
    if constexpr (KIND == LEGAL_MOVES) {
        if (sink.underpromotions) {
            push(sink, make_move_word(from, to, PAWN, captured, ROOK, MOVE_PROMOTION));
            push(sink, make_move_word(from, to, PAWN, captured, BISHOP, MOVE_PROMOTION));
        }
    }
    add_move<KIND>(sink, make_move_word(from, to, PAWN, captured, KNIGHT, MOVE_PROMOTION));
}

// Appends an en-passant capture, which can uncover the king along the rank and so needs the
// full test in the legal list.
template <int KIND>
void add_en_passant(MoveSink& sink, Move m) {
    if constexpr (checks_legality(KIND))
        if (!is_legal_full(sink.pos, m, sink.pinned)) return;
    add_move<KIND>(sink, m);
}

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

// The legal count takes each piece's moves of both passes here, at once, and collects nothing.
template <int KIND, int TYPE>
void collect_kind(const Position* pos, Bitboard pieces, MoveSink& sink, Reaches* r) {
    const Bitboard not_own = ~pos->colors[pos->side];
    while (pieces) {
        const int from = pop_lsb(pieces);
        const Bitboard reach = piece_attacks(TYPE, from, pos->occupied) & not_own;
        const Bitboard allowed = allowed_targets<KIND>(sink, from, reach);
        if constexpr (KIND == COUNT_LEGAL)
            sink.count += popcount(allowed & ~pos->kings);  // kings are never taken
        else
            r->items[r->count++] = {from, TYPE, allowed};
    }
}

template <int KIND>
void collect_reaches(const Position* pos, MoveSink& sink, Reaches* r) {
    const Bitboard own = pos->colors[pos->side];
    r->count = 0;
    collect_kind<KIND, KNIGHT>(pos, pos->knights & own, sink, r);
    collect_kind<KIND, BISHOP>(pos, pos->bishops & own, sink, r);
    collect_kind<KIND, ROOK>(pos, pos->rooks & own, sink, r);
    collect_kind<KIND, QUEEN>(pos, pos->queens & own, sink, r);
    collect_kind<KIND, KING>(pos, pos->kings & own, sink, r);
}

// The collected pieces' moves onto a target set. Captures read the victim from the board.
template <int KIND, bool CAPTURES>
void add_piece_moves(const Position* pos, const Reaches& r, Bitboard targets, MoveSink& sink) {
    for (int i = 0; i < r.count; i++) {
        const PieceReach& p = r.items[i];
        Bitboard reach = p.reach & targets;
        while (reach) {
            const int to = pop_lsb(reach);
            add_move<KIND>(sink, make_move_word(p.from, to, p.type, CAPTURES ? pos->board[to] : 0));
        }
    }
}

template <int KIND>
void captures(const Position* pos, const Reaches& pieces, MoveSink& sink) {
    const int us = pos->side;
    const int them = us ^ 1;
    const Bitboard own = pos->colors[us];
    const Bitboard targets = pos->colors[them] & ~pos->kings;
    const Bitboard pawns = pos->pawns & own;

    Bitboard promoting = pawns & rank7_mask[us];
    while (promoting) {
        const int from = pop_lsb(promoting);
        const int ahead = from + (us == WHITE ? 8 : -8);
        if (allowed_targets<KIND>(sink, from, ~pos->occupied & square_bit[ahead])) {
            add_promotions<KIND>(sink, from, ahead, 0);
        }
        Bitboard caps = allowed_targets<KIND>(sink, from, pawn_attacks[from][us] & targets);
        while (caps) {
            const int to = pop_lsb(caps);
            add_promotions<KIND>(sink, from, to, pos->board[to]);
        }
    }

    // Only the pawns that have something to take are visited.
    Bitboard others = pawns & ~rank7_mask[us] & pawns_attacking(targets, us);
    while (others) {
        const int from = pop_lsb(others);
        Bitboard caps = allowed_targets<KIND>(sink, from, pawn_attacks[from][us] & targets);
        if constexpr (KIND == COUNT_LEGAL) {
            sink.count += popcount(caps);
            continue;
        }
        while (caps) {
            const int to = pop_lsb(caps);
            add_move<KIND>(sink, make_move_word(from, to, PAWN, pos->board[to]));
        }
    }

    if (en_passant_ready(pos)) {
        Bitboard capturers = pawn_attacks[pos->ep][them] & pawns;
        while (capturers) {
            const int from = pop_lsb(capturers);
            const Move m = make_move_word(from, pos->ep, PAWN, PAWN, 0, MOVE_EN_PASSANT);
            add_en_passant<KIND>(sink, m);
        }
    }

    add_piece_moves<KIND, true>(pos, pieces, targets, sink);
}

template <int KIND>
void quiets(const Position* pos, const Reaches& pieces, MoveSink& sink) {
    const int us = pos->side;
    const Bitboard own = pos->colors[us];
    const Bitboard empty = ~pos->occupied;

    // Castling is generated only when fully legal.
    const int rights = us == WHITE ? CASTLE_WK | CASTLE_WQ : CASTLE_BK | CASTLE_BQ;
    if (pos->castle & rights)
        for (int i = 0; i < 2; i++)
            if (castling_allowed(pos, i)) add_move<KIND>(sink, pos->castling.move[castle_index(us, i)]);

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
    single = allowed_pawns<KIND>(sink, single, push);
    dbl = allowed_pawns<KIND>(sink, dbl, 2 * push);
    if constexpr (KIND == COUNT_LEGAL) {
        sink.count += popcount(single) + popcount(dbl);
    } else {
        while (single) {
            const int from = pop_lsb(single);
            add_move<KIND>(sink, make_move_word(from, from + push, PAWN));
        }
        while (dbl) {
            const int from = pop_lsb(dbl);
            add_move<KIND>(sink, make_move_word(from, from + 2 * push, PAWN, 0, 0, MOVE_DOUBLE_PUSH));
        }
    }

    add_piece_moves<KIND, false>(pos, pieces, empty, sink);
}

// The passes asked for (CAPTURES, QUIETS or both) into the sink, by its rules; returns the number
// of moves.
template <int KIND, bool CAPTURES, bool QUIETS>
[[gnu::always_inline]] inline int generate_passes(const Position* pos, MoveSink& sink) {
    Reaches pieces;
    collect_reaches<KIND>(pos, sink, &pieces);
    if constexpr (CAPTURES) captures<KIND>(pos, pieces, sink);
    if constexpr (QUIETS) quiets<KIND>(pos, pieces, sink);
    return sink.count;
}

// The pseudo-legal list of the passes asked for.
template <bool CAPTURES, bool QUIETS>
[[gnu::always_inline]] inline void list_moves(const Position* pos, MoveList* list) {
    MoveSink sink{};
    sink.list = list;
    list->count = generate_passes<ALL_MOVES, CAPTURES, QUIETS>(pos, sink);
}

// The legal list (LEGAL_MOVES) or count (COUNT_LEGAL, list null) of a side not in check: both
// passes; returns the number of moves.
template <int KIND>
int legal_moves(const Position* pos, MoveList* list, Bitboard pinned, int underpromotions) {
    MoveSink sink{};
    sink.list = list;
    sink.pos = pos;
    sink.pinned = pinned;
    sink.watched = pinned | square_bit[pos->king_sq[pos->side]];
    sink.underpromotions = underpromotions;
    return generate_passes<KIND, true, true>(pos, sink);
}

}  // namespace

int castle_can_move(const Position* pos, int queen_side) {
    return castling_allowed(pos, queen_side);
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

Move castle_move(const Position* pos, int queen_side) {
    return pos->castling.move[castle_index(pos->side, queen_side)];
}

void gen_captures(const Position* pos, MoveList* list) { list_moves<true, false>(pos, list); }

void gen_quiets(const Position* pos, MoveList* list) { list_moves<false, true>(pos, list); }

void gen_quiets_above(const Position* pos, MoveList* list, const int32_t* gains, int threshold) {
    MoveSink sink{};
    sink.list = list;
    sink.gains = gains;
    sink.threshold = threshold;
    list->count = generate_passes<ABOVE_GAIN, false, true>(pos, sink);
}

void gen_legal_not_in_check(const Position* pos, MoveList* list, Bitboard pinned,
                            int underpromotions) {
    list->count = legal_moves<LEGAL_MOVES>(pos, list, pinned, underpromotions);
}

int count_legal_not_in_check(const Position* pos, Bitboard pinned, int underpromotions) {
    return legal_moves<COUNT_LEGAL>(pos, nullptr, pinned, underpromotions);
}
