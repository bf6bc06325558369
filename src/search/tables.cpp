#include "search/tables.h"

#include <cstdlib>

#include "eval/evaluate.h"
#include "search/tt.h"

namespace {

constexpr int TABLE_STORE_EXTRA_DEPTH = 6;  // a table bound is worth more than any search of the node
constexpr int RANK_VERDICT_WEIGHT = 1 << 16;  // above any distance to zeroing

// Order of the root moves: the verdict first, then the distance to zeroing, short in a win
// (and a cursed win), long in a loss (and a blessed loss).
// rule50: Syzygy50MoveRule.
int root_rank(const TbMoveResult& r, bool rule50) {
    int verdict = tb_apply_rule50(r.verdict, rule50);
    int distance = verdict >= TB_VERDICT_CURSED_WIN ? -r.dtz : (verdict <= TB_VERDICT_BLESSED_LOSS ? r.dtz : 0);
    return verdict * RANK_VERDICT_WEIGHT + distance;
}

// The root's score for the progress lines: wins and losses at the edge of the mate range, less
// the distance to zeroing; 0 for everything the fifty-move rule or the tables call a draw.
int root_score(int verdict, int dtz) {
    int distance = dtz < MAX_PLY ? dtz : MAX_PLY;
    if (verdict == TB_VERDICT_WIN) return SCORE_TB_WIN - distance;
    if (verdict == TB_VERDICT_LOSS) return -(SCORE_TB_WIN - distance);
    return 0;
}

// The ordering score of move m in list, or of its queen promotion when m under-promotes and
// list holds only the queen (list built without rook and bishop promotions). Returns false
// (with *order untouched) when the move is not allowed by list, true with *order set otherwise.
bool allowed_by_list(const MoveList* list, Move m, int* order) {
    int queen_at = -1;
    for (int i = 0; i < list->count; i++) {
        Move l = list->items[i].move;
        if (l == m) {
            *order = list->items[i].score;
            return true;
        }
        if (move_from(l) == move_from(m) && move_to(l) == move_to(m) && move_promoted(m) != 0) {
            if (move_promoted(l) == QUEEN) queen_at = i;
            if (move_promoted(l) == ROOK || move_promoted(l) == BISHOP) return false;
        }
    }
    if (queen_at < 0 || (move_promoted(m) != ROOK && move_promoted(m) != BISHOP)) return false;
    *order = list->items[queen_at].score - 1;
    return true;
}

}  // namespace

bool table_cut_probe(SearchThread* t, int depth, int alpha, int beta, int* score) {
    Position* pos = &t->pos;
    int verdict = tb_wdl(pos);
    if (verdict == TB_VERDICT_NONE) return false;
    t->tb_hits++;
    verdict = tb_apply_rule50(verdict, t->control->limits.options.syzygy_rule50);
    int ply = pos->ply;
    int draw = t->eval.draw_score[pos->side];
    int value, lower, upper;
    switch (verdict) {
    case TB_VERDICT_WIN: value = lower = SCORE_TB_WIN - ply; upper = SCORE_INF; break;
    case TB_VERDICT_LOSS: value = upper = -SCORE_TB_WIN + ply; lower = -SCORE_INF; break;
    case TB_VERDICT_CURSED_WIN: value = lower = upper = draw + 1; break;
    case TB_VERDICT_BLESSED_LOSS: value = lower = upper = draw - 1; break;
    default: value = lower = upper = draw; break;
    }
    if (lower != upper && lower < beta && upper > alpha) return false;
    int store_depth = depth + TABLE_STORE_EXTRA_DEPTH < MAX_PLY - 1 ? depth + TABLE_STORE_EXTRA_DEPTH : MAX_PLY - 1;
    tt_store(t->tt, pos->key, 0, store_depth, lower, upper);
    *score = value;
    return true;
}

bool rank_root_by_tables(SearchThread* t, MoveList* list) {
    const Position* pos = &t->pos;
    SearchResults& r = t->control->results;
    const SearchLimits& limits = t->control->limits;
    const bool rule50 = limits.options.syzygy_rule50;
    r.root_in_tables = false;
    if (popcount(pos->occupied) > limits.table_pieces) return false;  // SyzygyProbeLimit holds at the root too
    TbRootProbe& probe = t->table_probe;
    if (!tb_root_moves(pos, &probe, &t->table_work, rule50)) return false;
    t->tb_hits += uint64_t(probe.count);

    int best = -RANK_VERDICT_WEIGHT;
    int best_index = -1;
    int order;
    for (int i = 0; i < probe.count; i++) {
        if (!allowed_by_list(list, probe.moves[i].move, &order)) continue;
        int rank = root_rank(probe.moves[i], rule50);
        if (best_index < 0 || rank > best) {
            best = rank;
            best_index = i;
        }
    }
    if (best_index < 0) return false;

    MoveList& kept = t->table_kept;
    kept.count = 0;
    for (int i = 0; i < probe.count; i++) {
        if (!allowed_by_list(list, probe.moves[i].move, &order) || root_rank(probe.moves[i], rule50) != best) continue;
        kept.items[kept.count].move = probe.moves[i].move;
        kept.items[kept.count].score = order;
        kept.count++;
    }
    for (int i = 0; i < kept.count; i++) list->items[i] = kept.items[i];
    list->count = kept.count;

    const TbMoveResult& chosen = probe.moves[best_index];
    r.root_in_tables = true;
    r.root_table_score = root_score(tb_apply_rule50(chosen.verdict, rule50), chosen.dtz);
    return true;
}

bool reports_table_score(const SearchControl* control, int score) {
    return control->results.root_in_tables && std::abs(score) < SCORE_MATE_BOUND;
}
