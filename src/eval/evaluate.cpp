// The evaluation driver, in three steps: the cache; the terms (material, piece-square sums,
// tempo, pawn structure, pieces, the terms that need every attack set) blended by the phase;
// the scaling, which pulls drawish positions toward the draw score.
#include "eval/evaluate.h"

#include <cstring>

#include "board/bitboard.h"
#include "eval/endgame_pawn.h"
#include "eval/endgame_piece.h"
#include "eval/king_safety.h"
#include "eval/passers.h"
#include "eval/pieces.h"
#include "eval/threats.h"
#include "eval/trapped.h"
#include "util/memory.h"

namespace {

// The opposite-coloured bishops adjustment of an id 8 ending (rooks and one bishop each).
void opposite_bishops_adjustment(int s, const Position* pos, const EvalInfo* ei, int* pct) {
    if (!(ei->flags & FLAG_OPPOSITE_BISHOPS)) return;
    *pct += 5;
    if (!(ei->pawn_entry->passed & pos->colors[s])) *pct += 10;
    if (popcount(pos->pawns & pos->colors[s]) <= 1) *pct += 30;
}

}  // namespace

// Endgame routines by id, in the order they run; an empty slot runs nothing.
const EndgameRoutine endgame_dispatch[EG_ID_COUNT][2] = {
    {nullptr, nullptr},                 // 0 none
    {eg_kpk, eg_rook_pawn},             // 1 a lone pawn
    {eg_rook_ending, nullptr},          // 2 rook and pawns against rook
    {eg_bishop_ending, eg_rook_pawn},   // 3 one bishop and pawns each
    {eg_rook_vs_pawns, nullptr},        // 4 lone rook against pawns
    {eg_knight_pawn, nullptr},          // 5 knight and one pawn
    {eg_queen_vs_rook, nullptr},        // 6 lone queen against rook and pawns
    {eg_kbnk, nullptr},                 // 7 bishop and knight against bare king
    {nullptr, nullptr},                 // 8 rooks and one bishop each: handled in the driver
    {eg_rook_pawn, nullptr},            // 9 pawns and one bishop
    {eg_rook_pawn, eg_rook_pawn_pair},  // 10 pawns only, at least two
    {eg_rook_vs_knight, nullptr},       // 11 rook against knight
    {nullptr, nullptr},                 // 12 queen and pawns each: nothing
    {eg_queen_vs_pawn, nullptr},        // 13 queen against one pawn
    {eg_mop_up, nullptr},               // 14 no pawns and a clear lead
};

EvalCache::~EvalCache() { eval_cache_free(this); }

void eval_cache_free(EvalCache* cache) {
    large_table_free(cache->entries);
    cache->entries = nullptr;
}

void eval_cache_alloc(EvalCache* cache) {
    eval_cache_free(cache);
    // Without memory for the cache the evaluation simply runs without it.
    cache->entries = static_cast<EvalCacheEntry*>(
        large_table_alloc(uint64_t(EVAL_CACHE_SIZE) * sizeof(EvalCacheEntry)));
}

void eval_cache_clear(EvalCache* cache) {
    if (cache->entries) std::memset(cache->entries, 0, EVAL_CACHE_SIZE * sizeof(EvalCacheEntry));
}

int material_fallback(EvalInfo* ei, int white_sig, int black_sig) {
    int q[2], r[2], b[2], n[2], p[2];
    const int sig[2] = {white_sig, black_sig};
    for (int c = WHITE; c <= BLACK; c++) {
        q[c] = sig[c] / 243;
        r[c] = (sig[c] % 243) / 81;
        b[c] = (sig[c] % 81) / 27;
        n[c] = (sig[c] % 27) / 9;
        p[c] = sig[c] % 9;
    }
    int phase = 6 * (q[0] + q[1]) + 3 * (r[0] + r[1]) + (b[0] + b[1]) + (n[0] + n[1]);
    if (phase > 32) phase = 32;
    ei->phase = int8_t(phase);
    for (int c = WHITE; c <= BLACK; c++) {
        ei->draw_pct[c] = 0;
        ei->endgame_id[c] = 0;
    }
    return 102 * (p[0] - p[1]) + 316 * (n[0] - n[1]) + 322 * (b[0] - b[1]) + 523 * (r[0] - r[1]) +
           985 * (q[0] - q[1]);
}

void eval_pawn_sets(const Position* pos, EvalInfo* ei) {
    const Bitboard wp = pos->pawns & pos->colors[WHITE];
    const Bitboard bp = pos->pawns & pos->colors[BLACK];
    ei->att_pawn[WHITE] = ((wp << 9) & ~FILE_A) | ((wp << 7) & ~FILE_H);
    ei->att_pawn[BLACK] = ((bp >> 7) & ~FILE_A) | ((bp >> 9) & ~FILE_H);
    ei->king_attack[BLACK] += popcount(ei->att_pawn[WHITE] & ei->king_ring[BLACK]);
    ei->king_attack[WHITE] += popcount(ei->att_pawn[BLACK] & ei->king_ring[WHITE]);
    ei->pawn_span[WHITE] = fill_north(ei->att_pawn[WHITE]);
    ei->pawn_span[BLACK] = fill_south(ei->att_pawn[BLACK]);
    ei->pawns_of[WHITE] = wp;
    ei->pawns_of[BLACK] = bp;
}

