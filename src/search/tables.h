// Tablebase verdicts in the search: the cut at search nodes and the ranking of the root moves.
#pragma once

#include "board/types.h"
#include "search/thread.h"
#include "tb/syzygy.h"

// Probes the node when the tables may decide it (see tb_node_probe_allowed, with the pieces and
// the probe depth of the search's limits) and sets *score:
// a win as SCORE_TB_WIN less the ply (a lower bound), a loss as its negation (an upper bound),
// a draw as the draw score (exact; a cursed win one above it and a blessed loss one below
// while the fifty-move rule counts). Returns true, with the bound stored in the transposition
// table, when that ends the node of t->pos searched with the window (alpha, beta); counts
// "tbhits".
bool table_cut_probe(SearchThread* t, int depth, int alpha, int beta, int* score);

inline bool table_cut(SearchThread* t, int depth, int alpha, int beta, int* score) {
    const SearchLimits& limits = t->control->limits;
    if (!tb_node_probe_allowed(&t->pos, depth, limits.table_pieces, limits.options.syzygy_probe_depth))
        return false;
    return table_cut_probe(t, depth, alpha, beta, score);
}

// When the root position (t->pos) is in the tables and has no more than the limits' table_pieces
// pieces, keeps in list only the moves that keep its best
// result (with distance tables: the shortest way to zeroing in a win, the longest in a loss;
// every drawing move in a draw), adding the rook and bishop promotions that list was built
// without, and sets the results' root_in_tables and root_table_score. Returns true then; false
// with list unchanged otherwise. Counts the probes in t's "tbhits".
bool rank_root_by_tables(SearchThread* t, MoveList* list);

// True when a progress line of the search score score reports the results' root_table_score
// instead: the root was ranked by the tables and the search has found no mate.
bool reports_table_score(const SearchControl* control, int score);
