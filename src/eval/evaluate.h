// The static evaluation: driver, scratch record, evaluation cache and the endgame dispatch.
#pragma once

#include "board/types.h"
#include "eval/material.h"
#include "eval/pawns.h"

// EvalInfo::flags bits.
constexpr uint8_t FLAG_BLACK_QUEEN_AND_PIECE = 1;  // Black has a queen and one more piece
constexpr uint8_t FLAG_WHITE_QUEEN_AND_PIECE = 2;  // White has a queen and one more piece
constexpr uint8_t FLAG_ONE_WING = 4;               // all pawns stand on one wing (or none)
constexpr uint8_t FLAG_OPPOSITE_BISHOPS = 8;       // one bishop each, on different colours

// Signature at which a side counts as holding a queen and at least a knight more.
constexpr int SIG_QUEEN_AND_PIECE = 252;

constexpr int EVAL_LIMIT = SCORE_EVAL_LIMIT;
constexpr int TEMPO_OPEN = 20;
constexpr int TEMPO_END = 10;

// Scratch record of one evaluate call, shared by every term. Scores are from White's view.
struct EvalInfo {
    Bitboard att_all[2];      // every square attacked by the colour
    Bitboard att_pawn[2];     // squares attacked by the colour's pawns
    Bitboard att_knight[2];
    Bitboard att_bishop[2];   // with the real occupancy
    Bitboard xray_bishop[2];  // with every queen removed from the occupancy
    Bitboard att_rook[2];     // with the real occupancy
    Bitboard xray_rook[2];    // with every rook and queen removed from the occupancy
    Bitboard att_queen[2];
    Bitboard att_king[2];
    Bitboard danger_zone[2];  // king ring and the ring shifted a rank up and down
    Bitboard king_ring[2];    // king_attacks of the king square
    Bitboard pawn_span[2];    // pawn attacks filled towards the far side of the board
    Bitboard pawns_of[2];
    int16_t score_open[2];
    int16_t score_end[2];
    int32_t draw_pct[2];      // draw percentage used when that colour is ahead
    int32_t king_attack[2];   // ring hits (bits 0-9), weight (10-19), attackers (20 up)
    int8_t phase;             // 0..32, weight of the opening score
    int16_t mat_sig[2];
    uint8_t flags;
    int32_t passer_decided;   // a passer was judged unstoppable: no draw scaling
    uint8_t endgame_id[2];    // endgame routine per colour (0 none, 1..14)
    PawnEntry* pawn_entry;
};

struct EvalCacheEntry {
    uint32_t lock;  // upper 32 bits of key
    int32_t score;  // the final score evaluate returned
};

// 2^18 entries, 2 MB: one huge page, whose translations and lines stay near the processor.
// The scores it returns are the same at any size (an entry matches on the same 32-bit lock),
// and long searches measured faster with it than with 2^22 entries (32 MB), whose random
// slots cost a page walk and a memory load at most evaluations.
constexpr int EVAL_CACHE_BITS = 18;
constexpr uint32_t EVAL_CACHE_SIZE = 1u << EVAL_CACHE_BITS;

// The evaluation cache: the final scores of recent positions, by key. Each search thread owns
// one. Null entries (never allocated, or no memory) make the evaluation work without it. It
// frees its memory when destroyed and is not copied.
struct EvalCache {
    EvalCacheEntry* entries = nullptr;

    EvalCache() = default;
    EvalCache(const EvalCache&) = delete;
    EvalCache& operator=(const EvalCache&) = delete;
    ~EvalCache();
};

// The caches one search thread evaluates with.
struct EvalTables {
    PawnTable pawns;
    EvalCache cache;
};

// What an evaluation is given besides the position: the score of a draw for each colour, from
// that colour's view. It is what a drawn line is worth to the search, and the evaluation pulls
// drawish material toward White's entry. The go command sets it from the contempt; the default
// context values a draw at 0 for both.
// The tables are the caller's caches; without them (the default) every term is computed.
struct EvalContext {
    int32_t draw_score[2] = {0, 0};
    EvalTables* tables = nullptr;
};

// Static evaluation from the side to move's view, in -32000..32000.
int evaluate(const Position* pos, const EvalContext& context = EvalContext{});

// Starts loading the cache slot of a key into the processor's cache, ahead of evaluate()
// (always inlined, as tt_prefetch is).
[[gnu::always_inline]] inline void eval_cache_prefetch(const EvalCache* cache, uint64_t key) {
    if (cache->entries) __builtin_prefetch(&cache->entries[uint32_t(key) & (EVAL_CACHE_SIZE - 1)]);
}

// Allocates (or reallocates) and clears the evaluation cache.
void eval_cache_alloc(EvalCache* cache);
void eval_cache_free(EvalCache* cache);
// Empties every entry in place.
void eval_cache_clear(EvalCache* cache);

// Material for signatures outside the material table: fills phase, draw_pct and endgame_id
// of ei from the signatures and returns the material score.
int material_fallback(EvalInfo* ei, int white_sig, int black_sig);

// Pawn attacks, pawn spans and pawns_of of both colours; adds the pawn hits on the enemy
// king ring to king_attack (king_ring must be filled).
void eval_pawn_sets(const Position* pos, EvalInfo* ei);

// Endgame routines run when the side s is ahead: they may change the working score (White's
// view) and the draw percentage.
using EndgameRoutine = void (*)(int s, const Position* pos, EvalInfo* ei, int* score, int* pct);
// Up to two routines per id, run in order; id 8 is handled inside the driver.
extern const EndgameRoutine endgame_dispatch[EG_ID_COUNT][2];
