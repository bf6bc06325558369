// Setting up a position from FEN text, writing it back, and the Polyglot position keys.
#include "board/fen.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "board/bitboard.h"
#include "board/castling.h"
#include "board/keys.h"
#include "board/piece_update.h"

const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

namespace {

constexpr const char* PIECE_LETTERS = "PNBRQK";  // types 1..6; lower case for Black

// Largest half-move count the reader accepts; a larger one is ignored.
constexpr int MAX_FEN_FIFTY = 100;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

const char* skip_blanks(const char* s) {
    while (is_blank(*s)) s++;
    return s;
}

// Writes the reason of a refusal into error (when given); returns false, the refusal.
bool refuse(FenError* error, const char* format, ...) __attribute__((format(printf, 2, 3)));

bool refuse(FenError* error, const char* format, ...) {
    if (!error) return false;
    va_list args;
    va_start(args, format);
    std::vsnprintf(error->text, sizeof error->text, format, args);
    va_end(args);
    return false;
}

// The board must be one the rest of the engine can hold: one king a side, at most 16 men and
// 8 pawns a side, and no pawn on the first or last rank. Gives the reason and false if not.
bool board_is_sound(const Position* pos, FenError* error) {
    for (int color = WHITE; color <= BLACK; color++) {
        if (popcount(pos->kings & pos->colors[color]) != 1)
            return refuse(error, "FEN Error: each side needs exactly one king");
        if (popcount(pos->colors[color]) > 16 || popcount(pos->pawns & pos->colors[color]) > 8)
            return refuse(error, "FEN Error: too many pieces for one side");
    }
    if (pos->pawns & (rank_mask[0] | rank_mask[7]))
        return refuse(error, "FEN Error: pawn on the first or last rank");
    return true;
}

// Chess960 castling rights from the field [begin, end): Shredder-FEN file letters (the rook on
// that file of the side's first rank) and X-FEN K/Q (the outermost rook on that side of the
// king), upper case for White. A right whose king or rook is not there is dropped; of two rooks
// named for the same wing the later counts.
void read_castling_960(Position* p, const char* begin, const char* end) {
    int rook_of[4] = {-1, -1, -1, -1};
    for (const char* c = begin; c < end; c++) {
        const int side = (*c >= 'a' && *c <= 'z') ? BLACK : WHITE;
        const char letter = side == BLACK ? char(*c - 'a' + 'A') : *c;
        const int first_rank = side == WHITE ? 0 : 7;
        const int king = p->king_sq[side];
        if (rank_of(king) != first_rank) continue;
        const Bitboard rooks = p->rooks & p->colors[side] & rank_mask[first_rank];
        const Bitboard left = rooks & (square_bit[king] - 1);
        const Bitboard right = rooks & ~(square_bit[king] - 1) & ~square_bit[king];
        int rook = -1;
        if (letter == 'K' && right) rook = msb(right);
        if (letter == 'Q' && left) rook = lsb(left);
        if (letter >= 'A' && letter <= 'H') {
            const int sq = make_square(letter - 'A', first_rank);
            if (rooks & square_bit[sq]) rook = sq;
        }
        if (rook >= 0) rook_of[castle_index(side, rook < king ? 1 : 0)] = rook;
    }
    castling_clear_960(&p->castling);
    for (int index = 0; index < 4; index++) {
        if (rook_of[index] < 0) continue;
        const int side = index >> 1;
        p->castle |= 1 << index;
        castling_add_960(&p->castling, side, index & 1, p->king_sq[side], rook_of[index]);
    }
}

// Writes the Chess960 castling letter of a right: K/Q (k/q) when its rook is the outermost on
// that side of the king, else the rook's file letter.
char castling_letter_960(const Position* pos, int index) {
    const int side = index >> 1;
    const int queen_side = index & 1;
    const int rook = pos->castling.rook_from[index];
    const int first_rank = side == WHITE ? 0 : 7;
    const Bitboard rooks = pos->rooks & pos->colors[side] & rank_mask[first_rank];
    const Bitboard beyond = queen_side ? rooks & (square_bit[rook] - 1)
                                       : rooks & ~(square_bit[rook] - 1) & ~square_bit[rook];
    const char letter = beyond ? char('A' + file_of(rook)) : (queen_side ? 'Q' : 'K');
    return side == BLACK ? char(letter - 'A' + 'a') : letter;
}

}  // namespace

