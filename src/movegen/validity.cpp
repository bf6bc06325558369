// Can a move remembered from elsewhere (hash move, killer) be played here?
#include "movegen/validity.h"

#include "board/bitboard.h"
#include "movegen/attacks.h"
#include "movegen/generate.h"

namespace {

// The destination holds what the word says was captured there: nothing, or an enemy piece
// other than the king.
bool target_matches(const Position* pos, int to, int captured) {
    // The board gives a piece's type without its colour, so a matching type can still be the
    // mover's own piece; the last test settles that.
    if (pos->board[to] != captured) return false;
    if (captured == 0) return true;
    if (captured == KING) return false;
    return (pos->colors[pos->side ^ 1] & square_bit[to]) != 0;
}

bool pawn_move_valid(const Position* pos, Move move, int from, int to) {
    const int us = pos->side;
    if (move & MOVE_EN_PASSANT) {
        // Only the exact word of the generators: a diagonal step onto the en-passant square.
        if (move != make_move_word(from, to, PAWN, PAWN, 0, MOVE_EN_PASSANT)) return false;
        if (to != pos->ep || !en_passant_ready(pos)) return false;
        if (!(pawn_attacks[from][us] & square_bit[to])) return false;
        // The pin test in is_move_valid covers only the moving pawn, while en passant also empties
        // the captured pawn's square and so can open a line to the king.
        return en_passant_keeps_king_safe(pos, from, to);
    }
    const int captured = move_captured(move);
    const int promoted = move_promoted(move);
    if (promoted > QUEEN || promoted == PAWN) return false;
    if (!target_matches(pos, to, captured)) return false;
    // Counted in the mover's forward direction, so one set of numbers serves both colours: e7 to
    // e5 is 52 - 36 = 16 for Black.
    const int step = us == WHITE ? to - from : from - to;
    Move flags = 0;
    if (captured) {
        if (step != 7 && step != 9) return false;
        if (!(pawn_attacks[from][us] & square_bit[to])) return false;  // no wrap over the edge
    } else if (step == 16) {
        if (rank_of(from) != (us == WHITE ? 1 : 6)) return false;
        if (pos->occupied & square_bit[(from + to) / 2]) return false;
        flags = MOVE_DOUBLE_PUSH;
    } else if (step != 8) {
        return false;
    }
    const int last_rank = (square_bit[to] & rank8_mask[us]) != 0;
    if (last_rank != (promoted != 0)) return false;
    // Overwriting flags loses nothing, since a double push never reaches the last rank.
    if (promoted) flags = MOVE_PROMOTION;
    // Comparing the whole rebuilt word also refuses a stray or missing flag.
    return move == make_move_word(from, to, PAWN, captured, promoted, flags);
}

}  // namespace

// No step asks whether a non-king move answers an existing check, which is why the side to move
// must not be in check.
bool is_move_valid(const Position* pos, Move move, Bitboard pinned) {
    if (move == 0) return false;
    const int us = pos->side;
    const int from = move_from(move);
    const int to = move_to(move);
    const int type = move_piece(move);
    if (pos->board[from] != type || !(pos->colors[us] & square_bit[from])) return false;
    const int king = pos->king_sq[us];
    // A pinned piece must stay on its line: seen from the new square, the king lies in the same
    // direction as before. Capturing the pinning piece passes.
    if ((pinned & square_bit[from]) && direction[to][king] != direction[from][king]) return false;

    switch (type) {
    case PAWN:
        return pawn_move_valid(pos, move, from, to);
    case KNIGHT:
    case BISHOP:
    case ROOK:
    case QUEEN: {
        const int captured = move_captured(move);
        if (move != make_move_word(from, to, type, captured)) return false;
        if (!target_matches(pos, to, captured)) return false;
        return (piece_attacks(type, from, pos->occupied) & square_bit[to]) != 0;
    }
    case KING: {
        const int captured = move_captured(move);
        if (move & MOVE_CASTLE) {
            for (int i = 0; i < 2; i++)
                if (move == castle_move(pos, i)) return castle_can_move(pos, i);
            return false;
        }
        if (move != make_move_word(from, to, KING, captured)) return false;
        if (!target_matches(pos, to, captured)) return false;
        if (!(king_attacks[from] & square_bit[to])) return false;
        // The king's old square is emptied first, so that the king cannot shield its new square
        // from a slider.
        return !is_attacked(pos, pos->occupied ^ square_bit[from], to, us ^ 1);
    }
    default:
        return false;
    }
}
