// Diagnostic board dump: the board, the FEN, the last move, the state, the evaluation and keys.
#include "board/dump.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include "board/fen.h"
#include "eval/evaluate.h"
#include "movegen/attacks.h"
#include "movegen/legal.h"
#include "util/log.h"

namespace {

constexpr int DUMP_TEXT_SIZE = 1024;

struct TextBuffer {
    char* text;
    int size;
    int used;
};

void append(TextBuffer* buf, const char* format, ...) __attribute__((format(printf, 2, 3)));

void append(TextBuffer* buf, const char* format, ...) {
    if (buf->used >= buf->size - 1) return;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buf->text + buf->used, size_t(buf->size - buf->used), format, args);
    va_end(args);
    if (n > 0) buf->used += n;
    if (buf->used > buf->size - 1) buf->used = buf->size - 1;
}

char piece_letter(const Position* pos, int sq) {
    static const char letters[] = ".PNBRQK.pnbrqk";
    const int type = pos->board[sq];
    if (type < 0 || type > KING) return '?';
    return letters[type + (is_black_piece(pos, sq) ? 7 : 0)];
}

}  // namespace

const char* key_hex(uint64_t key) {
    static char text[19];
    std::snprintf(text, sizeof text, "0x%016" PRIX64, key);
    return text;
}

int is_black_piece(const Position* pos, int sq) {
    const Bitboard bit = Bitboard(1) << (sq & 63);
    return (pos->colors[BLACK] & bit) && !(pos->colors[WHITE] & bit) ? 1 : 0;
}

const char* dump_text(const Position* pos) {
    static char text[DUMP_TEXT_SIZE];
    TextBuffer buf = {text, DUMP_TEXT_SIZE, 0};
    text[0] = '\0';

    for (int rank = 7; rank >= 0; rank--) {
        append(&buf, "\n%d  ", rank + 1);
        for (int file = 0; file < 8; file++) append(&buf, "%c ", piece_letter(pos, make_square(file, rank)));
    }
    append(&buf, "\n\n");
    append(&buf, "   a b c d e f g h \n\n");
    append(&buf, "FEN %s\n", write_fen(pos));
    const int black_to_move = pos->side == BLACK;
    append(&buf, "%d.%s%s ", pos->key_count / 2 + (black_to_move ? 1 : 0), black_to_move ? " " : " ..",
           move_to_text(pos->last_move));
    append(&buf, "%s, ", black_to_move ? "BLACK" : "WHITE");
    append(&buf, "Castle = %d, ", pos->castle);
    append(&buf, "Ep = %d, ", pos->ep);
    append(&buf, "Fifty = %d, ", pos->fifty);
    append(&buf, "Ev = %d, ", evaluate(pos));
    append(&buf, "Ch = %s,\n", in_check(pos) ? "T" : "F");
    append(&buf, "H = %s, ", key_hex(pos->key));
    append(&buf, "PH = %s\n", key_hex(pos->pawn_key));
    return text;
}

void dump_board(const Position* pos) { log_printf(LOG_DUMP, "%s", dump_text(pos)); }
