#include "nnue/accumulator.h"

#include <algorithm>

#include "board/bitboard.h"
#include "board/piece_update.h"
#include "nnue/features.h"
#include "nnue/simd.h"

namespace {

// Columns one update adds or removes at most: every man of a refresh.
constexpr int MAX_COLUMNS = 32;

// The columns to add and to remove.
struct ColumnSet {
    const int16_t* added[MAX_COLUMNS];
    const int16_t* removed[MAX_COLUMNS];
    int added_count = 0;
    int removed_count = 0;
};

// dest = src + the ADDED columns of added - the REMOVED columns of removed, over H values.
template <int H, int ADDED, int REMOVED>
void update_fixed(int16_t* dest, const int16_t* src, const ColumnSet& columns) {
    static_assert(H % NNUE_VEC_I16_LANES == 0, "the hidden layer splits into whole vectors");
    for (int i = 0; i < H; i += NNUE_VEC_I16_LANES) {
        VecI16 v = vec_load_i16(src + i);
        for (int a = 0; a < ADDED; a++) v = vec_add_i16(v, vec_load_i16(columns.added[a] + i));
        for (int r = 0; r < REMOVED; r++) v = vec_sub_i16(v, vec_load_i16(columns.removed[r] + i));
        vec_store_i16(dest + i, v);
    }
}

// dest = src + the added columns - the removed ones, over H values, a tile of registers at a
// time, so that many columns (a refresh) stream past values held in registers.
template <int H>
void update_tiled(int16_t* dest, const int16_t* src, const ColumnSet& columns) {
    static_assert(H % NNUE_TILE_LANES == 0, "the hidden layer splits into whole tiles");
    for (int tile = 0; tile < H; tile += NNUE_TILE_LANES) {
        VecI16 v[NNUE_TILE_VECTORS];
        for (int k = 0; k < NNUE_TILE_VECTORS; k++) v[k] = vec_load_i16(src + tile + k * NNUE_VEC_I16_LANES);
        for (int a = 0; a < columns.added_count; a++) {
            const int16_t* column = columns.added[a] + tile;
            for (int k = 0; k < NNUE_TILE_VECTORS; k++) v[k] = vec_add_i16(v[k], vec_load_i16(column + k * NNUE_VEC_I16_LANES));
        }
        for (int r = 0; r < columns.removed_count; r++) {
            const int16_t* column = columns.removed[r] + tile;
            for (int k = 0; k < NNUE_TILE_VECTORS; k++) v[k] = vec_sub_i16(v[k], vec_load_i16(column + k * NNUE_VEC_I16_LANES));
        }
        for (int k = 0; k < NNUE_TILE_VECTORS; k++) vec_store_i16(dest + tile + k * NNUE_VEC_I16_LANES, v[k]);
    }
}

// dest = src + the added columns - the removed ones, over H values (dest may be src). The usual
// changes (a quiet move: one column in, one out; a capture: one in, two out; castling: two and
// two) each have a loop of their own; any other (a refresh) goes a tile at a time.
template <int H>
void update(int16_t* dest, const int16_t* src, const ColumnSet& columns) {
    const int added = columns.added_count, removed = columns.removed_count;
    if (added == 1 && removed == 1) return update_fixed<H, 1, 1>(dest, src, columns);
    if (added == 1 && removed == 2) return update_fixed<H, 1, 2>(dest, src, columns);
    if (added == 2 && removed == 2) return update_fixed<H, 2, 2>(dest, src, columns);
    update_tiled<H>(dest, src, columns);
}

const int16_t* column(const NetParameters& net, NnueView view, int viewer, int colour, int type, int square) {
    return net.column(nnue_feature(view, viewer, colour, type, square));
}

// Whether the change moved the viewer's king into another view (never in a set whose views do not
// follow the king).
inline bool changes_view(NnueFeatureSet set, const MoveChange& change, int viewer) {
    if (!nnue_views_follow_king(set)) return false;
    for (int i = 0; i < change.count; i++) {
        const ManChange& man = change.men[i];
        if (man.type == KING && man.colour == viewer && man.from != OFF_BOARD && man.to != OFF_BOARD &&
            nnue_king_move_changes_view(set, viewer, man.from, man.to))
            return true;
    }
    return false;
}

// The viewer's accumulator of entry from that of the entry below it (both in view).
template <int H>
void apply_change(const NetParameters& net, NnueView view, int viewer, const NnueEntry& below, NnueEntry* entry) {
    ColumnSet columns;
    const MoveChange& change = entry->change;
    for (int i = 0; i < change.count; i++) {
        const ManChange& man = change.men[i];
        if (man.from != OFF_BOARD)
            columns.removed[columns.removed_count++] = column(net, view, viewer, man.colour, man.type, man.from);
        if (man.to != OFF_BOARD) columns.added[columns.added_count++] = column(net, view, viewer, man.colour, man.type, man.to);
    }
    update<H>(entry->values[viewer], below.values[viewer], columns);
    entry->computed[viewer] = true;
}

// The men of a position by colour and type.
using MenByKind = Bitboard[2][NNUE_PIECE_TYPES];

// values = base + the columns of the men of pos that `before` lacks - the columns of the men of
// `before` that pos lacks (base summed for the men of `before`; values may be base). The columns
// are gathered kind by kind and added a tile of registers at a time.
template <int H>
void sum_difference(const NetParameters& net, NnueView view, int viewer, const int16_t* base, const MenByKind& before,
                    const Position* pos, int16_t* values) {
    const int16_t* from = base;
    ColumnSet columns;
    for (int colour = WHITE; colour <= BLACK; colour++) {
        for (int type = PAWN; type <= KING; type++) {
            const Bitboard now = pos->colors[colour] & pos->*TYPE_BOARD[type];
            Bitboard added = now & ~before[colour][type - PAWN], removed = before[colour][type - PAWN] & ~now;
            // The input of such a man on the view's first square; the others follow it square by square.
            const int first = nnue_feature(view, viewer, colour, type, view.square_flip);
            while (added | removed) {
                if (columns.added_count == MAX_COLUMNS || columns.removed_count == MAX_COLUMNS) {
                    // A board set up by hand may have more men than a game: apply what is gathered.
                    update_tiled<H>(values, from, columns);
                    from = values;
                    columns.added_count = columns.removed_count = 0;
                }
                if (added)
                    columns.added[columns.added_count++] = net.column(first + (pop_lsb(added) ^ view.square_flip));
                else
                    columns.removed[columns.removed_count++] = net.column(first + (pop_lsb(removed) ^ view.square_flip));
            }
        }
    }
    update<H>(values, from, columns);
}

// The viewer's accumulator of entry from scratch: the bias plus the column of every man.
template <int H>
void refresh_view(const NetParameters& net, int viewer, NnueEntry* entry, const Position* pos) {
    static const MenByKind NO_MEN = {};
    const NnueView view = nnue_view(net.shape.features, viewer, pos->king_sq[viewer]);
    sum_difference<H>(net, view, viewer, net.feature_bias.data(), NO_MEN, pos, entry->values[viewer]);
    entry->computed[viewer] = true;
}

// The viewer's accumulator of entry from the stack's cached accumulator of its view: that one is
// brought to pos by the men that differ (usually a few), then copied.
template <int H>
void refresh_view_cached(const NetParameters& net, int viewer, NnueStack* stack, NnueEntry* entry, const Position* pos) {
    const NnueView view = nnue_view(net.shape.features, viewer, pos->king_sq[viewer]);
    NnueCachedView& cached = stack->cache[viewer][nnue_view_slot(view)];
    if (!cached.valid) {
        std::copy(net.feature_bias.begin(), net.feature_bias.end(), cached.values);
        std::fill(&cached.men[0][0], &cached.men[0][0] + 2 * NNUE_PIECE_TYPES, Bitboard(0));
        cached.valid = true;
    }
    sum_difference<H>(net, view, viewer, cached.values, cached.men, pos, cached.values);
    for (int colour = WHITE; colour <= BLACK; colour++)
        for (int type = PAWN; type <= KING; type++) cached.men[colour][type - PAWN] = pos->colors[colour] & pos->*TYPE_BOARD[type];
    std::copy(cached.values, cached.values + H, entry->values[viewer]);
    entry->computed[viewer] = true;
}

// Brings the viewer's accumulator of the top entry up to date: through the changes from the
// nearest computed entry below while they cost less than a refresh (which adds a column for every
// man on the board) and keep the viewer's view, from scratch otherwise.
template <int H>
void update_view(const NetParameters& net, NnueStack* stack, const Position* pos, int viewer) {
    NnueEntry* entries = stack->entries;
    if (entries[stack->top].computed[viewer]) return;
    const int refresh_cost = popcount(pos->occupied);
    int below = stack->top, cost = 0;
    while (below > 0 && !entries[below].computed[viewer] && cost < refresh_cost) {
        const MoveChange& change = entries[below].change;
        if (changes_view(net.shape.features, change, viewer)) {
            cost = refresh_cost;
            break;
        }
        for (int i = 0; i < change.count; i++) cost += (change.men[i].from != OFF_BOARD) + (change.men[i].to != OFF_BOARD);
        below--;
    }
    if (!entries[below].computed[viewer] || cost >= refresh_cost) {
        refresh_view_cached<H>(net, viewer, stack, &entries[stack->top], pos);
        return;
    }
    const NnueView view = nnue_view(net.shape.features, viewer, pos->king_sq[viewer]);
    for (int i = below + 1; i <= stack->top; i++) apply_change<H>(net, view, viewer, entries[i - 1], &entries[i]);
}

}  // namespace

void nnue_reset(NnueStack* stack) {
    stack->top = 0;
    stack->entries[0].computed[WHITE] = stack->entries[0].computed[BLACK] = false;
    for (auto& views : stack->cache)
        for (NnueCachedView& cached : views) cached.valid = false;
}

void nnue_update_top(const NetParameters& net, NnueStack* stack, const Position* pos) {
    nnue_with_hidden(net.shape.hidden, [&](auto hidden) {
        constexpr int H = decltype(hidden)::value;
        update_view<H>(net, stack, pos, WHITE);
        update_view<H>(net, stack, pos, BLACK);
    });
}

void nnue_refresh(const NetParameters& net, NnueEntry* entry, const Position* pos) {
    nnue_with_hidden(net.shape.hidden, [&](auto hidden) {
        constexpr int H = decltype(hidden)::value;
        refresh_view<H>(net, WHITE, entry, pos);
        refresh_view<H>(net, BLACK, entry, pos);
    });
}
