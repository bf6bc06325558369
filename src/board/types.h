// Core vocabulary of the engine: squares, colours, pieces, the position record,
// the 32-bit move word, the undo record and the generators' move list.
#pragma once

#include <cstddef>
#include <cstdint>

using Bitboard = uint64_t;
using Move = uint32_t;

// Squares a1 = 0 .. h8 = 63; file = sq & 7, rank = sq >> 3.
enum : int {
    A1, B1, C1, D1, E1, F1, G1, H1,
    A2, B2, C2, D2, E2, F2, G2, H2,
    A3, B3, C3, D3, E3, F3, G3, H3,
    A4, B4, C4, D4, E4, F4, G4, H4,
    A5, B5, C5, D5, E5, F5, G5, H5,
    A6, B6, C6, D6, E6, F6, G6, H6,
    A7, B7, C7, D7, E7, F7, G7, H7,
    A8, B8, C8, D8, E8, F8, G8, H8,
};

constexpr int WHITE = 0;
constexpr int BLACK = 1;

// Piece types; the colour is never part of the type.
constexpr int EMPTY = 0;
constexpr int PAWN = 1;
constexpr int KNIGHT = 2;
constexpr int BISHOP = 3;
constexpr int ROOK = 4;
constexpr int QUEEN = 5;
constexpr int KING = 6;

// Castling rights bits.
constexpr int CASTLE_WK = 1;  // white short, king to g1
constexpr int CASTLE_WQ = 2;  // white long, king to c1
constexpr int CASTLE_BK = 4;  // black short, king to g8
constexpr int CASTLE_BQ = 8;  // black long, king to c8

// Index of a castling right (its bit is 1 << index); queen_side 0 short, 1 long.
constexpr int castle_index(int side, int queen_side) { return side * 2 + queen_side; }

constexpr int KEY_HISTORY_SIZE = 230;
constexpr int MAX_PLY = 128;

// Score conventions of the evaluation and the searches.
constexpr int SCORE_INF = 32500;         // beyond every score: the open window's bounds
constexpr int SCORE_MATE_BOUND = 32372;  // |score| >= this is a mate score
// The evaluation stays within +-SCORE_EVAL_LIMIT; a search bound beyond it looks for a mate or
// a tablebase result, and the selective steps stand aside.
constexpr int SCORE_EVAL_LIMIT = 32000;
// The score of the side to move when it is checkmated at this ply.
constexpr int mated_score(int ply) { return ply - SCORE_INF; }
// A tablebase win: the score below the mate range, less the plies to reach the position (in
// the search) or the distance to zeroing (at the root); never below SCORE_TB_WIN - MAX_PLY.
constexpr int SCORE_TB_WIN = SCORE_MATE_BOUND - MAX_PLY - 1;

// Material signature weights.
constexpr int SIG_PAWN = 1;
constexpr int SIG_KNIGHT = 9;
constexpr int SIG_BISHOP = 27;
constexpr int SIG_ROOK = 81;
constexpr int SIG_QUEEN = 243;

// How castling goes in a position: fixed when the position is set up, kept unchanged by the moves.
// Rights are indexed 0 white short, 1 white long, 2 black short, 3 black long (the right's bit is
// 1 << index). Standard chess has king e1/e8, rooks in the corners and today's move words (king
// to its destination); Chess960 has the rooks and king where the start put them, and a castling
// move word names the king taking its own rook.
struct CastleRules {
    uint8_t keep[64];     // rights that survive a move leaving or entering the square
    Bitboard empty[4];    // must be empty, the castling king and rook apart
    Bitboard safe[4];     // the king's start, passage and destination: must not be attacked
    Move move[4];         // the castling move word
    int8_t king_from[2];  // the king's start square per side
    int8_t rook_from[4];  // the castling rook's start square
    int8_t chess960;      // set up by the Chess960 rules
};

struct Position {
    Bitboard pawns;
    Bitboard knights;
    Bitboard bishops;
    Bitboard rooks;
    Bitboard queens;
    Bitboard kings;
    Bitboard colors[2];
    Bitboard occupied;
    int32_t board[64];
    CastleRules castling;
    int16_t king_sq[2];
    // last_move .. pawn_key are the five words of the undo record, kept contiguous.
    alignas(8) Move last_move;
    int32_t castle;
    int32_t fifty;
    int32_t ep;
    int16_t psq_open[2];
    int16_t psq_end[2];
    int32_t mat_sig[2];
    uint64_t pawn_key;
    int16_t side;
    int16_t ply;
    uint64_t key;
    int32_t key_count;
    uint64_t key_history[KEY_HISTORY_SIZE];
};

