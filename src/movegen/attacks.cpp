// Attack, check and pin queries.
#include "movegen/attacks.h"

#include "board/bitboard.h"
#include "board/castling.h"

bool en_passant_keeps_king_safe(const Position* pos, int from, int to) {
    const int king = pos->king_sq[pos->side];
    // The captured pawn stands on the capturer's rank and the target's file: for e5 takes d6 it is
    // on d5.
    const int victim = make_square(file_of(to), rank_of(from));
    // XOR clears the two pawns and fills the target, which works only because the en-passant
    // square is empty beforehand.
    const Bitboard occ = pos->occupied ^ square_bit[from] ^ square_bit[to] ^ square_bit[victim];
    const Bitboard enemy = pos->colors[pos->side ^ 1];
    // Only sliders are tested: removing pawns can open lines but cannot create a pawn, knight or
    // king attack.
    if (rook_attacks(king, occ) & (pos->rooks | pos->queens) & enemy) return false;
    if (bishop_attacks(king, occ) & (pos->bishops | pos->queens) & enemy) return false;
    return true;
}

bool is_legal_full(const Position* pos, Move move, Bitboard pinned) {
    // Castling must be caught before the king test below, which would judge it as a plain step.
    // The generator emits it only after castling_allowed has checked the king's squares.
    if (move & MOVE_CASTLE) return true;
    const int king = pos->king_sq[pos->side];
    const int from = move_from(move);
    const int to = move_to(move);
    if (move & MOVE_EN_PASSANT) return en_passant_keeps_king_safe(pos, from, to);
    if (from == king) return king_step_is_safe(pos, to);
    if (pinned & square_bit[from]) return stays_on_pin_line(from, to, king);
    return true;
}

// The cheap tests first, for the whole set at once: pawns, knights, the king; then the sliders
// square by square, skipping the lookup when no enemy slider of the kind stands on an open
// board's line from the square.
bool any_attacked(const Position* pos, int by, Bitboard squares, Bitboard occ) {
    // Attackers come from pos and occ shapes only the slider rays, so castling_allowed can leave
    // its rook out of occ. An empty set gives false.
    const Bitboard them = pos->colors[by];
    if (pawns_attacking(squares, by) & pos->pawns & them) return true;
    const Bitboard knights = pos->knights & them;
    const Bitboard kings = pos->kings & them;
    const Bitboard lines = (pos->rooks | pos->queens) & them;
    const Bitboard diagonals = (pos->bishops | pos->queens) & them;
    for (Bitboard b = squares; b;) {
        const int sq = pop_lsb(b);
        if ((knight_attacks[sq] & knights) || (king_attacks[sq] & kings)) return true;
    }
    for (Bitboard b = squares; b;) {
        const int sq = pop_lsb(b);
        if ((rook_attacks(sq, 0) & lines) && (rook_attacks(sq, occ) & lines)) return true;
        if ((bishop_attacks(sq, 0) & diagonals) && (bishop_attacks(sq, occ) & diagonals)) return true;
    }
    return false;
}

namespace {

// Pieces of `collect` standing alone between the king and a slider of `sliders_side`. The
// sliders that could reach the king on an empty board are the only candidates; a piece is
// collected when it is the one piece between such a slider and the king.
Bitboard xray_blockers(const Position* pos, int king, Bitboard sliders_side, Bitboard collect) {
    const Bitboard occ = pos->occupied;
    Bitboard snipers =
        ((rook_attacks(king, 0) & (pos->rooks | pos->queens)) |
         (bishop_attacks(king, 0) & (pos->bishops | pos->queens))) &
        sliders_side;
    Bitboard result = 0;
    while (snipers) {
        // No piece between means the slider already attacks the king, so there is nothing to
        // collect. Clearing the lowest bit tells one blocker from several: with squares 3 and 5
        // filled, 40 & 39 leaves 32, so neither is collected.
        const Bitboard blockers = between[pop_lsb(snipers)][king] & occ;
        if (blockers && !(blockers & (blockers - 1))) result |= blockers & collect;
    }
    return result;
}

}  // namespace

bool in_check_with_pins(const Position* pos, Bitboard* pinned) {
    const int us = pos->side;
    const int king = pos->king_sq[us];
    const Bitboard enemy = pos->colors[us ^ 1];
    const Bitboard occ = pos->occupied;
    // Looks outward from the king: an enemy pawn attacks it exactly from the squares that an own
    // pawn on the king's square would attack. For a white king on e1 those are d2 and f2.
    const Bitboard leapers = (pawn_attacks[king][us] & pos->pawns) |
                             (knight_attacks[king] & pos->knights) |
                             (king_attacks[king] & pos->kings);
    bool check = (leapers & enemy) != 0;
    // An enemy slider on an open board's line to the king checks it when nothing stands
    // between, and pins the own piece that stands there alone.
    Bitboard snipers = ((rook_attacks(king, 0) & (pos->rooks | pos->queens)) |
                        (bishop_attacks(king, 0) & (pos->bishops | pos->queens))) &
                       enemy;
    Bitboard pins = 0;
    while (snipers) {
        const Bitboard blockers = between[pop_lsb(snipers)][king] & occ;
        if (!blockers)
            check = true;
        else if (!(blockers & (blockers - 1)))
            pins |= blockers & pos->colors[us];
    }
    *pinned = pins;
    return check;
}

