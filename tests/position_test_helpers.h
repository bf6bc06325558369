// Shared helpers for the board tests: table set-up, hand-built move words and a from-scratch
// recount of every incrementally kept field of a position.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/fen.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/psq.h"
#include "search/stats.h"

inline void ensure_tables() {
    static bool done = false;
    if (done) return;
    init_tables();
    init_search_tables();
    psq_init();
    done = true;
}

inline int square_from_text(const char* t) { return (t[0] - 'a') + 8 * (t[1] - '1'); }

// Builds the move word of a move in long algebraic notation ("e2e4", "b7a8n") from what stands
// on the board: the piece on the from square, the victim on the to square and the move's flags.
inline Move move_from_text(const Position& pos, const char* text) {
    const int from = square_from_text(text);
    const int to = square_from_text(text + 2);
    const int piece = pos.board[from];
    int captured = pos.board[to];
    Move flags = 0;
    int promoted = 0;
    if (piece == PAWN) {
        if (to - from == 16 || from - to == 16) flags |= MOVE_DOUBLE_PUSH;
        if (file_of(from) != file_of(to) && captured == EMPTY) {
            flags |= MOVE_EN_PASSANT;
            captured = PAWN;
        }
        if (rank_of(to) == 0 || rank_of(to) == 7) {
            flags |= MOVE_PROMOTION;
            const char* letters = "nbrq";
            const char* p = text[4] ? std::strchr(letters, text[4]) : nullptr;
            promoted = p ? KNIGHT + int(p - letters) : QUEEN;
        }
    }
    if (piece == KING && (to - from == 2 || from - to == 2)) flags |= MOVE_CASTLE;
    return make_move_word(from, to, piece, captured, promoted, flags);
}

// Plays a blank-separated list of moves, keeping the undo records for taking them back.
struct PlayedLine {
    std::vector<UndoRecord> undo = std::vector<UndoRecord>(512);
    int count = 0;
};

inline void play_moves(Position* pos, PlayedLine* line, const std::string& moves) {
    size_t i = 0;
    while (i < moves.size()) {
        while (i < moves.size() && moves[i] == ' ') i++;
        size_t j = i;
        while (j < moves.size() && moves[j] != ' ') j++;
        if (j > i) {
            const std::string token = moves.substr(i, j - i);
            make_move(pos, &line->undo[line->count++], move_from_text(*pos, token.c_str()));
        }
        i = j;
    }
}

inline void unplay_all(Position* pos, PlayedLine* line) {
    while (line->count > 0) unmake_move(pos, &line->undo[--line->count]);
}

// Recounts every incrementally kept field from the bitboards and compares.
inline void expect_consistent(const Position& pos, const std::string& where) {
    SCOPED_TRACE(where);
    const Bitboard by_type[7] = {0, pos.pawns, pos.knights, pos.bishops, pos.rooks, pos.queens, pos.kings};
    Bitboard all_types = 0;
    for (int t = PAWN; t <= KING; t++) {
        EXPECT_EQ(all_types & by_type[t], 0u) << "type bitboards overlap at type " << t;
        all_types |= by_type[t];
    }
    EXPECT_EQ(pos.colors[WHITE] & pos.colors[BLACK], 0u);
    EXPECT_EQ(pos.colors[WHITE] | pos.colors[BLACK], pos.occupied);
    EXPECT_EQ(all_types, pos.occupied);
    int16_t open[2] = {0, 0}, end[2] = {0, 0};
    int sig[2] = {0, 0};
    const int weight[7] = {0, SIG_PAWN, SIG_KNIGHT, SIG_BISHOP, SIG_ROOK, SIG_QUEEN, 0};
    for (int sq = 0; sq < 64; sq++) {
        int type = 0;
        for (int t = PAWN; t <= KING; t++)
            if (by_type[t] & square_bit[sq]) type = t;
        EXPECT_EQ(pos.board[sq], type) << "square " << sq;
        if (!type) continue;
        const int c = (pos.colors[BLACK] & square_bit[sq]) ? BLACK : WHITE;
        open[c] = int16_t(open[c] + psq_table[c][type][sq].open);
        end[c] = int16_t(end[c] + psq_table[c][type][sq].end);
        sig[c] += weight[type];
    }
    for (int c = WHITE; c <= BLACK; c++) {
        EXPECT_EQ(popcount(pos.kings & pos.colors[c]), 1);
        EXPECT_EQ(pos.kings & pos.colors[c], square_bit[pos.king_sq[c] & 63]);
        EXPECT_EQ(pos.psq_open[c], open[c]);
        EXPECT_EQ(pos.psq_end[c], end[c]);
        EXPECT_EQ(pos.mat_sig[c], sig[c]);
    }
    EXPECT_EQ(pos.key, compute_key(&pos));
    EXPECT_EQ(pos.pawn_key, compute_pawn_key(&pos));
    ASSERT_GE(pos.key_count, 0);
    ASSERT_LT(pos.key_count, KEY_HISTORY_SIZE);
    EXPECT_EQ(pos.key_history[pos.key_count], pos.key);
}

// Snapshots copy the padding bytes too, so positions can be compared with memcmp.
inline void copy_position(Position* dst, const Position* src) { std::memcpy(dst, src, sizeof *dst); }

inline Position position_from(const char* fen) {
    ensure_tables();
    Position pos;
    std::memset(&pos, 0, sizeof pos);
    EXPECT_EQ(read_fen(&pos, fen), 1) << fen;
    return pos;
}
