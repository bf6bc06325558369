// The search thread's record.
#include "search/thread.h"

#include "search/tt.h"

void start_thread(SearchThread* t, SearchControl* control, const Position* pos, const EvalContext& eval,
                  int64_t poll_interval) {
    t->control = control;
    t->nodes = 0;
    t->poll_count = 0;
    t->poll_interval = poll_interval;
    t->tb_hits = 0;
    t->helper = false;
    t->report_to = nullptr;
    // Must restart with nodes: report_helper_nodes adds their unsigned difference, which a larger
    // stale count would wrap.
    t->nodes_reported = 0;
    t->tb_hits_reported = 0;
    t->eval = eval;
    // Has to follow the copy of eval, which would otherwise leave the caller's tables pointer in
    // place.
    t->eval.tables = &t->eval_tables;
    t->pos = *pos;
    t->line.made = 0;
    t->net = control->limits.net;
    t->params = control->limits.params;
    nnue_reset(&t->nnue);
    clear_move_ordering(&t->ordering);
    // Captures t->tt as it is now, so the table must be set beforehand.
    t->ordering.stored_lock = StoredLockReader{tt_stored_lock, t->tt};
}
