// Making and taking back moves: every field of the position is updated incrementally from the
// move word alone, without looking at what stands on the board. Entries of the key history above
// key_count are kept at zero (taking a move back clears its entry), so a position made and
// unmade is the same record byte for byte.
#include "board/makemove.h"

#include <cstring>

#include "board/bitboard.h"
#include "board/castling.h"
#include "board/dump.h"
#include "board/keys.h"
#include "board/move_text.h"
#include "board/psq.h"
#include "util/log.h"

namespace {

// Bits 12-17 of the move word: moving type plus the castle, double-push and promotion flags.
constexpr int KIND_PAWN = PAWN;
constexpr int KIND_DOUBLE_PUSH = PAWN | int(MOVE_DOUBLE_PUSH >> 12);
constexpr int KIND_PROMOTION = PAWN | int(MOVE_PROMOTION >> 12);
constexpr int KIND_CASTLE = KING | int(MOVE_CASTLE >> 12);

// Bits 18-21: captured type plus the en passant flag.
constexpr int CAPTURE_EN_PASSANT = PAWN | int(MOVE_EN_PASSANT >> 18);

constexpr int move_kind(Move m) { return int((m >> 12) & 63); }
constexpr int move_capture_kind(Move m) { return int((m >> 18) & 15); }

constexpr int SIG_WEIGHT[8] = {0, SIG_PAWN, SIG_KNIGHT, SIG_BISHOP, SIG_ROOK, SIG_QUEEN, 0, 0};

constexpr Bitboard Position::*TYPE_BOARD[8] = {
    nullptr, &Position::pawns, &Position::knights, &Position::bishops,
    &Position::rooks, &Position::queens, &Position::kings, nullptr,
};

constexpr size_t UNDO_BYTES = sizeof(UndoRecord::words);

// The piece-square sums are 16-bit and wrap like the values added into them.
void psq_add(Position* pos, int color, int type, int sq) {
    pos->psq_open[color] = int16_t(pos->psq_open[color] + psq_table[color][type][sq].open);
    pos->psq_end[color] = int16_t(pos->psq_end[color] + psq_table[color][type][sq].end);
}

void psq_sub(Position* pos, int color, int type, int sq) {
    pos->psq_open[color] = int16_t(pos->psq_open[color] - psq_table[color][type][sq].open);
    pos->psq_end[color] = int16_t(pos->psq_end[color] - psq_table[color][type][sq].end);
}

// A piece moving within its colour: one change to each sum.
void psq_move(Position* pos, int color, int type, int from, int to) {
    const PsqEntry& a = psq_table[color][type][from];
    const PsqEntry& b = psq_table[color][type][to];
    pos->psq_open[color] = int16_t(pos->psq_open[color] + (b.open - a.open));
    pos->psq_end[color] = int16_t(pos->psq_end[color] + (b.end - a.end));
}

// A move that captures a king can only come from an illegal position or a broken move.
void report_king_capture(const Position* pos, Move move) {
    log_printf(LOG_DUMP, "Move capturing the King: %s\n", move_to_text(move));
    dump_board(pos);
}

// Castling moves king and rook at once. Either may stay on its square, and one may land where
// the other stood, so both leave their squares before either arrives; the bitboards change by
// the four squares' bits, in which a square left and entered again cancels out. Taking the move
// back is the same with the squares' roles swapped.
void place_castling_pieces(Position* pos, int side, int king_off, int rook_off, int king_on, int rook_on) {
    const Bitboard king_bits = square_bit[king_off] ^ square_bit[king_on];
    const Bitboard rook_bits = square_bit[rook_off] ^ square_bit[rook_on];
    pos->board[king_off] = EMPTY;
    pos->board[rook_off] = EMPTY;
    pos->board[king_on] = KING;
    pos->board[rook_on] = ROOK;
    pos->kings ^= king_bits;
    pos->rooks ^= rook_bits;
    pos->colors[side] ^= king_bits ^ rook_bits;
    pos->occupied = pos->colors[WHITE] | pos->colors[BLACK];
    pos->king_sq[side] = int16_t(king_on);
}

// Makes a castling move's piece changes, with its keys and piece-square sums.
void castle_pieces(Position* pos, int side, const CastleSquares& c, uint64_t* key) {
    place_castling_pieces(pos, side, c.king_from, c.rook_from, c.king_to, c.rook_to);
    const uint64_t king_keys = piece_key[side][KING][c.king_from] ^ piece_key[side][KING][c.king_to];
    *key ^= king_keys ^ piece_key[side][ROOK][c.rook_from] ^ piece_key[side][ROOK][c.rook_to];
    pos->pawn_key ^= king_keys;
    psq_move(pos, side, KING, c.king_from, c.king_to);
    psq_move(pos, side, ROOK, c.rook_from, c.rook_to);
}

// The end of every move: the new key, the ply, the key history and the side to move.
inline void finish_move(Position* pos, uint64_t key, int opp) {
    pos->key = key;
    pos->ply++;
    push_key_history(pos);
    pos->side = int16_t(opp);
}

}  // namespace