namespace {

// ---- The cache.

// The cache slot of pos when the caller gives a cache (null otherwise), and the pawn table's
// slot loading meanwhile: on a miss it is read further down, and its load overlaps the
// cache's. Returns true with *score set when the slot holds pos.
bool probe_eval_cache(const Position* pos, EvalTables* tables, EvalCacheEntry** slot, int* score) {
    *slot = nullptr;
    if (!tables) return false;
    __builtin_prefetch(pawn_slot(&tables->pawns, pos->pawn_key));
    if (!tables->cache.entries) return false;
    *slot = &tables->cache.entries[uint32_t(pos->key) & (EVAL_CACHE_SIZE - 1)];
    if ((*slot)->lock != uint32_t(pos->key >> 32)) return false;
    *score = (*slot)->score;
    return true;
}

void store_eval_cache(const Position* pos, EvalCacheEntry* slot, int score) {
    if (!slot) return;
    slot->lock = uint32_t(pos->key >> 32);
    slot->score = score;
}

// ---- The terms, into the scratch record.

// Material from the material table (or the fallback for signatures outside it), with the phase,
// the draw percentages and the endgame routines it gives. Returns the material score.
int material_term(const Position* pos, EvalInfo* ei) {
    const int ws = int16_t(pos->mat_sig[WHITE]);
    const int bs = int16_t(pos->mat_sig[BLACK]);
    ei->mat_sig[WHITE] = int16_t(ws);
    ei->mat_sig[BLACK] = int16_t(bs);
    if (ws >= MAT_SIG_COUNT || bs >= MAT_SIG_COUNT || ws < 0 || bs < 0) return material_fallback(ei, ws, bs);
    const MaterialEntry& me = material_entry(ws, bs);
    ei->phase = me.phase;
    for (int c = WHITE; c <= BLACK; c++) {
        ei->draw_pct[c] = me.draw_pct[c];
        ei->endgame_id[c] = me.endgame_id[c];
    }
    return me.value;
}

// The piece-square sums, the tempo of the side to move and the king rings.
void start_scores(const Position* pos, EvalInfo* ei) {
    for (int c = WHITE; c <= BLACK; c++) {
        ei->score_open[c] = pos->psq_open[c];
        ei->score_end[c] = pos->psq_end[c];
        const Bitboard ring = king_attacks[pos->king_sq[c] & 63];
        ei->king_ring[c] = ring;
        ei->danger_zone[c] = ring | ring << 8 | ring >> 8;
    }
    const int side = pos->side & 1;
    ei->score_open[side] = int16_t(ei->score_open[side] + TEMPO_OPEN);
    ei->score_end[side] = int16_t(ei->score_end[side] + TEMPO_END);
}

// Pawn structure, from the pawn table when it knows this pawn key, else worked out and stored
// there (in a scratch entry when the caller gives no tables, which ei->pawn_entry then points at).
void pawn_structure(const Position* pos, EvalTables* tables, EvalInfo* ei, PawnEntry* scratch) {
    const uint32_t pawn_lock = uint32_t(pos->pawn_key >> 32);
    scratch->lock = ~pawn_lock;
    PawnEntry* pe = tables ? pawn_slot(&tables->pawns, pos->pawn_key) : scratch;
    ei->pawn_entry = pe;
    if (pe->lock == pawn_lock) {
        ei->score_open[WHITE] = int16_t(ei->score_open[WHITE] + pe->open_diff);
        ei->score_end[WHITE] = int16_t(ei->score_end[WHITE] + pe->end_diff);
        return;
    }
    const int16_t open_before[2] = {ei->score_open[WHITE], ei->score_open[BLACK]};
    const int16_t end_before[2] = {ei->score_end[WHITE], ei->score_end[BLACK]};
    pe->passed = 0;
    eval_pawns(pos, ei, WHITE);
    eval_pawns(pos, ei, BLACK);
    pe->lock = pawn_lock;
    pe->open_diff = int16_t((ei->score_open[WHITE] - open_before[WHITE]) - (ei->score_open[BLACK] - open_before[BLACK]));
    pe->end_diff = int16_t((ei->score_end[WHITE] - end_before[WHITE]) - (ei->score_end[BLACK] - end_before[BLACK]));
}

// The flags the piece terms and the endgame routines read: pawns on one wing, opposite-coloured
// bishops (which also add to both draw percentages), a queen and a piece more.
void set_flags(const Position* pos, EvalInfo* ei) {
    if (!(pos->pawns & QUEEN_SIDE_FILES) || !(pos->pawns & KING_SIDE_FILES)) ei->flags |= FLAG_ONE_WING;
    const Bitboard wb = pos->bishops & pos->colors[WHITE];
    const Bitboard bb = pos->bishops & pos->colors[BLACK];
    if (popcount(wb) == 1 && popcount(bb) == 1 && !(wb & DARK_SQUARES) != !(bb & DARK_SQUARES)) {
        ei->flags |= FLAG_OPPOSITE_BISHOPS;
        ei->draw_pct[WHITE] += 12;
        ei->draw_pct[BLACK] += 12;
    }
    if (ei->mat_sig[WHITE] >= SIG_QUEEN_AND_PIECE) ei->flags |= FLAG_WHITE_QUEEN_AND_PIECE;
    if (ei->mat_sig[BLACK] >= SIG_QUEEN_AND_PIECE) ei->flags |= FLAG_BLACK_QUEEN_AND_PIECE;
}

// The terms that need every attack set, for each colour c: against the other side's passers,
// c's threats, the safety of the other king (with a queen and a piece) and c's trapped pieces;
// without pieces, only the passers as a pawn ending judges them.
void attack_terms(const Position* pos, EvalInfo* ei) {
    for (int c = WHITE; c <= BLACK; c++) {
        const int them = c ^ 1;
        const Bitboard passers_them = ei->pawn_entry->passed & pos->colors[them];
        const uint8_t queen_flag = c == WHITE ? FLAG_WHITE_QUEEN_AND_PIECE : FLAG_BLACK_QUEEN_AND_PIECE;
        const int has_piece = (pos->colors[c] & ~(pos->pawns | pos->kings)) != 0;
        if (has_piece) {
            if (passers_them) eval_passers(pos, ei, them, passers_them);
            eval_threats(pos, ei, c);
            if (ei->flags & queen_flag) eval_king_safety(pos, ei, them);
            eval_trapped(pos, ei, c);
        } else if (passers_them) {
            eval_passers_pawn_ending(pos, ei, them, passers_them);
        }
    }
}

// Every term, into ei; returns the score from White's view, the opening and endgame scores
// blended by the phase.
int evaluate_terms(const Position* pos, EvalTables* tables, EvalInfo* ei, PawnEntry* scratch) {
    // Every field of the record is written before any term reads it (the attack sets by
    // eval_pieces); only the accumulators start empty: both king-attack words, the flags and
    // the passer verdict.
    ei->king_attack[WHITE] = ei->king_attack[BLACK] = 0;
    ei->flags = 0;
    ei->passer_decided = 0;

    const int material = material_term(pos, ei);
    start_scores(pos, ei);
    eval_pawn_sets(pos, ei);
    pawn_structure(pos, tables, ei, scratch);
    set_flags(pos, ei);
    // Pieces of both colours; afterwards every attack set is complete.
    eval_pieces(pos, ei, WHITE);
    eval_pieces(pos, ei, BLACK);
    attack_terms(pos, ei);

    const int phase = ei->phase;
    return material + ((ei->score_end[WHITE] - ei->score_end[BLACK]) * (32 - phase) +
                       phase * (ei->score_open[WHITE] - ei->score_open[BLACK])) /
                          32;
}

// ---- The scaling.

// Pulls drawish material toward the draw score (White's view), seen from the side treated as
// ahead: its draw percentage, with the endgame routines of its id, weighs the draw score against
// the score. Nothing when a passer was judged unstoppable.
int scale_toward_draw(const Position* pos, EvalInfo* ei, int score, int draw) {
    if (ei->passer_decided) return score;
    const int s = score >= draw ? WHITE : BLACK;
    int pct = ei->draw_pct[s];
    const int id = ei->endgame_id[s];
    if (id == EG_ROOKS_BISHOP) {
        opposite_bishops_adjustment(s, pos, ei, &pct);
    } else if (id > 0 && id < EG_ID_COUNT) {
        for (EndgameRoutine routine : endgame_dispatch[id])
            if (routine) routine(s, pos, ei, &score, &pct);
    }
    if (pct > 100) pct = 100;
    return (pct * draw + (100 - pct) * score) / 100;
}

// A score from White's view as the side to move sees it, within the evaluation's range.
int side_to_move_view(const Position* pos, int score) {
    if ((pos->side & 1) == BLACK) score = -score;
    if (score > EVAL_LIMIT) score = EVAL_LIMIT;
    if (score < -EVAL_LIMIT) score = -EVAL_LIMIT;
    return score;
}

}  // namespace

int evaluate(const Position* pos, const EvalContext& context) {
    EvalTables* tables = context.tables;
    EvalCacheEntry* slot;
    int cached;
    if (probe_eval_cache(pos, tables, &slot, &cached)) return cached;

    EvalInfo ei;
    PawnEntry scratch;  // the pawn entry filled when the caller gives no tables
    int score = evaluate_terms(pos, tables, &ei, &scratch);
    score = scale_toward_draw(pos, &ei, score, context.draw_score[WHITE]);
    score = side_to_move_view(pos, score);
    store_eval_cache(pos, slot, score);
    return score;
}
