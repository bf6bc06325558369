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
#include "board/piece_update.h"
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

constexpr size_t UNDO_BYTES = sizeof(UndoRecord::words);

// A move that captures a king can only come from an illegal position or a broken move.
void report_king_capture(const Position* pos, Move move) {
    log_printf(LOG_DUMP, "Move capturing the King: %s\n", move_text(move).text);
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

namespace {

// A move of a man of type TYPE from one square to another, with its key, its sums and its report.
// The type is a constant, so relocate_piece reduces to the updates that type needs.
template <int TYPE, typename Report>
[[gnu::always_inline]] inline void move_plain(Position* pos, int side, int from, int to, uint64_t* key,
                                              const Report& report) {
    relocate_piece(pos, side, TYPE, from, to, key);
    report(side, TYPE, from, to);
}

// make_move's steps; with REPORT, each man's change is also appended to *change (the constant
// leaves make_move without a report as it was).
template <bool REPORT>
[[gnu::always_inline]] inline void make_move_steps(Position* pos, UndoRecord* undo, Move move, MoveChange* change) {
    if constexpr (REPORT) clear_move_change(change);
    const auto report = [&](int colour, int type, int from, int to) {
        if constexpr (REPORT) record_man_change(change, colour, type, from, to);
    };
    std::memcpy(undo->words, &pos->last_move, UNDO_BYTES);

    const int side = pos->side;
    const int opp = side ^ 1;
    const int from = move_from(move);
    const int to = move_to(move);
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
            remove_piece(pos, opp, captured, to, &key);
            report(opp, captured, to, OFF_BOARD);
            pos->fifty = 0;
            break;
        case CAPTURE_EN_PASSANT: {
            const int victim = side == WHITE ? to - 8 : to + 8;
            remove_piece(pos, opp, PAWN, victim, &key);
            report(opp, PAWN, victim, OFF_BOARD);
            pos->fifty = 0;
            break;
        }
        case KING:
            // The king is left where it stands; unmake_move puts it back on the square array.
            report_king_capture(pos, move);
            break;
        default:
            break;
    }

    // Each kind with its type as a constant, so the helpers reduce to the updates that kind needs.
    switch (move_kind(move)) {
        case KIND_PAWN:
        case KIND_DOUBLE_PUSH:
            move_plain<PAWN>(pos, side, from, to, &key, report);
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
        case KIND_PROMOTION:
            remove_piece(pos, side, PAWN, from, &key);
            add_piece(pos, side, move_promoted(move), to, &key);
            report(side, PAWN, from, OFF_BOARD);
            report(side, move_promoted(move), OFF_BOARD, to);
            pos->fifty = 0;
            break;
        case KNIGHT: move_plain<KNIGHT>(pos, side, from, to, &key, report); break;
        case BISHOP: move_plain<BISHOP>(pos, side, from, to, &key, report); break;
        case ROOK: move_plain<ROOK>(pos, side, from, to, &key, report); break;
        case QUEEN: move_plain<QUEEN>(pos, side, from, to, &key, report); break;
        case KING: move_plain<KING>(pos, side, from, to, &key, report); break;
        case KIND_CASTLE: {
            const CastleSquares squares = castle_squares(pos->castling, side, move);
            castle_pieces(pos, side, squares, &key);
            report(side, KING, squares.king_from, squares.king_to);
            report(side, ROOK, squares.rook_from, squares.rook_to);
            finish_move(pos, key, opp);
            return;
        }
        default:
            // Not a move the generators make: the square is vacated, nothing arrives.
            pos->board[from] = EMPTY;
            pos->colors[side] ^= square_bit[from] | square_bit[to];
            break;
    }

    pos->occupied = pos->colors[WHITE] | pos->colors[BLACK];
    finish_move(pos, key, opp);
}

}  // namespace

void make_move(Position* pos, UndoRecord* undo, Move move) { make_move_steps<false>(pos, undo, move, nullptr); }

void make_move(Position* pos, UndoRecord* undo, Move move, MoveChange* change) {
    make_move_steps<true>(pos, undo, move, change);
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

    // The mover goes back first; a captured man then reappears on the square it left.
    switch (move_kind(move)) {
        case KIND_PAWN:
        case KIND_DOUBLE_PUSH:
        case KNIGHT:
        case BISHOP:
        case ROOK:
        case QUEEN:
            board_relocate(pos, side, move_piece(move), to, from);
            break;
        case KING:
            board_relocate(pos, side, KING, to, from);
            pos->king_sq[side] = int16_t(from);
            break;
        case KIND_CASTLE: {
            // Keys and sums come back with the undo record.
            const CastleSquares c = castle_squares(pos->castling, side, move);
            place_castling_pieces(pos, side, c.king_to, c.rook_to, c.king_from, c.rook_from);
            return;
        }
        case KIND_PROMOTION:
            board_remove(pos, side, move_promoted(move), to);
            board_add(pos, side, PAWN, from);
            break;
        default:
            pos->board[to] = EMPTY;
            pos->colors[side] ^= square_bit[from] | square_bit[to];
            break;
    }

    const int captured = move_captured(move);
    switch (move_capture_kind(move)) {
        case PAWN:
        case KNIGHT:
        case BISHOP:
        case ROOK:
        case QUEEN:
            board_add(pos, opp, captured, to);
            break;
        case CAPTURE_EN_PASSANT:
            board_add(pos, opp, PAWN, side == WHITE ? to - 8 : to + 8);
            break;
        case KING:
            // make_move never removed the king: only the square array lost it.
            pos->board[to] = KING;
            break;
        default:
            break;
    }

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