void push_key_history(Position* pos) {
    if (pos->key_count >= KEY_HISTORY_SIZE - 1) {
        // Full: keep the newest KEY_HISTORY_KEEP keys, moved down to the start.
        std::memmove(pos->key_history, pos->key_history + (KEY_HISTORY_SIZE - KEY_HISTORY_KEEP),
                     KEY_HISTORY_KEEP * sizeof pos->key_history[0]);
        std::memset(pos->key_history + KEY_HISTORY_KEEP, 0,
                    (KEY_HISTORY_SIZE - KEY_HISTORY_KEEP) * sizeof pos->key_history[0]);
        pos->key_count = KEY_HISTORY_KEEP - 1;
    }
    pos->key_count++;
    pos->key_history[pos->key_count] = pos->key;
}

void make_move(Position* pos, UndoRecord* undo, Move move) {
    std::memcpy(undo->words, &pos->last_move, UNDO_BYTES);

    const int side = pos->side;
    const int opp = side ^ 1;
    const int from = move_from(move);
    const int to = move_to(move);
    const int type = move_piece(move);
    const Bitboard from_to = square_bit[from] | square_bit[to];
    const int old_ep = pos->ep;
    const int old_castle = pos->castle;

    pos->last_move = move;
    pos->ep = -1;
    pos->castle = pos->castling.keep[from] & pos->castling.keep[to] & old_castle;
    pos->fifty++;

    uint64_t key = pos->key;
    if (old_ep != -1) key ^= ep_key[file_of(old_ep)];
    key ^= castle_key[(old_castle ^ pos->castle) & 15];
    pos->pawn_key ^= castle_key[(old_castle ^ pos->castle) & 15];
    key ^= side_key;

    // The victim leaves first, so a piece arriving on its square is never toggled away
    // with it (a rook promoting by taking a rook).
    const int captured = move_captured(move);
    switch (move_capture_kind(move)) {
        case PAWN:
        case KNIGHT:
        case BISHOP:
        case ROOK:
        case QUEEN:
            pos->*TYPE_BOARD[captured] ^= square_bit[to];
            pos->colors[opp] ^= square_bit[to];
            pos->fifty = 0;
            psq_sub(pos, opp, captured, to);
            pos->mat_sig[opp] -= SIG_WEIGHT[captured];
            key ^= piece_key[opp][captured][to];
            if (captured == PAWN) pos->pawn_key ^= piece_key[opp][PAWN][to];
            break;
        case CAPTURE_EN_PASSANT: {
            const int victim = side == WHITE ? to - 8 : to + 8;
            pos->board[victim] = EMPTY;
            pos->pawns ^= square_bit[victim];
            pos->colors[opp] ^= square_bit[victim];
            pos->fifty = 0;
            psq_sub(pos, opp, PAWN, victim);
            pos->mat_sig[opp] -= SIG_PAWN;
            key ^= piece_key[opp][PAWN][victim];
            pos->pawn_key ^= piece_key[opp][PAWN][victim];
            break;
        }
        case KING:
            // The king is left where it stands; unmake_move puts it back on the square array.
            report_king_capture(pos, move);
            break;
        default:
            break;
    }

    switch (move_kind(move)) {
        case KIND_PAWN:
        case KIND_DOUBLE_PUSH:
            pos->board[to] = PAWN;
            pos->pawns ^= from_to;
            key ^= piece_key[side][PAWN][from] ^ piece_key[side][PAWN][to];
            pos->pawn_key ^= piece_key[side][PAWN][from] ^ piece_key[side][PAWN][to];
            psq_move(pos, side, PAWN, from, to);
            pos->fifty = 0;
            if (move & MOVE_DOUBLE_PUSH) {
                // The passed-over square counts only when an enemy pawn can take on it.
                const int passed = (from + to) / 2;
                if (pawn_attacks[passed][side] & pos->pawns & pos->colors[opp]) {
                    pos->ep = passed;
                    key ^= ep_key[file_of(passed)];
                }
            }
            break;
        case KIND_PROMOTION: {
            const int promoted = move_promoted(move);
            pos->fifty = 0;
            pos->pawns ^= square_bit[from];
            psq_add(pos, side, promoted, to);
            psq_sub(pos, side, PAWN, from);
            pos->mat_sig[side] -= SIG_PAWN;
            key ^= piece_key[side][PAWN][from];
            pos->pawn_key ^= piece_key[side][PAWN][from];
            pos->board[to] = promoted;
            pos->*TYPE_BOARD[promoted] |= square_bit[to];
            pos->mat_sig[side] += SIG_WEIGHT[promoted];
            key ^= piece_key[side][promoted][to];
            break;
        }
        case KNIGHT:
        case BISHOP:
        case ROOK:
        case QUEEN:
            pos->board[to] = type;
            pos->*TYPE_BOARD[type] ^= from_to;
            key ^= piece_key[side][type][from] ^ piece_key[side][type][to];
            psq_move(pos, side, type, from, to);
            break;
        case KING:
            pos->board[to] = KING;
            pos->king_sq[side] = int16_t(to);
            pos->kings ^= from_to;
            key ^= piece_key[side][KING][from] ^ piece_key[side][KING][to];
            pos->pawn_key ^= piece_key[side][KING][from] ^ piece_key[side][KING][to];
            psq_move(pos, side, KING, from, to);
            break;
        case KIND_CASTLE:
            castle_pieces(pos, side, castle_squares(pos->castling, side, move), &key);
            finish_move(pos, key, opp);
            return;
        default:
            break;
    }

    pos->board[from] = EMPTY;
    pos->colors[side] ^= from_to;
    pos->occupied = pos->colors[WHITE] | pos->colors[BLACK];
    finish_move(pos, key, opp);
}

