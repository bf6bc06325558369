// Shared set-up for the move generation tests: tables, positions from FEN, move texts.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "movegen/legal.h"

// Release builds without sanitizers run the deep perft trees; other builds run shallower ones.
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__)
constexpr bool FULL_DEPTH = true;
#else
constexpr bool FULL_DEPTH = false;
#endif

inline void movegen_tables() {
    static bool done = false;
    if (!done) {
        init_tables();
        done = true;
    }
}

// Reads a FEN into a fresh position (by the Chess960 rules with chess960 set); fails the test
// when it is refused.
inline void load(Position* pos, const char* fen, int chess960 = 0) {
    movegen_tables();
    *pos = Position{};
    ASSERT_EQ(read_fen(pos, fen, chess960), 1) << fen;
}

inline std::vector<std::string> move_texts(const MoveList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.count; i++) out.push_back(move_text(list.items[i].move).text);
    return out;
}

inline std::vector<Move> move_words(const MoveList& list) {
    std::vector<Move> out;
    for (int i = 0; i < list.count; i++) out.push_back(list.items[i].move);
    return out;
}

// The legal move of the position named by text, or 0.
inline Move legal(const Position* pos, const char* text) {
    MoveList list;
    gen_legal(pos, &list, 1);
    return find_move(&list, text);
}

// Plays a sequence of moves given as text; each must be legal.
inline void play(Position* pos, std::initializer_list<const char*> moves) {
    for (const char* text : moves) {
        const Move m = legal(pos, text);
        ASSERT_NE(m, 0u) << text;
        UndoRecord undo;
        make_move(pos, &undo, m);
    }
}

inline bool contains(const MoveList& list, Move m) {
    for (int i = 0; i < list.count; i++)
        if (list.items[i].move == m) return true;
    return false;
}
