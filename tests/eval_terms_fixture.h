// Shared set-up for the tests of the evaluation terms and endgame routines: the scratch record
// of one position built the way the evaluation builds it before the terms run.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "board/bitboard.h"
#include "board/fen.h"
#include "board/psq.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "eval/pieces.h"
#include "eval/regions.h"
#include "search/state.h"

inline void ensure_eval_tables() {
    static const bool built =
        (init_tables(), psq_init(), region_init(), material_init(), edge_init(), true);
    (void)built;
}

// Fixture of the tests that run the whole evaluation: tables built; evaluate() called without
// caches (the default context) runs every term, with draws scored 0.
class WholeEvaluation : public ::testing::Test {
protected:
    void SetUp() override { ensure_eval_tables(); }
};

// One position with its EvalInfo and its own pawn entry. After prepare() both colours'
// score accumulators are zero, so whatever a term adds can be read off directly.
struct TermBoard {
    Position pos;
    EvalInfo ei;
    PawnEntry entry;

    // Reads the FEN and fills the record as the evaluation does up to the piece terms; with
    // run_pieces, eval_pieces has also run for both colours (its scores are then cleared).
    bool prepare(const char* fen, bool run_pieces = true) {
        ensure_eval_tables();
        std::memset(this, 0, sizeof *this);
        if (!read_fen(&pos, fen)) return false;
        const int ws = pos.mat_sig[WHITE], bs = pos.mat_sig[BLACK];
        if (ws < MAT_SIG_COUNT && bs < MAT_SIG_COUNT) {
            const MaterialEntry& me = material_entry(ws, bs);
            ei.phase = me.phase;
            for (int c = WHITE; c <= BLACK; c++) {
                ei.draw_pct[c] = me.draw_pct[c];
                ei.endgame_id[c] = me.endgame_id[c];
            }
        }
        ei.mat_sig[WHITE] = int16_t(ws);
        ei.mat_sig[BLACK] = int16_t(bs);
        for (int c = WHITE; c <= BLACK; c++) {
            const Bitboard ring = king_attacks[pos.king_sq[c]];
            ei.king_ring[c] = ring;
            ei.danger_zone[c] = ring | ring << 8 | ring >> 8;
        }
        eval_pawn_sets(&pos, &ei);
        ei.pawn_entry = &entry;
        eval_pawns(&pos, &ei, WHITE);
        eval_pawns(&pos, &ei, BLACK);

        const Bitboard queen_side = 0x0F0F0F0F0F0F0F0FULL;
        if (!(pos.pawns & queen_side) || !(pos.pawns & ~queen_side)) ei.flags |= FLAG_ONE_WING;
        const Bitboard light = 0x55AA55AA55AA55AAULL;
        const Bitboard wb = pos.bishops & pos.colors[WHITE], bb = pos.bishops & pos.colors[BLACK];
        if (popcount(wb) == 1 && popcount(bb) == 1 && !(wb & light) != !(bb & light)) {
            ei.flags |= FLAG_OPPOSITE_BISHOPS;
            ei.draw_pct[WHITE] += 12;
            ei.draw_pct[BLACK] += 12;
        }
        if (ws >= SIG_QUEEN_AND_PIECE) ei.flags |= FLAG_WHITE_QUEEN_AND_PIECE;
        if (bs >= SIG_QUEEN_AND_PIECE) ei.flags |= FLAG_BLACK_QUEEN_AND_PIECE;

        if (run_pieces) {
            eval_pieces(&pos, &ei, WHITE);
            eval_pieces(&pos, &ei, BLACK);
        }
        clear_scores();
        return true;
    }

    void clear_scores() {
        for (int c = WHITE; c <= BLACK; c++) {
            ei.score_open[c] = 0;
            ei.score_end[c] = 0;
        }
    }
};
