/*
 * Recurses over the legal moves, playing each on the one shared position and taking it back before
 * the next, so siblings start from the same state.
 */
#include "movegen/perft.h"

#include "board/makemove.h"
#include "movegen/legal.h"

uint64_t perft(Position* pos, int depth) {
    if (depth <= 0) return 1;
    if (depth == 1) return uint64_t(count_legal(pos, 1));
    MoveList list;
    gen_legal(pos, &list, 1);
    uint64_t nodes = 0;
    for (int i = 0; i < list.count; i++) {
        UndoRecord undo;
        make_move(pos, &undo, list.items[i].move);
        nodes += perft(pos, depth - 1);
        unmake_move(pos, &undo);
    }
    return nodes;
}
