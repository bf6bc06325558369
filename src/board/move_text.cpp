// The text of a move word.
#include "board/move_text.h"

// Spells a move from its from and to fields alone, so no position is needed.
char* move_to_text(Move move, char* text) {
    if (move == 0) {
        text[0] = text[1] = text[2] = text[3] = '0';
        text[4] = '\0';
        return text;
    }
    const int from = move_from(move);
    const int to = move_to(move);
    text[0] = char('a' + file_of(from));
    text[1] = char('1' + rank_of(from));
    text[2] = char('a' + file_of(to));
    text[3] = char('1' + rank_of(to));
    const int promoted = move_promoted(move);
    if (promoted >= KNIGHT && promoted <= QUEEN) {
        // Types count from PAWN = 1, so KNIGHT = 2 picks index 1, 'n', and QUEEN = 5 index 4, 'q'.
        text[4] = "pnbrqk"[promoted - 1];
        text[5] = '\0';
    } else {
        text[4] = '\0';
    }
    return text;
}
