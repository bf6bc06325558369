#include "movegen/san.h"

#include <cstring>

#include "movegen/legal.h"

namespace {

constexpr size_t SAN_MAX_LENGTH = 15;  // "Qh4xe1=Q+!?" and more fit; longer texts are not SAN
constexpr int NO_FILE_OR_RANK = -1;

// What a SAN text says of its move, the squares' files and ranks 0..7.
struct SanParts {
    int piece = PAWN;
    int from_file = NO_FILE_OR_RANK;  // disambiguation, or a pawn capture's file
    int from_rank = NO_FILE_OR_RANK;
    bool capture = false;
    int to = 0;
    int promoted = 0;
    int castle_side = -1;  // 0 short, 1 long, -1 not castling
};

bool is_file(char c) { return c >= 'a' && c <= 'h'; }
bool is_rank(char c) { return c >= '1' && c <= '8'; }

int piece_of_letter(char c) {
    switch (c) {
        case 'N': return KNIGHT;
        case 'B': return BISHOP;
        case 'R': return ROOK;
        case 'Q': return QUEEN;
        case 'K': return KING;
        default: return EMPTY;
    }
}

// The length of text without its check, mate and annotation marks.
size_t core_length(const char* text, size_t length) {
    while (length > 0 && std::strchr("+#!?", text[length - 1])) length--;
    return length;
}

bool read_castling(const char* text, size_t length, SanParts* parts) {
    struct Form {
        const char* text;
        int side;
    };
    static const Form FORMS[] = {{"O-O", 0}, {"0-0", 0}, {"O-O-O", 1}, {"0-0-0", 1}};
    for (const Form& form : FORMS) {
        if (std::strlen(form.text) == length && std::strncmp(text, form.text, length) == 0) {
            parts->castle_side = form.side;
            return true;
        }
    }
    return false;
}

// Reads a piece or pawn move: [piece][from file][from rank][x]square[[=]promotion].
bool read_move(const char* text, size_t length, SanParts* parts) {
    size_t at = 0;
    if (length > 0 && piece_of_letter(text[0]) != EMPTY) parts->piece = piece_of_letter(text[at++]);
    // A pawn's promotion at the end: "=Q" or "Q" after the square.
    const int last = length > 0 ? piece_of_letter(text[length - 1]) : EMPTY;
    if (parts->piece == PAWN && length >= 2 && last >= KNIGHT && last <= QUEEN) {
        parts->promoted = last;
        length -= text[length - 2] == '=' ? 2 : 1;
    }
    if (length < at + 2 || !is_file(text[length - 2]) || !is_rank(text[length - 1])) return false;
    parts->to = (text[length - 1] - '1') * 8 + (text[length - 2] - 'a');
    size_t end = length - 2;
    if (end > at && text[end - 1] == 'x') {
        parts->capture = true;
        end--;
    }
    if (at < end && is_file(text[at])) parts->from_file = text[at++] - 'a';
    if (at < end && is_rank(text[at])) parts->from_rank = text[at++] - '1';
    if (at != end) return false;
    // A pawn names its file only when it captures: "exd5", never "ed5" or "e2e4".
    const bool file_named = parts->from_file != NO_FILE_OR_RANK;
    return parts->piece != PAWN || (parts->from_rank == NO_FILE_OR_RANK && file_named == parts->capture);
}

bool read_san(const char* text, SanParts* parts) {
    const size_t full = std::strlen(text);
    if (full == 0 || full > SAN_MAX_LENGTH) return false;
    const size_t length = core_length(text, full);
    if (length == 0) return false;
    if (text[0] == 'O' || text[0] == '0') return read_castling(text, length, parts);
    return read_move(text, length, parts);
}

bool fits(const Position* pos, Move move, const SanParts& parts) {
    if (parts.castle_side >= 0) return move == pos->castling.move[castle_index(pos->side, parts.castle_side)];
    if (move & MOVE_CASTLE) return false;
    if (move_piece(move) != parts.piece || move_to(move) != parts.to) return false;
    if (parts.from_file != NO_FILE_OR_RANK && (move_from(move) & 7) != parts.from_file) return false;
    if (parts.from_rank != NO_FILE_OR_RANK && (move_from(move) >> 3) != parts.from_rank) return false;
    if (parts.capture && move_captured(move) == EMPTY) return false;
    return move_promoted(move) == parts.promoted;
}

}  // namespace

Move move_from_san(const Position* pos, const char* text) {
    SanParts parts;
    if (!read_san(text, &parts)) return 0;
    MoveList list;
    gen_legal(pos, &list, 1);
    Move found = 0;
    for (int i = 0; i < list.count; i++) {
        const Move move = list.items[i].move;
        if (!fits(pos, move, parts)) continue;
        if (found) return 0;  // ambiguous
        found = move;
    }
    return found;
}
