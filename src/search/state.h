// The search of one "go": its limits (read-only while searching), its status (the one value that
// input and the clock change while it runs), and its root results (best move, scores, iteration
// data and the time rules' deadline). Every search thread reaches them through its record
// (search/thread.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <random>

#include "board/types.h"

// Values of SearchControl::status.
constexpr int ABORTED = 0;    // stopped (or not started): every search routine unwinds
constexpr int THINKING = 1;   // a normal search, ended by its limits
constexpr int PONDERING = 2;  // thinking on the opponent's time until "ponderhit" or "stop"
constexpr int ANALYSING = 3;  // "go infinite": only "stop" ends it

constexpr int SEARCH_MOVES_CAPACITY = MOVE_LIST_CAPACITY;  // "searchmoves" list, 0-terminated
constexpr uint64_t NO_NODE_LIMIT = UINT64_MAX;
// The depth limit of a search without one, and of "go infinite" (whose root also searches the
// under-promotions).
constexpr int32_t UNLIMITED_DEPTH = 128;
// The deepest iteration of any search; a search without a depth limit ends there.
constexpr int32_t MAX_ITERATION_DEPTH = UNLIMITED_DEPTH - 1;

// The options a search reads, as they stood at its "go": the command layer keeps them with the
// other options (uci/options.h) and copies them into the limits when it starts a search.
struct SearchOptions {
    bool own_book;               // OwnBook: play a move from the opening book while the game is in it
    int32_t book_move_limit;     // Book Move Limit: the book is left after this many plies of the game
    bool chess960;               // UCI_Chess960: Chess960 castling; the book (standard chess only) is not used
    int32_t multi_pv;            // MultiPV: principal variations wanted
    int32_t syzygy_probe_depth;  // SyzygyProbeDepth: search nodes are probed from this remaining depth on
    int32_t syzygy_probe_limit;  // SyzygyProbeLimit: positions with more pieces are not probed
    bool syzygy_rule50;          // Syzygy50MoveRule: cursed wins and blessed losses count as draws
    bool limit_strength;         // UCI_LimitStrength: play at the rating of elo
    int32_t elo;                 // UCI_Elo
    bool use_nnue;               // Use NNUE: evaluate with the learned evaluation's net (EvalFile)
    bool operator==(const SearchOptions&) const = default;
};

struct NetParameters;
struct ParamSet;

// What one "go" asked for; set before the search starts and only read while it runs.
struct SearchLimits {
    bool depth_limited;
    int32_t max_depth;
    bool moves_limited;                       // the root searches only search_moves
    Move search_moves[SEARCH_MOVES_CAPACITY];  // "searchmoves", ending with 0
    bool time_limited;
    int64_t time_per_move;  // the planned time in milliseconds
    int64_t soft_limit;     // the clock time the search plans to stop at
    int64_t abs_limit;      // the clock time the search never passes
    bool nodes_limited;
    int64_t node_limit;
    int64_t start_time;  // the clock time of "go"
    SearchOptions options;  // the options at "go"
    int32_t table_pieces;   // positions with up to this many pieces are probed (tb_probe_pieces)
    // What the search evaluates with, its engine's for options.use_nnue (Engine::start_search):
    // the net (null: the hand-tuned evaluation) and the parameter set that goes with it
    // (search/param_set.h). Every thread of the search reads the same.
    const NetParameters* net;
    const ParamSet* params;
};

// The root's results and the state of the stop rules, written by the searching thread and read
// by the time rules, "ponderhit" and "bestmove".
struct SearchResults {
    Move best_move;
    Move ponder_move;
    int32_t best_score;         // of the running iteration's first line; -SCORE_INF before any move
    int32_t last_score;         // of the last finished iteration
    int32_t score_before_last;  // of the one before
    int32_t mate_iterations;    // finished iterations with a mate score
    bool best_move_changed;     // in this iteration
    bool researching;           // a later root move is being searched again with the full window
    int32_t iteration_depth;
    int32_t root_move_count;
    int32_t easy_state;       // 0 no easy move; 2, then 1: the best move stays ahead by a margin
    bool root_in_tables;      // the root moves were ranked by the tablebases
    int32_t root_table_score;  // the tables' score of the root, reported while no mate is found
    int64_t time_limit;       // the soft deadline: limits.soft_limit, moved on when the search needs time
    uint64_t node_stop;       // nodes that end a thinking search: the "go nodes" limit, or the
                              // limited-strength budget once it applies; NO_NODE_LIMIT when none
    int64_t last_info_time;   // the clock time of the last progress line
};

// Reads the input during a search and acts on it (sets the status, answers "isready"); installed
// by the command layer, which owns the input. Empty: the search reads no input.
struct SearchControl;
using InputPoll = std::function<void(SearchControl* control)>;

struct Book;

// Everything one "go" shares among the threads that search it.
struct SearchControl {
    SearchLimits limits;
    std::atomic<int32_t> status{ABORTED};
    SearchResults results;
    InputPoll poll_input;
    // The opening book a thinking search with OwnBook plays from (the engine's); null: none.
    Book* book = nullptr;
    // The random preferences of the limited-strength search (search/strength.h), seeded from the
    // system's random source when the control is made.
    std::mt19937_64 random{std::random_device{}()};
    // Nodes and tablebase hits the helper threads of this search have reported so far
    // (search/pool.h); 0 while the search has none.
    std::atomic<uint64_t> helper_nodes{0};
    std::atomic<uint64_t> helper_tb_hits{0};
};

// The results at the start of a search of the limits: no move, no score, the planned deadline,
// the node limit.
void reset_results(SearchControl* control);

struct PvLine {
    Move moves[MAX_PLY + 1];
    int32_t length;
};

void build_pv(Move move, PvLine* dest, const PvLine* child);
void copy_pv(PvLine* dest, const PvLine* src);
