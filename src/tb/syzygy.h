// Syzygy endgame tablebases through the Fathom library (Debian's libfathom): loading the
// tables of a folder list, win/draw/loss probes for the search, and the verdict with the
// distance to zeroing of every root move. A build without the library has the same functions,
// which find no tables (SYZYGY_IN_BUILD).
#pragma once

#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/types.h"

// Verdicts from the side to move's view. A cursed win is a win that the fifty-move rule turns
// into a draw, a blessed loss a loss that it saves.
constexpr int TB_VERDICT_LOSS = 0;
constexpr int TB_VERDICT_BLESSED_LOSS = 1;
constexpr int TB_VERDICT_DRAW = 2;
constexpr int TB_VERDICT_CURSED_WIN = 3;
constexpr int TB_VERDICT_WIN = 4;
constexpr int TB_VERDICT_NONE = -1;  // not in the tables, or the probe failed

// True when the engine is built with tablebase support (the build's CORVINET_SYZYGY, on unless
// configured off or the library is missing): tb/syzygy.cpp then probes through the Fathom
// library. Without it tb/syzygy_absent.cpp stands in, holding no tables (so that the search never
// probes), and the Syzygy options and the "tb" tool are left out.
#if defined(CORVINET_SYZYGY) && CORVINET_SYZYGY == 0
constexpr bool SYZYGY_IN_BUILD = false;
#else
constexpr bool SYZYGY_IN_BUILD = true;
#endif

constexpr int TB_MAX_PIECES = 7;      // the largest tables that exist
constexpr int TB_ROOT_CAPACITY = MOVE_LIST_CAPACITY;  // the results of every legal move

// Loads the tables of the folder list path (folders separated by ':', by ';' on Windows:
// PLATFORM_PATH_LIST_SEPARATOR), after releasing the ones loaded
// before; "" and "<empty>" only release them. Table files are checked before the library
// sees them (name, size, header): unusable ones are left out. Returns the lines to report,
// each one thing found (a missing folder, a file where a folder should be, a folder without
// tables, a skipped file), then a summary with the table counts and the largest piece count;
// no lines when path is empty.
std::vector<std::string> tb_load(const std::string& path);

// Turns probing off and removes the links to the tables (at exit, and before loading others).
// The library keeps its state: its own release function leaves it unable to load tables again
// (the next search after such a reload crashes), while loading again replaces its tables cleanly.
void tb_unload();

// Largest piece count of the loaded win/draw/loss tables, 0 when none are loaded.
int tb_largest();

// Pieces up to which a search probes when positions with more than probe_limit pieces
// (SyzygyProbeLimit, taken within 0..TB_MAX_PIECES) are not to be probed: the smaller of the
// limit and tb_largest(), 0 when no tables are loaded.
int tb_probe_pieces(int probe_limit);

// The verdict with the Syzygy50MoveRule option applied: with the rule off (rule50 false), a
// cursed win counts as a win and a blessed loss as a loss.
inline int tb_apply_rule50(int verdict, bool rule50) {
    if (rule50) return verdict;
    if (verdict == TB_VERDICT_CURSED_WIN) return TB_VERDICT_WIN;
    if (verdict == TB_VERDICT_BLESSED_LOSS) return TB_VERDICT_LOSS;
    return verdict;
}

// 1 when a search node may be probed by a search that probes up to pieces pieces
// (tb_probe_pieces) from the remaining depth probe_depth (SyzygyProbeDepth) on: at most that
// many pieces (and some tables loaded), no castling rights, the fifty-move count at zero and
// depth at least probe_depth.
inline int tb_node_probe_allowed(const Position* pos, int depth, int pieces, int probe_depth) {
    return pieces > 0 && pos->fifty == 0 && pos->castle == 0 && depth >= probe_depth &&
           popcount(pos->occupied) <= pieces;
}

// Win/draw/loss of pos (a legal position with no castling rights and the fifty-move count
// taken as zero) from the win/draw/loss tables: TB_VERDICT_*, TB_VERDICT_NONE when not in them.
int tb_wdl(const Position* pos);

// One legal move of a root position with the verdict it keeps (side to move's view, the
// fifty-move count of the position counted when the probe counts it) and the distance to
// zeroing in plies (0 when only the win/draw/loss tables were available).
struct TbMoveResult {
    Move move;
    int verdict;
    int dtz;
};

struct TbRootProbe {
    int count;          // number of moves in moves[]: every legal move, every promotion piece
    int verdict;        // the position's verdict: the best of the moves'
    int dtz;            // distance to zeroing of the position (0 without distance tables)
    int has_dtz;        // 1 when the distance tables answered, 0 for the win/draw/loss fallback
    TbMoveResult moves[TB_ROOT_CAPACITY];
};

// Entries of the library's list of root results (its TB_MAX_MOVES): 192 moves and the end mark.
constexpr int TB_ROOT_RESULTS = 193;

// The work areas of one root probe, kept by its caller (a search thread keeps its own beside
// its results), so that several threads may probe their roots at once.
struct TbRootWork {
    MoveList legal;                     // the legal moves of the root
    Position child;                     // the root after one of them
    unsigned results[TB_ROOT_RESULTS];  // the library's result of each move
};

// Probes every legal move of pos: the distance tables when they hold the position, else the
// win/draw/loss tables after each move; the position's fifty-move count counts when rule50
// (Syzygy50MoveRule) is set. Returns 1 when out is filled; 0 when the position is not in the
// tables (too many pieces, castling rights, no legal move, a table missing). Works in the
// caller's work areas; the library's root probe, which is not safe for threads, is made by one
// caller at a time. Not for use inside the search: it probes every move.
int tb_root_moves(const Position* pos, TbRootProbe* out, TbRootWork* work, bool rule50);

// The result of a move among the probe's results, nullptr when it is not there.
const TbMoveResult* tb_find_result(const TbRootProbe* probe, Move move);

// Name of a verdict for output: "win", "cursed-win", "draw", "blessed-loss", "loss".
const char* tb_verdict_name(int verdict);
