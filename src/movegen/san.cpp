#include "movegen/san.h"

#include <cstring>

#include "board/makemove.h"
#include "movegen/attacks.h"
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

namespace {

constexpr char PIECE_LETTERS[] = " PNBRQK";  // by piece type; a pawn has none in SAN

char file_letter(int square) { return char('a' + (square & 7)); }
char rank_digit(int square) { return char('1' + (square >> 3)); }

// The file, the rank or both of the move's square of departure, as the other legal moves of the
// same piece to the same square make it needed ("" when none is).
std::string disambiguation(const MoveList& legal, Move move) {
    bool other = false, same_file = false, same_rank = false;
    for (int i = 0; i < legal.count; i++) {
        const Move m = legal.items[i].move;
        if (m == move || (m & MOVE_CASTLE) || move_piece(m) != move_piece(move) || move_to(m) != move_to(move) ||
            move_promoted(m) != move_promoted(move) || move_from(m) == move_from(move))
            continue;
        other = true;
        same_file |= (move_from(m) & 7) == (move_from(move) & 7);
        same_rank |= (move_from(m) >> 3) == (move_from(move) >> 3);
    }
    if (!other) return "";
    if (!same_file) return std::string(1, file_letter(move_from(move)));
    if (!same_rank) return std::string(1, rank_digit(move_from(move)));
    return std::string{file_letter(move_from(move)), rank_digit(move_from(move))};
}

// "+" when the move gives check, "#" when it mates, "" otherwise.
const char* check_mark(const Position* pos, Move move) {
    Position after = *pos;
    UndoRecord undo;
    make_move(&after, &undo, move);
    if (!in_check(&after)) return "";
    MoveList replies;
    gen_legal(&after, &replies, 1);
    return replies.count == 0 ? "#" : "+";
}

}  // namespace

std::string move_to_san(const Position* pos, Move move) {
    std::string text;
    if (move & MOVE_CASTLE) {
        text = move == pos->castling.move[castle_index(pos->side, 1)] ? "O-O-O" : "O-O";
    } else {
        const int piece = move_piece(move);
        const bool capture = move_captured(move) != EMPTY;
        if (piece == PAWN) {
            if (capture) text += file_letter(move_from(move));
        } else {
            MoveList legal;
            gen_legal(pos, &legal, 1);
            text += PIECE_LETTERS[piece];
            text += disambiguation(legal, move);
        }
        if (capture) text += 'x';
        text += file_letter(move_to(move));
        text += rank_digit(move_to(move));
        if (move_promoted(move) != EMPTY) {
            text += '=';
            text += PIECE_LETTERS[move_promoted(move)];
        }
    }
    return text + check_mark(pos, move);
}