// The move word, 32 bits:
//
//   31      25 24  22 21  20  18 17  16  15 14  12 11     6 5      0
//  +----------+------+--+------+---+---+---+------+--------+--------+
//  |  unused  | prom |ep| capt |pro|dbl|cas| piece|   to   |  from  |
//  +----------+------+--+------+---+---+---+------+--------+--------+
//
//   from, to   squares 0..63 (a1 = 0, h8 = 63)
//   piece      type of the moving man, PAWN..KING
//   cas        MOVE_CASTLE: castling (the king's move; Chess960 names the king taking its rook)
//   dbl        MOVE_DOUBLE_PUSH: a pawn's two-square advance
//   pro        MOVE_PROMOTION: a pawn's promotion (the new type in prom)
//   capt       type of the captured man, 0 for none (PAWN for en passant)
//   ep         MOVE_EN_PASSANT: the capture is en passant
//   prom       type promoted to, KNIGHT..QUEEN, 0 for none
//
// Bits 12-17 (piece and the three flags) tell make/unmake what kind of move it is, bits 18-21
// what is captured; bits 17-24 (MOVE_TACTICAL_MASK) are non-zero for captures and promotions.
// 0 is no move.
constexpr Move MOVE_CASTLE = 1u << 15;
constexpr Move MOVE_DOUBLE_PUSH = 1u << 16;
constexpr Move MOVE_PROMOTION = 1u << 17;
constexpr Move MOVE_EN_PASSANT = 1u << 21;
constexpr Move MOVE_TACTICAL_MASK = 0x1fe0000;  // bits 17-24: captures and promotions

constexpr Move MOVE_WK_CASTLE = 0xE184;  // e1g1
constexpr Move MOVE_WQ_CASTLE = 0xE084;  // e1c1
constexpr Move MOVE_BK_CASTLE = 0xEFBC;  // e8g8
constexpr Move MOVE_BQ_CASTLE = 0xEEBC;  // e8c8

constexpr int move_from(Move m) { return int(m & 63); }
constexpr int move_to(Move m) { return int((m >> 6) & 63); }
constexpr int move_piece(Move m) { return int((m >> 12) & 7); }
constexpr int move_captured(Move m) { return int((m >> 18) & 7); }
constexpr int move_promoted(Move m) { return int((m >> 22) & 7); }
constexpr bool move_is_tactical(Move m) { return (m & MOVE_TACTICAL_MASK) != 0; }

constexpr Move make_move_word(int from, int to, int piece, int captured = 0, int promoted = 0,
                              Move flags = 0) {
    return Move(from) | (Move(to) << 6) | (Move(piece) << 12) | (Move(captured) << 18) |
           (Move(promoted) << 22) | flags;
}

// Five 64-bit words saved by make_move and restored by unmake_move.
struct UndoRecord {
    uint64_t words[5];
};

static_assert(offsetof(Position, pawn_key) - offsetof(Position, last_move) == 32,
              "the undo words must be contiguous in Position");

struct MoveItem {
    Move move;
    int32_t score;
};

// The move-ordering data (history, gain, killers, per-ply evaluations) a search thread keeps;
// defined with the move ordering (movegen/ordering.h).
struct MoveOrdering;

// Moves a list holds: more than any position of a game has legal moves. A FEN may set up one
// with more (many queens); the generators then drop the surplus. Every list of moves (the root's,
// "searchmoves", the tablebases' root results) has this capacity.
constexpr int MOVE_LIST_CAPACITY = 256;

struct MoveList {
    int32_t stage;
    Move hash_move;
    Move killer1;
    Move killer2;
    int32_t node_score;
    int32_t depth;
    int32_t side;
    int32_t cursor;
    int32_t count;
    int32_t bad_index;
    Bitboard pinned;
    const MoveOrdering* ordering;  // what the picker scores quiet moves with; unused by the generators
    MoveItem items[MOVE_LIST_CAPACITY];
};

constexpr int file_of(int sq) { return sq & 7; }
constexpr int rank_of(int sq) { return sq >> 3; }
constexpr int make_square(int file, int rank) { return rank * 8 + file; }