void unmake_move(Position* pos, UndoRecord* undo) {
    pos->key_history[pos->key_count] = 0;
    pos->key_count--;
    pos->ply--;
    const Move move = pos->last_move;
    const int side = pos->side ^ 1;
    const int opp = side ^ 1;
    pos->side = int16_t(side);
    std::memcpy(&pos->last_move, undo->words, UNDO_BYTES);
    pos->key = pos->key_history[pos->key_count];

    const int from = move_from(move);
    const int to = move_to(move);
    const int type = move_piece(move);
    const Bitboard from_to = square_bit[from] | square_bit[to];

    switch (move_kind(move)) {
        case KIND_PAWN:
        case KIND_DOUBLE_PUSH:
        case KNIGHT:
        case BISHOP:
        case ROOK:
        case QUEEN:
            pos->board[from] = type;
            pos->*TYPE_BOARD[type] ^= from_to;
            break;
        case KING:
            pos->board[from] = KING;
            pos->kings ^= from_to;
            pos->king_sq[side] = int16_t(from);
            break;
        case KIND_CASTLE: {
            // Keys and sums come back with the undo record.
            const CastleSquares c = castle_squares(pos->castling, side, move);
            place_castling_pieces(pos, side, c.king_to, c.rook_to, c.king_from, c.rook_from);
            return;
        }
        case KIND_PROMOTION:
            pos->board[from] = PAWN;
            pos->pawns |= square_bit[from];
            pos->*TYPE_BOARD[move_promoted(move)] &= ~square_bit[to];
            break;
        default:
            break;
    }

    const int captured = move_captured(move);
    switch (move_capture_kind(move)) {
        case 0:
            pos->board[to] = EMPTY;
            break;
        case PAWN:
        case KNIGHT:
        case BISHOP:
        case ROOK:
        case QUEEN:
            pos->board[to] = captured;
            pos->*TYPE_BOARD[captured] ^= square_bit[to];
            pos->colors[opp] ^= square_bit[to];
            break;
        case CAPTURE_EN_PASSANT: {
            const int victim = side == WHITE ? to - 8 : to + 8;
            pos->board[to] = EMPTY;
            pos->board[victim] = PAWN;
            pos->pawns ^= square_bit[victim];
            pos->colors[opp] ^= square_bit[victim];
            break;
        }
        case KING:
            // make_move never removed the king: only the square array lost it.
            pos->board[to] = KING;
            break;
        default:
            break;
    }

    pos->colors[side] ^= from_to;
    pos->occupied = pos->colors[WHITE] | pos->colors[BLACK];
}

void make_null_move(Position* pos, NullUndo* undo) {
    undo->ep = pos->ep;
    undo->fifty = pos->fifty;
    undo->last_move = pos->last_move;
    pos->ep = -1;
    pos->last_move = 0;
    pos->fifty++;
    if (undo->ep != -1) pos->key ^= ep_key[file_of(undo->ep)];
    pos->key ^= side_key;
    pos->ply++;
    push_key_history(pos);
    pos->side ^= 1;
}

void unmake_null_move(Position* pos, const NullUndo* undo) {
    pos->key_history[pos->key_count] = 0;
    pos->key_count--;
    pos->ply--;
    pos->side ^= 1;
    pos->fifty = undo->fifty;
    pos->last_move = undo->last_move;
    pos->ep = undo->ep;
    pos->key = pos->key_history[pos->key_count];
}