Bitboard pinned_pieces(const Position* pos, int side) {
    // King and collected pieces belong to one side, the sliders to the other.
    return xray_blockers(pos, pos->king_sq[side], pos->colors[side ^ 1], pos->colors[side]);
}

Bitboard discovered_candidates(const Position* pos, int side) {
    // Same geometry as a pin, but with the enemy king as the target and both slider and blocker
    // from `side`.
    return xray_blockers(pos, pos->king_sq[side ^ 1], pos->colors[side], pos->colors[side]);
}

bool gives_check(const Position* pos, Move move, Bitboard candidates) {
    const int us = pos->side;
    const int enemy_king = pos->king_sq[us ^ 1];
    const int from = move_from(move);
    const int to = move_to(move);
    const Bitboard to_bit = square_bit[to];
    const Bitboard occ = pos->occupied;
    switch (move_piece(move)) {
    case KNIGHT:
        // A knight move always leaves the line it was blocking, so the candidate test needs no
        // look at the destination.
        if (candidates & square_bit[from]) return true;
        return (knight_attacks[enemy_king] & to_bit) != 0;
    case BISHOP:
        // A bishop among the candidates blocks a rank or file, as on a diagonal it would already
        // attack the king. Its move changes both rank and file and so opens the line. The rook
        // case mirrors this on diagonals.
        if (candidates & square_bit[from]) return true;
        return (bishop_attacks(enemy_king, occ) & to_bit) != 0;
    case ROOK:
        if (candidates & square_bit[from]) return true;
        return (rook_attacks(enemy_king, occ) & to_bit) != 0;
    case QUEEN:
        // No candidate test: a queen standing alone on a line to the enemy king would already be
        // attacking it.
        return (queen_attacks(enemy_king, occ) & to_bit) != 0;
    case KING:
        // Two pieces move at once, which the candidates do not describe, so castling gets its own
        // test.
        if (move & MOVE_CASTLE) return castle_gives_check(pos, move);
        // A king checks only by uncovering a slider, and a step along the same line keeps that
        // line closed.
        return (candidates & square_bit[from]) && direction[to][enemy_king] != direction[from][enemy_king];
    case PAWN: {
        if (pawn_attacks[enemy_king][us ^ 1] & to_bit) return true;
        // A pawn pushed along the file between its own rook and the enemy king still blocks it,
        // hence the direction test.
        if ((candidates & square_bit[from]) &&
            direction[to][enemy_king] != direction[from][enemy_king])
            return true;
        // The pawn must be lifted for the promotion tests: a queen promoted on e8 checks a king on
        // e5 through the vacated e7.
        Bitboard moved = occ ^ square_bit[from] ^ to_bit;
        switch (move_promoted(move)) {
        case KNIGHT:
            return (knight_attacks[enemy_king] & to_bit) != 0;
        case BISHOP:
            return (bishop_attacks(enemy_king, moved) & to_bit) != 0;
        case ROOK:
            return (rook_attacks(enemy_king, moved) & to_bit) != 0;
        case QUEEN:
            return (queen_attacks(enemy_king, moved) & to_bit) != 0;
        default:
            break;
        }
        if (move & MOVE_EN_PASSANT) {
            // The captured pawn is not on the target square, so it is removed separately. With
            // both pawns gone, a line can open that the single-blocker candidates miss.
            moved ^= square_bit[make_square(file_of(to), rank_of(from))];
            const Bitboard own = pos->colors[us];
            if (rook_attacks(enemy_king, moved) & (pos->rooks | pos->queens) & own) return true;
            if (bishop_attacks(enemy_king, moved) & (pos->bishops | pos->queens) & own) return true;
        }
        return false;
    }
    default:
        return false;
    }
}

bool castle_gives_check(const Position* pos, Move move) {
    const int us = pos->side;
    const CastleSquares c = castle_squares(pos->castling, us, move);
    const Bitboard left = square_bit[c.king_from] | square_bit[c.rook_from];
    // The old squares are cleared before the new ones are set, because with a rook that does not
    // start in the corner a new square can be one of the old ones.
    const Bitboard occ = (pos->occupied & ~left) | square_bit[c.king_to] | square_bit[c.rook_to];
    const Bitboard own = pos->colors[us];
    // The position still has the rook on its old square, so it is moved by hand to count as an
    // attacker from its new one.
    const Bitboard lines = (((pos->rooks | pos->queens) & own) & ~square_bit[c.rook_from]) |
                           square_bit[c.rook_to];
    const Bitboard diagonals = (pos->bishops | pos->queens) & own;
    const int enemy_king = pos->king_sq[us ^ 1];
    if (rook_attacks(enemy_king, occ) & lines) return true;
    return (bishop_attacks(enemy_king, occ) & diagonals) != 0;
}
