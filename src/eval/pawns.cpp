// Pawn structure: doubled, isolated, unsupported and candidate pawns, passed pawns and the
// king shelter counts, with the pawn table that caches them by pawn_key.
#include "eval/pawns.h"

#include <cstring>

#include "board/bitboard.h"
#include "eval/evaluate.h"
#include "util/log.h"
#include "util/memory.h"

const int passer_rank_base[8] = {0, 0, 0, 13, 34, 77, 128, 0};
const int weak_file_penalty[8] = {0, 2, 3, 3, 3, 3, 2, 0};
const int weak_rank_penalty[8] = {0, 0, 2, 4, 6, 8, 10, 0};
const int weak_king_penalty[8] = {0, 22, 12, 5, 3, 1, 0, 0};

static_assert(sizeof(PawnEntry) == PAWN_ENTRY_BYTES, "a pawn entry is sized as 32 bytes");

namespace {

uint64_t entries_for(int mb) {
    if (mb < PAWN_HASH_MIN_MB) mb = PAWN_HASH_MIN_MB;
    uint64_t bytes = uint64_t(mb) << 20;
    uint64_t n = 1;
    while (n * 2 * PAWN_ENTRY_BYTES <= bytes) n *= 2;
    return n;
}

PawnEntry* allocate_entries(uint64_t n) {
    return static_cast<PawnEntry*>(large_table_alloc(n * sizeof(PawnEntry)));
}

void install(PawnTable* table, PawnEntry* entries, uint64_t n) {
    pawn_table_free(table);
    table->entries = entries;
    table->mask = n - 1;
}

// Shelter of a king of colour c on square k: shield pawns plus the files holding a pawn in
// the king zone (each file counted once, by its rearmost zone pawn).
int shelter_count(int c, Bitboard own_pawns, int k) {
    Bitboard zone = own_pawns & king_zone[c][k];
    return popcount(own_pawns & king_shield[c][k]) + popcount(zone & ~span_forward(c, zone));
}

}  // namespace

PawnTable::~PawnTable() { pawn_table_free(this); }

void pawn_table_free(PawnTable* table) {
    if (table->entries != &table->stand_in) large_table_free(table->entries);
    table->entries = &table->stand_in;
    table->mask = 0;
    table->stand_in = PawnEntry{};
}

void pawn_table_clear(PawnTable* table) {
    std::memset(table->entries, 0, pawn_table_entries(table) * sizeof(PawnEntry));
}

void pawn_table_alloc(PawnTable* table, int mb) {
    // The new table is allocated before the old one is released, so that a request that
    // cannot be met leaves the engine with the table it had.
    uint64_t n = 0;
    PawnEntry* fresh = nullptr;
    // A negative size names no amount of memory at all: it is refused like one too large.
    if (mb >= 0) {
        n = entries_for(mb);
        if (n * sizeof(PawnEntry) <= physical_memory()) fresh = allocate_entries(n);
    }
    if (!fresh) {
        log_printf(LOG_CONSOLE | LOG_FILE, "info string Not enough memory to allocate pawn table.\n");
        if (table->entries != &table->stand_in) return;
        n = entries_for(PAWN_HASH_MIN_MB);
        fresh = allocate_entries(n);
        if (!fresh) return;  // the one-entry stand-in stays in use
    }
    install(table, fresh, n);
}

void eval_pawns(const Position* pos, EvalInfo* ei, int c) {
    const int them = c ^ 1;
    const Bitboard own = ei->pawns_of[c];
    const Bitboard enemy = ei->pawns_of[them];
    PawnEntry* entry = ei->pawn_entry;

    // Pawns with no pawn of either colour ahead on their file.
    const Bitboard free_ahead = own & ~fill_backward(c, shift_backward(c, own | enemy));
    // Pawns with an own pawn ahead of them (the front pawn of a pair is not counted).
    const Bitboard doubled = own & span_backward(c, own);
    // Pawns with no own pawn on either adjacent file.
    const Bitboard isolated = own & ~fill_backward(c, ei->pawn_span[c]);
    const Bitboard passed = free_ahead & ~ei->pawn_span[them];
    Bitboard candidates = free_ahead & ~passed;

    int op = 0;
    int eg = 0;

    while (candidates) {
        const int q = pop_lsb(candidates);
        const int ahead = c == WHITE ? q + 8 : q - 8;
        if (ahead < 0 || ahead > 63) continue;
        const int r = relative_rank(c, q);
        const Bitboard sentries = enemy & fill_forward(c, pawn_attacks[q][c]);
        const Bitboard helpers = own & fill_backward(c, pawn_attacks[ahead][them]);
        const Bitboard attackers = enemy & pawn_attacks[q][c];
        const Bitboard defenders = own & pawn_attacks[q][them];
        if (popcount(sentries) <= popcount(helpers) && popcount(attackers) <= popcount(defenders)) {
            op += passer_rank_base[r] * 90 / 128 + 10;
            eg += passer_rank_base[r] * 45 / 128 + 5;
        }
    }

    op -= 2 * popcount(doubled);
    eg -= 4 * popcount(doubled);
    op -= 5 * popcount(isolated);
    eg -= 8 * popcount(isolated);
    op -= 10 * popcount(isolated & free_ahead);
    eg -= 12 * popcount(isolated & free_ahead);
    op -= 2 * popcount(isolated & doubled);
    eg -= 4 * popcount(isolated & doubled);

    // Unsupported pawns: not defended by a pawn and without an own pawn directly beside.
    // The one-bit shifts are deliberately unmasked, so they wrap between the a- and h-files.
    Bitboard unsupported = own & ~(ei->att_pawn[c] | own >> 1 | own << 1);
    const int enemy_king = pos->king_sq[them] & 63;
    while (unsupported) {
        const int q = pop_lsb(unsupported);
        const int pen = weak_file_penalty[file_of(q)] + weak_rank_penalty[relative_rank(c, q)];
        op -= pen;
        if (free_ahead & square_bit[q]) op -= pen;
        eg -= weak_king_penalty[square_distance(q, enemy_king)];
    }

    const int king = pos->king_sq[c] & 63;
    entry->shelter[c] = int8_t(shelter_count(c, own, king));
    const int short_right = c == WHITE ? CASTLE_WK : CASTLE_BK;
    const int long_right = c == WHITE ? CASTLE_WQ : CASTLE_BQ;
    entry->shelter_short[c] =
        int8_t(pos->castle & short_right ? shelter_count(c, own, c == WHITE ? G1 : G8) : 0);
    entry->shelter_long[c] =
        int8_t(pos->castle & long_right ? shelter_count(c, own, c == WHITE ? C1 : C8) : 0);

    entry->passed |= passed;
    ei->score_open[c] = int16_t(ei->score_open[c] + op);
    ei->score_end[c] = int16_t(ei->score_end[c] + eg);
}
