/*
 * Scores positions from running sums of weight columns, delaying the arithmetic until a score is
 * asked for. A push only records which pieces leave and arrive and marks its entry as not
 * computed. Evaluation then looks down the stack for a computed entry and applies the changes
 * upwards, or rebuilds the top entry from the board. A push reads pos before the move is made,
 * while evaluation needs pos as it stands after it.
 */
#include "nnue/accumulator.h"

#include "board/bitboard.h"
#include "nnue/simd.h"

namespace {

int colour_at(const Position* pos, int square) { return (pos->colors[BLACK] >> square) & 1 ? BLACK : WHITE; }

void add_removed(NnueChange* change, int colour, int type, int square) {
    change->removed[change->removed_count++] = NnuePiece{int8_t(colour), int8_t(type), int8_t(square)};
}

void add_added(NnueChange* change, int colour, int type, int square) {
    change->added[change->added_count++] = NnuePiece{int8_t(colour), int8_t(type), int8_t(square)};
}

// The same piece feeds a different input in each view: a white pawn on e2 (12) is feature 12 for
// White, but 384 + (12 ^ 56) = 436 for Black.
const int16_t* column(const NetParameters& net, int viewer, const NnuePiece& piece) {
    return net.feature_weights[nnue_feature(viewer, piece.colour, piece.type, piece.square)];
}

// Computes entry from the computed entry below it.
void apply_change(const NetParameters& net, const NnueEntry* below, NnueEntry* entry) {
    const NnueChange& change = entry->change;
    for (int viewer = WHITE; viewer <= BLACK; viewer++) {
        const int16_t* added[2];
        const int16_t* removed[2];
        for (int i = 0; i < change.added_count; i++) added[i] = column(net, viewer, change.added[i]);
        for (int i = 0; i < change.removed_count; i++) removed[i] = column(net, viewer, change.removed[i]);
        nnue_update(entry->values[viewer], below->values[viewer], added, change.added_count, removed,
                    change.removed_count);
    }
    entry->computed = true;
}

}  // namespace

void nnue_reset(NnueStack* stack) {
    stack->top = 0;
    // Clearing the root's flag is enough, because each push clears the flag of the entry it
    // reuses.
    stack->entries[0].computed = false;
}

void nnue_push_move(NnueStack* stack, const Position* pos, Move move) {
    NnueEntry* entry = &stack->entries[++stack->top];
    entry->computed = false;
    NnueChange* change = &entry->change;
    change->removed_count = change->added_count = 0;
    const int us = pos->side & 1, from = move_from(move), to = move_to(move), piece = move_piece(move);
    if (move & MOVE_CASTLE) {
        // The king and the rook both move; in Chess960 the move names the king taking its rook.
        const bool king_side = file_of(to) > file_of(from);
        const int rank = rank_of(from);
        // The rook's square comes from the castling data, as the move word need not name it. If a
        // piece's start and end squares coincide in Chess960, it is recorded as both removed and
        // added.
        const int rook_from = pos->castling.rook_from[castle_index(us, king_side ? 0 : 1)];
        add_removed(change, us, KING, from);
        add_removed(change, us, ROOK, rook_from);
        add_added(change, us, KING, make_square(king_side ? 6 : 2, rank));
        add_added(change, us, ROOK, make_square(king_side ? 5 : 3, rank));
        return;
    }
    add_removed(change, us, piece, from);
    if (const int captured = move_captured(move)) {
        // En passant takes a pawn beside the mover, not on the destination: White's e5xd6 has to =
        // 43 and removes the pawn on 35 (d5).
        const int captured_square = (move & MOVE_EN_PASSANT) ? (us == WHITE ? to - 8 : to + 8) : to;
        add_removed(change, us ^ 1, captured, captured_square);
    }
    add_added(change, us, (move & MOVE_PROMOTION) ? move_promoted(move) : piece, to);
}

void nnue_push_null(NnueStack* stack) {
    NnueEntry* entry = &stack->entries[++stack->top];
    entry->computed = false;
    // The pieces stay, but the entry keeps pushes and pops paired; the change of side is read from
    // pos at evaluation.
    entry->change.removed_count = entry->change.added_count = 0;
}

void nnue_refresh(const NetParameters& net, NnueEntry* entry, const Position* pos) {
    for (int viewer = WHITE; viewer <= BLACK; viewer++) {
        int16_t* values = entry->values[viewer];
        for (int i = 0; i < NNUE_HIDDEN; i++) values[i] = net.feature_bias[i];
        Bitboard pieces = pos->occupied;
        while (pieces) {
            const int square = pop_lsb(pieces);
            const int16_t* added = net.feature_weights[nnue_feature(viewer, colour_at(pos, square), pos->board[square], square)];
            nnue_update(values, values, &added, 1, nullptr, 0);
        }
    }
    entry->computed = true;
}

int nnue_evaluate(const NetParameters& net, NnueStack* stack, const Position* pos) {
    NnueEntry* top = &stack->entries[stack->top];
    if (!top->computed) {
        // Walk down to the nearest computed entry while the changes to apply cost less than a
        // refresh, which adds a column for every piece on the board.
        const int refresh_cost = popcount(pos->occupied);
        int below = stack->top, cost = 0;
        // With 10 men on the board, four uncomputed quiet moves cost 8 and are replayed if the
        // entry below them is computed; a fifth brings the cost to 10 and forces a refresh.
        while (below > 0 && !stack->entries[below].computed && cost < refresh_cost) {
            const NnueChange& change = stack->entries[below].change;
            cost += change.added_count + change.removed_count;
            below--;
        }
        if (stack->entries[below].computed && cost < refresh_cost) {
            // Bottom to top, since each entry builds on the one below. The entries between become
            // computed too, so later evaluations can start from them.
            for (int i = below + 1; i <= stack->top; i++) apply_change(net, &stack->entries[i - 1], &stack->entries[i]);
        } else {
            nnue_refresh(net, top, pos);
        }
    }
    const int side = pos->side & 1;
    const int bucket = nnue_output_bucket(popcount(pos->occupied));
    const int16_t* weights = net.output_weights[bucket];
    // The first half of the weights belongs to the side to move, so the two views swap places with
    // the turn.
    const int64_t sum = nnue_screlu_dot(top->values[side], weights) +
                        nnue_screlu_dot(top->values[side ^ 1], weights + NNUE_HIDDEN);
    return nnue_scaled_output(sum, net.output_bias[bucket]);
}
