// The text of the diagnostic board dump: the board, the FEN, the last move, the state, the
// evaluation and the keys.
#include "uci/dump.h"

#include "board/dump.h"
#include "board/fen.h"
#include "board/move_text.h"
#include "eval/evaluate.h"
#include "movegen/attacks.h"
#include "nnue/reference.h"
#include "util/text_buffer.h"

namespace {

char piece_letter(const Position* pos, int sq) {
    // Index 0 is an empty square, 1 to 6 are the white pieces, and the black ones sit 7 places
    // further on: type 2 gives 'N' for White and, at index 9, 'n' for Black.
    static const char letters[] = ".PNBRQK.pnbrqk";
    const int type = pos->board[sq];
    if (type < 0 || type > KING) return '?';
    return letters[type + (is_black_piece(pos, sq) ? 7 : 0)];
}

}  // namespace

bool is_black_piece(const Position* pos, int sq) {
    // The mask keeps the shift below 64, where it is defined. A square claimed by both colours
    // answers false, so piece_letter shows it as white.
    const Bitboard bit = Bitboard(1) << (sq & 63);
    return (pos->colors[BLACK] & bit) && !(pos->colors[WHITE] & bit);
}

DumpText dump_text(const Position* pos, const NetParameters* net) {
    DumpText text;
    TextBuffer buf = text_buffer(text.text, sizeof text.text);

    for (int rank = 7; rank >= 0; rank--) {
        text_append(&buf, "\n%d  ", rank + 1);
        for (int file = 0; file < 8; file++)
            text_append(&buf, "%c ", piece_letter(pos, make_square(file, rank)));
    }
    text_append(&buf, "\n\n");
    text_append(&buf, "   a b c d e f g h \n\n");
    text_append(&buf, "FEN %s\n", write_fen(pos).text);
    const bool black_to_move = pos->side == BLACK;
    // With key_count 5 and Black to move this is 5 / 2 + 1 = 3, printed as "3. " before White's
    // move; key_count 6 with White to move also gives 3, printed as "3. .." before Black's reply.
    text_append(&buf, "%d.%s%s ", pos->key_count / 2 + (black_to_move ? 1 : 0), black_to_move ? " " : " ..",
                move_text(pos->last_move).text);
    text_append(&buf, "%s, ", black_to_move ? "BLACK" : "WHITE");
    text_append(&buf, "Castle = %d, ", pos->castle);
    text_append(&buf, "Ep = %d, ", pos->ep);
    text_append(&buf, "Fifty = %d, ", pos->fifty);
    text_append(&buf, "Ev = %d, ", evaluate(pos));
    if (net) text_append(&buf, "Nnue = %d, ", nnue_reference_evaluate(*net, pos));
    text_append(&buf, "Ch = %s,\n", in_check(pos) ? "T" : "F");
    text_append(&buf, "H = %s, ", key_hex(pos->key).text);
    text_append(&buf, "PH = %s\n", key_hex(pos->pawn_key).text);
    return text;
}

void install_board_dump() {
    // The lambda takes pos alone and so leaves net at its nullptr default, which keeps the Nnue
    // field out of installed dumps.
    set_dump_text_writer([](const Position* pos) { return dump_text(pos); });
}
