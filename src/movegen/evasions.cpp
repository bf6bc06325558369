// Check evasions: king steps, captures of a single checker, interpositions.
#include "movegen/evasions.h"

#include "board/bitboard.h"
#include "movegen/attacks.h"
#include "movegen/generate.h"

namespace {

// Appends the four promotions of a capturing pawn: queen, knight, rook, bishop.
void add_promotion_captures(MoveList* list, int from, int to, int captured) {
    static const int pieces[4] = {QUEEN, KNIGHT, ROOK, BISHOP};
    for (int p : pieces) list_add(list, make_move_word(from, to, PAWN, captured, p, MOVE_PROMOTION));
}

// Moves of the unpinned pieces of one type onto the target set.
void add_piece_moves(const Position* pos, MoveList* list, int type, Bitboard movers,
                     Bitboard targets) {
    while (movers) {
        const int from = pop_lsb(movers);
        // No legality test follows here, so callers must pass only unpinned pieces and targets
        // that answer the check.
        Bitboard reach = piece_attacks(type, from, pos->occupied) & targets;
        while (reach) {
            const int to = pop_lsb(reach);
            list_add(list, make_move_word(from, to, type, pos->board[to]));
        }
    }
}

}  // namespace

void gen_evasions(const Position* pos, MoveList* list) {
    const int us = pos->side;
    const int them = us ^ 1;
    const Bitboard own = pos->colors[us];
    const Bitboard enemy = pos->colors[them];
    const int king = pos->king_sq[us];
    const Bitboard occ = pos->occupied;
    list->count = 0;

    const Bitboard checkers =
        ((bishop_attacks(king, occ) & (pos->bishops | pos->queens)) |
         (rook_attacks(king, occ) & (pos->rooks | pos->queens)) |
         (pawn_attacks[king][us] & pos->pawns) | (knight_attacks[king] & pos->knights) |
         (king_attacks[king] & pos->kings)) &
        enemy;

    // King steps, judged with the king lifted off its square so that it cannot hide behind
    // itself on the checking line.
    Bitboard steps = king_attacks[king] & ~own;
    while (steps) {
        const int to = pop_lsb(steps);
        // With a rook on e8 and the king on e2, e1 looks shielded until the king is lifted; then
        // the ray reaches it and the step is dropped.
        const Bitboard lifted = occ ^ square_bit[king] ^ square_bit[to];
        if (pawn_attacks[to][us] & pos->pawns & enemy) continue;
        if (knight_attacks[to] & pos->knights & enemy) continue;
        if (king_attacks[to] & pos->kings & enemy) continue;
        if (bishop_attacks(to, lifted) & (pos->bishops | pos->queens) & enemy) continue;
        if (rook_attacks(to, lifted) & (pos->rooks | pos->queens) & enemy) continue;
        // Captures by the king pass the same tests, so a defended piece is not taken.
        list_add(list, make_move_word(king, to, KING, pos->board[to]));
    }

    // Against two checkers only a king step helps, since one capture or block cannot stop both.
    // The test for none also guards lsb below.
    if (checkers == 0 || (checkers & (checkers - 1))) return;

    const int checker = lsb(checkers);
    const int checker_type = pos->board[checker];
    // A pinned piece can neither take the checker nor block it without leaving its own pin line,
    // so dropping these once spares a test for each later move.
    const Bitboard free = own & ~pinned_pieces(pos, us);
    const Bitboard target = square_bit[checker];

    // Captures of the checker.
    Bitboard pawns = pawn_attacks[checker][them] & pos->pawns & free;
    while (pawns) {
        const int from = pop_lsb(pawns);
        if (square_bit[from] & rank7_mask[us])
            add_promotion_captures(list, from, checker, checker_type);
        else
            list_add(list, make_move_word(from, checker, PAWN, checker_type));
    }
    // En passant is tried only when the pawn it removes is the checker. With White to move and the
    // checker on d5 (35), ep must be d6 (43), the square it passed over.
    if (checker_type == PAWN && pos->ep == (us == WHITE ? checker + 8 : checker - 8) &&
        en_passant_ready(pos)) {
        Bitboard capturers = pawn_attacks[pos->ep][them] & pos->pawns & free;
        while (capturers) {
            const int from = pop_lsb(capturers);
            list_add(list, make_move_word(from, pos->ep, PAWN, PAWN, 0, MOVE_EN_PASSANT));
        }
    }
    add_piece_moves(pos, list, KNIGHT, pos->knights & free, target);
    add_piece_moves(pos, list, BISHOP, pos->bishops & free, target);
    add_piece_moves(pos, list, ROOK, pos->rooks & free, target);
    add_piece_moves(pos, list, QUEEN, pos->queens & free, target);

    // Interpositions against a slider.
    if (checker_type < BISHOP || checker_type > QUEEN) return;
    // Empty when the slider stands next to the king; then only captures and king steps remain.
    const Bitboard gap = between[checker][king];
    if (!gap) return;
    const int push = us == WHITE ? 8 : -8;
    const Bitboard own_pawns = pos->pawns & free;
    Bitboard singles = gap;
    while (singles) {
        const int to = pop_lsb(singles);
        // Works back from the square to be filled to the pawn that could reach it. For White, a
        // target on the first rank gives a negative square, which the range test rejects.
        const int from = to - push;
        if (from < 0 || from > 63 || !(own_pawns & square_bit[from])) continue;
        // A gap square is empty, so this is a promotion without capture, and only queen and knight
        // are listed.
        if (square_bit[from] & rank7_mask[us]) {
            list_add(list, make_move_word(from, to, PAWN, 0, QUEEN, MOVE_PROMOTION));
            list_add(list, make_move_word(from, to, PAWN, 0, KNIGHT, MOVE_PROMOTION));
        } else {
            list_add(list, make_move_word(from, to, PAWN));
        }
    }
    const Bitboard second_rank = us == WHITE ? rank_mask[1] : rank_mask[6];
    Bitboard doubles = gap;
    while (doubles) {
        const int to = pop_lsb(doubles);
        // For White, e4 (28) leads back to e2 (12). The mask then requires a pawn still on its
        // starting rank.
        const int from = to - 2 * push;
        if (from < 0 || from > 63) continue;
        if (!(own_pawns & second_rank & square_bit[from])) continue;
        // The target is empty because it lies in the gap, but the square jumped over, e3 in that
        // example, needs its own test.
        if (occ & square_bit[from + push]) continue;
        list_add(list, make_move_word(from, to, PAWN, 0, 0, MOVE_DOUBLE_PUSH));
    }
    // The king is left out here: its steps were all listed above, and it cannot shield itself.
    add_piece_moves(pos, list, KNIGHT, pos->knights & free, gap);
    add_piece_moves(pos, list, BISHOP, pos->bishops & free, gap);
    add_piece_moves(pos, list, ROOK, pos->rooks & free, gap);
    add_piece_moves(pos, list, QUEEN, pos->queens & free, gap);
}
