// The legal move list, move lookup by text and the test of a position given as FEN.
#include "movegen/legal.h"

#include <cstdio>

#include "board/bitboard.h"
#include "movegen/attacks.h"
#include "movegen/evasions.h"
#include "movegen/generate.h"

namespace {

// The same promotion with another piece.
inline Move with_promotion(Move m, int piece) { return (m & ~(Move(7) << 22)) | (Move(piece) << 22); }

// The terminating zero does not count as a space, so loops that skip spaces stop at the end of the
// text.
inline int is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Square named by a file letter and a rank digit, or -1.
int square_of(char file, char rank) {
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return -1;
    // Squares run from a1 = 0 to h8 = 63, rank by rank: "e4" gives 4 + 8 * 3 = 28.
    return (file - 'a') + 8 * (rank - '1');
}

}  // namespace

bool read_position(Position* pos, const char* text, bool chess960, FenError* error) {
    // Parsed into a local position, so that a refusal at either test leaves *pos untouched.
    Position fresh;
    if (!read_fen(&fresh, text, chess960, error)) return false;
    // Asks whether the side to move attacks the square of the other side's king.
    if (is_attacked(&fresh, fresh.occupied, fresh.king_sq[fresh.side ^ 1], fresh.side)) {
        if (error) std::snprintf(error->text, sizeof error->text, "FEN Error: the side to move can take the king");
        return false;
    }
    *pos = fresh;
    return true;
}

void gen_legal(const Position* pos, MoveList* list, int underpromotions) {
    Bitboard pinned;
    if (in_check_with_pins(pos, &pinned)) {
        gen_evasions(pos, list);
        if (underpromotions) {
            // The count grows while the loop runs, but the appended rook and bishop promotions
            // fail the QUEEN test, so they add nothing further. Knight promotions and capturing
            // promotions are not added here; they have to come from gen_evasions.
            for (int i = 0; i < list->count; i++) {
                const Move m = list->items[i].move;
                if (move_promoted(m) == QUEEN && move_captured(m) == 0) {
                    list_add(list, with_promotion(m, ROOK));
                    list_add(list, with_promotion(m, BISHOP));
                }
            }
        }
        return;
    }
    gen_legal_not_in_check(pos, list, pinned, underpromotions);
}

int count_legal(const Position* pos, int underpromotions) {
    Bitboard pinned;
    // In check the moves are really listed, so this count is bounded by the list's capacity.
    if (in_check_with_pins(pos, &pinned)) {
        MoveList list;
        gen_legal(pos, &list, underpromotions);
        return list.count;
    }
    return count_legal_not_in_check(pos, pinned, underpromotions);
}

Move find_move(const MoveList* list, const char* text) {
    if (!text) return 0;
    // Read character by character so that a short text is never read past its end.
    int len = 0;
    while (len < 5 && text[len]) len++;
    if (len < 4) return 0;
    const int from = square_of(text[0], text[1]);
    const int to = square_of(text[2], text[3]);
    if (from < 0 || to < 0) return 0;
    // Queen is the default: "e7e8", "e7e8q" and an unknown fifth letter all select the queen
    // promotion.
    int wanted_promotion = QUEEN;
    switch (len > 4 ? text[4] : '\0') {
    case 'n': case 'N': wanted_promotion = KNIGHT; break;
    case 'b': case 'B': wanted_promotion = BISHOP; break;
    case 'r': case 'R': wanted_promotion = ROOK; break;
    default: break;
    }
    // Clamped so that a count above the capacity cannot lead the loop past the items array.
    const int count = list->count < MOVE_LIST_CAPACITY ? list->count : MOVE_LIST_CAPACITY;
    for (int i = 0; i < count; i++) {
        const Move m = list->items[i].move;
        if (move_from(m) != from || move_to(m) != to) continue;
        // A move that does not promote ignores the fifth character, so "e2e4n" still finds e2e4.
        const int wanted = (m & MOVE_PROMOTION) ? wanted_promotion : 0;
        if (move_promoted(m) == wanted) return m;
    }
    return 0;
}

void parse_move_list(const MoveList* list, const char* text, Move* out, int capacity) {
    // Without room for even the closing 0, out is left unwritten.
    if (capacity <= 0) return;
    int written = 0;
    if (text) {
        const char* p = text;
        while (is_space(*p)) p++;
        while (*p) {
            char token[10];
            int len = 0;
            // A token takes at most nine characters; the rest of a longer word is read as the next
            // token.
            while (len < 9 && p[len] && !is_space(p[len])) {
                token[len] = p[len];
                len++;
            }
            token[len] = '\0';
            p += len;
            if (len < 4) break;
            if (square_of(token[0], token[1]) < 0 || square_of(token[2], token[3]) < 0) break;
            const Move m = find_move(list, token);
            // A well-shaped move that is not in the list is skipped without ending the parse. The
            // last slot is kept for the 0, so capacity 1 yields an empty list.
            if (m && written < capacity - 1) out[written++] = m;
            while (is_space(*p)) p++;
        }
    }
    out[written] = 0;
}