bool read_fen(Position* pos, const char* text, bool chess960, FenError* error) {
    // Everything is read into a scratch record first, so a refused text leaves pos untouched.
    Position p;
    std::memset(&p, 0, sizeof p);
    p.ep = -1;
    const char* s = text ? text : "";

    // Board, from a8 rank by rank down to a1.
    int rank_start = 56;
    int file = 0;
    while (*s) {
        const char c = *s++;
        if (c == '/' || c == ' ') {
            if (file < 8) return refuse(error, "FEN Error: fewer than 8 squares on a rank");
            rank_start -= 8;
            file = 0;
            if (rank_start < 0) break;
            continue;
        }
        if (c >= '1' && c <= '8') {
            file += c - '0';
            if (file > 8) return refuse(error, "FEN Error: more than 8 squares on a rank");
            continue;
        }
        const char* letter = std::strchr(PIECE_LETTERS, c);
        int color = WHITE;
        if (!letter && c >= 'a' && c <= 'z') {
            letter = std::strchr(PIECE_LETTERS, c - 'a' + 'A');
            color = BLACK;
        }
        if (!letter) return refuse(error, "FEN Error 1!");
        if (file >= 8) return refuse(error, "FEN Error: more than 8 squares on a rank");
        add_piece(&p, color, int(letter - PIECE_LETTERS) + 1, rank_start + file, &p.key);
        file++;
    }
    p.occupied = p.colors[WHITE] | p.colors[BLACK];
    if (!board_is_sound(&p, error)) return false;

    // Side to move.
    s = skip_blanks(s);
    const char side = *s;
    if (side == 'w' || side == 'W') {
        p.side = WHITE;
    } else if (side == 'b' || side == 'B') {
        p.side = BLACK;
    } else if (side == '\0') {
        return refuse(error, "FEN Error: no side to move");
    } else {
        return refuse(error, "FEN Error: %c", side);
    }
    s = skip_blanks(s + 1);

    // Castling rights: in standard chess taken as written, in Chess960 only those whose king
    // and rook stand ready.
    const char* castling = s;
    while (*s && !is_blank(*s)) s++;
    if (chess960) {
        read_castling_960(&p, castling, s);
    } else {
        castling_set_standard(&p.castling);
        for (const char* c = castling; c < s; c++) {
            if (*c == 'K') p.castle |= CASTLE_WK;
            if (*c == 'Q') p.castle |= CASTLE_WQ;
            if (*c == 'k') p.castle |= CASTLE_BK;
            if (*c == 'q') p.castle |= CASTLE_BQ;
        }
    }
    s = skip_blanks(s);

    // En passant square, taken as written.
    if (*s) {
        if (s[0] >= 'a' && s[0] <= 'h' && s[1] >= '1' && s[1] <= '8') p.ep = make_square(s[0] - 'a', s[1] - '1');
        while (*s && !is_blank(*s)) s++;
        s = skip_blanks(s);
    }

    // Half-move counter; the key history starts with that many empty entries.
    if (*s >= '0' && *s <= '9') {
        int fifty = 0;
        for (; *s >= '0' && *s <= '9'; s++)
            if (fifty <= MAX_FEN_FIFTY) fifty = fifty * 10 + (*s - '0');
        if (fifty <= MAX_FEN_FIFTY) {
            p.fifty = fifty;
            p.key_count = fifty;
        }
    }

    if (p.ep != -1) p.key ^= ep_key[file_of(p.ep)];
    if (p.side == WHITE) p.key ^= side_key;
    p.key ^= castle_key[p.castle];
    p.pawn_key ^= castle_key[p.castle];
    p.key_history[p.key_count] = p.key;

    std::memcpy(pos, &p, sizeof p);
    return true;
}

FenText write_fen(const Position* pos) {
    FenText fen;
    char* out = fen.text;
    for (int rank = 7; rank >= 0; rank--) {
        int empty = 0;
        for (int file = 0; file < 8; file++) {
            const int sq = make_square(file, rank);
            const int type = pos->board[sq];
            if (type < PAWN || type > KING) {
                empty++;
                continue;
            }
            if (empty) *out++ = char('0' + empty);
            empty = 0;
            const char letter = PIECE_LETTERS[type - 1];
            *out++ = (pos->colors[BLACK] & square_bit[sq]) ? char(letter - 'A' + 'a') : letter;
        }
        if (empty) *out++ = char('0' + empty);
        *out++ = rank ? '/' : ' ';
    }
    *out++ = pos->side == WHITE ? 'w' : 'b';
    *out++ = ' ';
    if (pos->castle == 0) *out++ = '-';
    for (int index = 0; index < 4; index++) {
        if (!(pos->castle & (1 << index))) continue;
        *out++ = pos->castling.chess960 ? castling_letter_960(pos, index) : "KQkq"[index];
    }
    *out++ = ' ';
    if (pos->ep < 0 || pos->ep > 63) {
        *out++ = '-';
    } else {
        *out++ = char('a' + file_of(pos->ep));
        *out++ = char('1' + rank_of(pos->ep));
    }
    *out = '\0';
    return fen;
}

FenText write_fen_with_counters(const Position* pos, int move_number) {
    FenText fen = write_fen(pos);
    const size_t used = std::strlen(fen.text);
    std::snprintf(fen.text + used, sizeof fen.text - used, " %d %d", pos->fifty, move_number);
    return fen;
}

uint64_t compute_key(const Position* pos) {
    uint64_t key = 0;
    const Bitboard by_type[7] = {0, pos->pawns, pos->knights, pos->bishops, pos->rooks, pos->queens, pos->kings};
    for (int color = WHITE; color <= BLACK; color++) {
        for (int type = PAWN; type <= KING; type++) {
            Bitboard b = by_type[type] & pos->colors[color];
            while (b) key ^= piece_key[color][type][pop_lsb(b)];
        }
    }
    key ^= castle_key[pos->castle & 15];
    if (pos->ep != -1) key ^= ep_key[file_of(pos->ep)];
    if (pos->side == WHITE) key ^= side_key;
    return key;
}

uint64_t compute_pawn_key(const Position* pos) {
    uint64_t key = 0;
    for (int color = WHITE; color <= BLACK; color++) {
        Bitboard b = pos->pawns & pos->colors[color];
        while (b) key ^= piece_key[color][PAWN][pop_lsb(b)];
        b = pos->kings & pos->colors[color];
        while (b) key ^= piece_key[color][KING][pop_lsb(b)];
    }
    return key ^ castle_key[pos->castle & 15];
}
