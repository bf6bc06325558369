// Can a move remembered from elsewhere (hash move, killer) be played here?
#include "movegen/validity.h"

#include "board/bitboard.h"
#include "movegen/attacks.h"
#include "movegen/generate.h"

namespace {

// The destination holds what the word says was captured there: nothing, or an enemy piece
// other than the king.
int target_matches(const Position* pos, int to, int captured) {
    if (pos->board[to] != captured) return 0;
    if (captured == 0) return 1;
    if (captured == KING) return 0;
    return (pos->colors[pos->side ^ 1] & square_bit[to]) ? 1 : 0;
}

int pawn_move_valid(const Position* pos, Move move, int from, int to) {
    const int us = pos->side;
    if (move & MOVE_EN_PASSANT) {
        // Only the exact word of the generators: a diagonal step onto the en-passant square.
        if (move != make_move_word(from, to, PAWN, PAWN, 0, MOVE_EN_PASSANT)) return 0;
        if (to != pos->ep || !en_passant_ready(pos)) return 0;
        if (!(pawn_attacks[from][us] & square_bit[to])) return 0;
        return en_passant_keeps_king_safe(pos, from, to);
    }
    const int captured = move_captured(move);
    const int promoted = move_promoted(move);
    if (promoted > QUEEN || promoted == PAWN) return 0;
    if (!target_matches(pos, to, captured)) return 0;
    const int step = us == WHITE ? to - from : from - to;
    Move flags = 0;
    if (captured) {
        if (step != 7 && step != 9) return 0;
        if (!(pawn_attacks[from][us] & square_bit[to])) return 0;  // no wrap over the edge
    } else if (step == 16) {
        if (rank_of(from) != (us == WHITE ? 1 : 6)) return 0;
        if (pos->occupied & square_bit[(from + to) / 2]) return 0;
        flags = MOVE_DOUBLE_PUSH;
    } else if (step != 8) {
        return 0;
    }
    const int last_rank = (square_bit[to] & rank8_mask[us]) != 0;
    if (last_rank != (promoted != 0)) return 0;
    if (promoted) flags = MOVE_PROMOTION;
    return move == make_move_word(from, to, PAWN, captured, promoted, flags) ? 1 : 0;
}

}  // namespace

int is_move_valid(const Position* pos, Move move, Bitboard pinned) {
    if (move == 0) return 0;
    const int us = pos->side;
    const int from = move_from(move);
    const int to = move_to(move);
    const int type = move_piece(move);
    if (pos->board[from] != type || !(pos->colors[us] & square_bit[from])) return 0;
    const int king = pos->king_sq[us];
    if ((pinned & square_bit[from]) && direction[to][king] != direction[from][king]) return 0;

    switch (type) {
    case PAWN:
        return pawn_move_valid(pos, move, from, to);
    case KNIGHT:
    case BISHOP:
    case ROOK:
    case QUEEN: {
        const int captured = move_captured(move);
        if (move != make_move_word(from, to, type, captured)) return 0;
        if (!target_matches(pos, to, captured)) return 0;
        return (piece_attacks(type, from, pos->occupied) & square_bit[to]) ? 1 : 0;
    }
    case KING: {
        const int captured = move_captured(move);
        if (move & MOVE_CASTLE) {
            for (int i = 0; i < 2; i++)
                if (move == castle_move(pos, i)) return castle_can_move(pos, i);
            return 0;
        }
        if (move != make_move_word(from, to, KING, captured)) return 0;
        if (!target_matches(pos, to, captured)) return 0;
        if (!(king_attacks[from] & square_bit[to])) return 0;
        return is_attacked(pos, pos->occupied ^ square_bit[from], to, us ^ 1) ? 0 : 1;
    }
    default:
        return 0;
    }
}
