// Search state shared by the searches, the go command and the supervision.
#pragma once

#include "board/types.h"

constexpr int ABORTED = 0;
constexpr int THINKING = 1;
constexpr int PONDERING = 2;
constexpr int ANALYSING = 3;

struct SearchInfo {
    int32_t thinking_status;
    int32_t depth_limited;
    int32_t max_depth;
    int32_t moves_limited;
    int32_t time_limited;
    int64_t time_limit;
    int64_t abs_limit;
    int32_t nodes_limited;
    int64_t node_limit;
    int64_t poll_count;
    int64_t poll_interval;
    uint64_t nodes;
    int64_t start_time;
    int64_t last_info_time;
    int64_t time_per_move;
    int32_t score_before_last;
    int32_t last_score;
    int32_t best_score;
    int32_t mate_iterations;
    int32_t best_move_changed;
    int32_t researching;
    int32_t iteration_depth;
    int32_t root_move_count;
    Move best_move;
    Move ponder_move;
    int32_t easy_state;
    uint64_t tb_hits;           // tablebase probes that answered, root moves included
    int32_t root_in_tables;     // 1 when the root moves were ranked by the tablebases
    int32_t root_table_score;   // the tables' score of the root, reported while no mate is found
};

struct PvLine {
    Move moves[MAX_PLY + 1];
    int32_t length;
};

extern SearchInfo search_info;
extern Move search_moves[256];

void build_pv(Move move, PvLine* dest, const PvLine* child);
void copy_pv(PvLine* dest, const PvLine* src);
