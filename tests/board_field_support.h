// Building FEN text from hand-placed or random boards, for tests that make their own positions.
#pragma once

#include <string>

// FEN board field of a 64-square array of piece letters indexed by square (a1 = 0, 0 for
// empty); the text starts at a8, as FEN does.
inline std::string board_field(const char* board) {
    std::string fen;
    for (int rank = 7; rank >= 0; rank--) {
        int empty = 0;
        for (int file = 0; file < 8; file++) {
            const char c = board[rank * 8 + file];
            if (!c) {
                empty++;
                continue;
            }
            if (empty) fen += char('0' + empty);
            empty = 0;
            fen += c;
        }
        if (empty) fen += char('0' + empty);
        if (rank) fen += '/';
    }
    return fen;
}
