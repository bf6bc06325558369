// Material table: one entry per pair of material signatures, holding the
// material score, the game phase, per-colour draw percentages and per-colour
// endgame routine ids. Built once at start-up, read-only afterwards.
#pragma once

#include <cstdint>

#include "board/types.h"

// A side's signature weighs its men by SIG_PAWN .. SIG_QUEEN (board/types.h): pawns + 9 x
// knights + 27 x bishops + 81 x rooks + 243 x queens; with at most 8 pawns, 2 knights, 2 bishops,
// 2 rooks and 1 queen it lies in 0..485.
constexpr int MAT_SIG_COUNT = 8 * SIG_PAWN + 2 * SIG_KNIGHT + 2 * SIG_BISHOP + 2 * SIG_ROOK + SIG_QUEEN + 1;
static_assert(MAT_SIG_COUNT == 486, "signatures of the table's material lie in 0..485");

// Endgame routine ids, run for the colour treated as ahead.
constexpr uint8_t EG_NONE = 0;
constexpr uint8_t EG_KPK = 1;              // a lone pawn
constexpr uint8_t EG_ROOK_ENDING = 2;      // rook and pawns against rook
constexpr uint8_t EG_BISHOP_ENDING = 3;    // one bishop and pawns each
constexpr uint8_t EG_ROOK_VS_PAWNS = 4;    // lone rook against pawns
constexpr uint8_t EG_KNIGHT_PAWN = 5;      // knight and one pawn
constexpr uint8_t EG_QUEEN_VS_ROOK = 6;    // lone queen against rook and pawns
constexpr uint8_t EG_KBNK = 7;             // bishop and knight against bare king
constexpr uint8_t EG_ROOKS_BISHOP = 8;     // rooks and one bishop each
constexpr uint8_t EG_BISHOP_PAWNS = 9;     // pawns and one bishop
constexpr uint8_t EG_PAWNS = 10;           // pawns only, at least two
constexpr uint8_t EG_ROOK_VS_KNIGHT = 11;  // rook against knight
constexpr uint8_t EG_QUEEN_PAWNS = 12;     // queen and pawns each
constexpr uint8_t EG_QUEEN_VS_PAWN = 13;   // queen against one pawn
constexpr uint8_t EG_MOP_UP = 14;          // no pawns and a clear lead
constexpr int EG_ID_COUNT = 15;

struct MaterialEntry {
    int16_t value;          // material score from White's view, centipawns
    int8_t phase;           // 0..32, weight of the opening score
    uint8_t draw_pct[2];    // per colour, used when that colour is ahead
    uint8_t endgame_id[2];  // per colour, EG_NONE or 1..14
    uint8_t unused;
};
static_assert(sizeof(MaterialEntry) == 8, "material entries are 8 bytes");

// Entry number: white signature x 486 + black signature.
typedef MaterialEntry MaterialTable[MAT_SIG_COUNT * MAT_SIG_COUNT];
extern MaterialTable material_table;

// Fills the whole table. Called once at start-up.
void material_init();

// Game phase from the counts of both sides together: 32 with full material,
// 0 with no pieces.
int material_phase(int minors, int rooks, int queens);

// Draw percentage of a side before clamping: own and enemy pawns, knights,
// bishops, rooks and queens.
int drawishness(int pawns, int opp_pawns, int knights, int opp_knights, int bishops,
                int opp_bishops, int rooks, int opp_rooks, int queens, int opp_queens);

// The entry for a pair of signatures; both must lie in 0..485.
inline const MaterialEntry& material_entry(int white_sig, int black_sig) {
    return material_table[white_sig * MAT_SIG_COUNT + black_sig];
}
