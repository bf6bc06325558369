// Syzygy endgame tablebases through the Fathom library (Debian's libfathom): loading the
// tables of a folder list, win/draw/loss probes for the search, and the verdict with the
// distance to zeroing of every root move.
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

constexpr int TB_MAX_PIECES = 7;      // the largest tables that exist
constexpr int TB_ROOT_CAPACITY = MOVE_LIST_CAPACITY;  // the results of every legal move

// The four options, kept here so that the search reads them without reaching up to the UCI.
struct TbSettings {
    int probe_depth;   // SyzygyProbeDepth 1..100: search nodes probed from this depth on
    int probe_limit;   // SyzygyProbeLimit 0..7: positions with more pieces are not probed
    int rule50;        // Syzygy50MoveRule: 1 counts cursed wins and blessed losses as draws
};
extern TbSettings tb_settings;

// Pieces up to which search nodes are probed: min(probe_limit, largest loaded table), 0 when
// no tables are loaded. Kept up to date by tb_load and tb_set_probe_limit.
extern int tb_probe_pieces;

// Restores the option defaults (depth 1, limit 7, fifty-move rule on); the loaded tables stay.
void tb_settings_default();
void tb_set_probe_limit(int pieces);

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

// The verdict with the Syzygy50MoveRule option applied: with the rule off, a cursed win
// counts as a win and a blessed loss as a loss.
int tb_apply_rule50(int verdict);

// 1 when a search node may be probed: tables loaded, at most tb_probe_pieces pieces, no
// castling rights, the fifty-move count at zero and depth at least SyzygyProbeDepth.
inline int tb_node_probe_allowed(const Position* pos, int depth) {
    return tb_probe_pieces > 0 && pos->fifty == 0 && pos->castle == 0 && depth >= tb_settings.probe_depth &&
           popcount(pos->occupied) <= tb_probe_pieces;
}

// Win/draw/loss of pos (a legal position with no castling rights and the fifty-move count
// taken as zero) from the win/draw/loss tables: TB_VERDICT_*, TB_VERDICT_NONE when not in them.
int tb_wdl(const Position* pos);

// One legal move of a root position with the verdict it keeps (side to move's view, the
// fifty-move count of the position counted when Syzygy50MoveRule is on) and the distance to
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
// win/draw/loss tables after each move. Returns 1 when out is filled; 0 when the position is
// not in the tables (too many pieces, castling rights, no legal move, a table missing). Works
// in the caller's work areas; the library's root probe, which is not safe for threads, is
// made by one caller at a time. Not for use inside the search: it probes every move.
int tb_root_moves(const Position* pos, TbRootProbe* out, TbRootWork* work);

// The result of a move among the probe's results, nullptr when it is not there.
const TbMoveResult* tb_find_result(const TbRootProbe* probe, Move move);

// Name of a verdict for output: "win", "cursed-win", "draw", "blessed-loss", "loss".
const char* tb_verdict_name(int verdict);
