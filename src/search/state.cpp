// The shared search record, the root move restriction and PV lines.
#include "search/state.h"

#include <cstring>

SearchInfo search_info;
Move search_moves[256];

namespace {
int clamp_length(int length, int limit) { return length < 0 ? 0 : (length > limit ? limit : length); }
}  // namespace

void build_pv(Move move, PvLine* dest, const PvLine* child) {
    // The child's moves follow the new one, so at most the line's capacity less one fit.
    int n = clamp_length(child->length, MAX_PLY);
    std::memmove(dest->moves + 1, child->moves, n * sizeof(Move));
    dest->moves[0] = move;
    dest->length = n + 1;
}

void copy_pv(PvLine* dest, const PvLine* src) {
    int n = clamp_length(src->length, MAX_PLY + 1);
    std::memmove(dest->moves, src->moves, n * sizeof(Move));
    dest->length = n;
}
