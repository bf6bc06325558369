// Quiet checking moves: discovered checks first within each piece kind, then direct checks.
#include "movegen/quietchecks.h"

#include "board/bitboard.h"
#include "board/castling.h"
#include "movegen/attacks.h"
#include "movegen/generate.h"

namespace {

void add_moves(MoveList* list, int type, Bitboard pieces, Bitboard occ, Bitboard targets_of_all,
               Bitboard empty) {
    while (pieces) {
        const int from = pop_lsb(pieces);
        Bitboard targets = piece_attacks(type, from, occ) & empty & targets_of_all;
        while (targets) list_add(list, make_move_word(from, pop_lsb(targets), type));
    }
}

}  // namespace

void gen_quiet_checks(const Position* pos, MoveList* list) {
    const int us = pos->side;
    const Bitboard own = pos->colors[us];
    const Bitboard occ = pos->occupied;
    const Bitboard empty = ~occ;
    const int enemy_king = pos->king_sq[us ^ 1];
    const Bitboard discoverers = discovered_candidates(pos, us);
    const Bitboard all = ~Bitboard(0);
    list->count = 0;

    // Pawn pushes: first those that uncover a line (a pawn on the king's file only blocks
    // that file and cannot leave it), then those whose new square attacks the king.
    const int push = us == WHITE ? 8 : -8;
    const Bitboard pawns = pos->pawns & own;
    const Bitboard second_rank = us == WHITE ? rank_mask[1] : rank_mask[6];
    const Bitboard ahead_empty = us == WHITE ? (empty >> 8) : (empty << 8);
    const Bitboard two_empty = us == WHITE ? (empty >> 16) : (empty << 16);

    const Bitboard disc_pawns = pawns & discoverers & ~file_mask[file_of(enemy_king)];
    Bitboard singles = disc_pawns & ahead_empty & ~rank7_mask[us];
    while (singles) {
        const int from = pop_lsb(singles);
        list_add(list, make_move_word(from, from + push, PAWN));
    }
    Bitboard doubles = disc_pawns & second_rank & ahead_empty & two_empty;
    while (doubles) {
        const int from = pop_lsb(doubles);
        list_add(list, make_move_word(from, from + 2 * push, PAWN, 0, 0, MOVE_DOUBLE_PUSH));
    }

    Bitboard side_files = 0;
    if (file_of(enemy_king) > 0) side_files |= file_mask[file_of(enemy_king) - 1];
    if (file_of(enemy_king) < 7) side_files |= file_mask[file_of(enemy_king) + 1];
    const Bitboard direct_pawns = pawns & ~discoverers & side_files;
    const Bitboard checking_squares = pawn_attacks[enemy_king][us ^ 1];
    singles = direct_pawns & ahead_empty;
    while (singles) {
        const int from = pop_lsb(singles);
        if (checking_squares & square_bit[from + push])
            list_add(list, make_move_word(from, from + push, PAWN));
    }
    doubles = direct_pawns & second_rank & ahead_empty & two_empty;
    while (doubles) {
        const int from = pop_lsb(doubles);
        if (checking_squares & square_bit[from + 2 * push])
            list_add(list, make_move_word(from, from + 2 * push, PAWN, 0, 0, MOVE_DOUBLE_PUSH));
    }

    // Pieces: any move of a discoverer, then moves onto squares that see the king.
    const Bitboard knights = pos->knights & own;
    add_moves(list, KNIGHT, knights & discoverers, occ, all, empty);
    add_moves(list, KNIGHT, knights & ~discoverers, occ, knight_attacks[enemy_king], empty);
    const Bitboard bishops = pos->bishops & own;
    const Bitboard diagonal_checks = bishop_attacks(enemy_king, occ);
    add_moves(list, BISHOP, bishops & discoverers, occ, all, empty);
    add_moves(list, BISHOP, bishops & ~discoverers, occ, diagonal_checks, empty);
    const Bitboard rooks = pos->rooks & own;
    const Bitboard line_checks = rook_attacks(enemy_king, occ);
    add_moves(list, ROOK, rooks & discoverers, occ, all, empty);
    add_moves(list, ROOK, rooks & ~discoverers, occ, line_checks, empty);
    add_moves(list, QUEEN, pos->queens & own, occ, diagonal_checks | line_checks, empty);

    // The king uncovers a check only by stepping off the line to the enemy king.
    const int king = pos->king_sq[us];
    if (discoverers & square_bit[king]) {
        const Bitboard line = ray[direction[enemy_king][king]][enemy_king];
        add_moves(list, KING, square_bit[king], occ, ~line, empty);
    }

    // Castling whose rook lands on a line to the enemy king.
    for (int i = 0; i < 2; i++) {
        if (!castle_can_move(pos, i)) continue;
        const Move m = castle_move(pos, i);
        const CastleSquares c = castle_squares(pos->castling, us, m);
        const Bitboard moved = (occ & ~(square_bit[c.king_from] | square_bit[c.rook_from])) |
                               square_bit[c.king_to] | square_bit[c.rook_to];
        if (rook_attacks(enemy_king, moved) & square_bit[c.rook_to]) list_add(list, m);
    }
}
