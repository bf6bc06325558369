// The evaluation driver: tempo, cache, material fallback, draw pull, sign and clamp.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/bitboard.h"
#include "board/fen.h"
#include "board/psq.h"
#include "board_field_support.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "eval/regions.h"
#include "search/state.h"
#include "tool_run_support.h"
#include "uci/dump.h"

namespace {

void ensure_tables() {
    static const bool built = (init_tables(), psq_init(), region_init(), material_init(), edge_init(), true);
    (void)built;
}

// Every test starts with its own empty caches and contempt 0.
class Evaluate : public ::testing::Test {
protected:
    void SetUp() override {
        ensure_tables();
        pawn_table_alloc(&tables.pawns, PAWN_HASH_MIN_MB);
        eval_cache_alloc(&tables.cache);
        context.tables = &tables;
        set_draw(0);
    }

    void set_draw(int white_view) {
        context.draw_score[WHITE] = white_view;
        context.draw_score[BLACK] = -white_view;
    }
    EvalTables tables;
    EvalContext context;

    Position setup(const char* fen) {
        Position pos{};
        EXPECT_EQ(read_fen(&pos, fen), 1) << fen;
        return pos;
    }

    EvalCacheEntry* cache_slot(const Position& pos) {
        return &tables.cache.entries[uint32_t(pos.key) & (EVAL_CACHE_SIZE - 1)];
    }
};

TEST_F(Evaluate, StartPositionScoresOnlyTheTempo) {
    const char* black_to_move = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -";
    for (const char* fen : {START_FEN, black_to_move}) {
        Position pos = setup(fen);
        EXPECT_EQ(evaluate(&pos, context), 20) << fen;
        EXPECT_EQ(evaluate(&pos, context), 20) << fen << " (from the cache)";
    }
}

TEST_F(Evaluate, CacheReturnsTheStoredScoreWithoutRunningATerm) {
    Position pos = setup("7k/8/8/8/8/4P3/4P3/K7 w - -");
    const int first = evaluate(&pos, context);
    EvalCacheEntry* slot = cache_slot(pos);
    EXPECT_EQ(slot->lock, uint32_t(pos.key >> 32));
    EXPECT_EQ(slot->score, first);

    // A new contempt does not reach a cached position.
    set_draw(50);
    EXPECT_EQ(evaluate(&pos, context), first);

    // Whatever the slot holds is returned as it is.
    slot->score = 12345;
    EXPECT_EQ(evaluate(&pos, context), 12345);

    // A slot with another lock is a miss and is overwritten.
    slot->lock ^= 1;
    set_draw(0);
    EXPECT_EQ(evaluate(&pos, context), first);
    EXPECT_EQ(slot->lock, uint32_t(pos.key >> 32));
}

TEST_F(Evaluate, WorksWithoutTheCache) {
    eval_cache_free(&tables.cache);
    Position start = setup(START_FEN);
    EXPECT_EQ(evaluate(&start, context), 20);
    // Nothing is remembered: a new draw score shows at once in a dead draw.
    Position bare = setup("4k3/8/8/8/8/8/8/4K3 w - -");
    set_draw(30);
    EXPECT_EQ(evaluate(&bare, context), 30);
    set_draw(-40);
    EXPECT_EQ(evaluate(&bare, context), -40);
}

TEST_F(Evaluate, PawnTableMissStoresTheDifferencesAndAHitReusesThem) {
    Position pos = setup("7k/8/8/8/8/4P3/4P3/K7 w - -");
    const int miss = evaluate(&pos, context);
    PawnEntry* entry = pawn_slot(&tables.pawns, pos.pawn_key);
    EXPECT_EQ(entry->lock, uint32_t(pos.pawn_key >> 32));
    // White's e2/e3 pair scores -37/-37; Black has no pawns.
    EXPECT_EQ(entry->open_diff, -37);
    EXPECT_EQ(entry->end_diff, -37);
    EXPECT_EQ(entry->passed, Bitboard(1) << E3);

    eval_cache_alloc(&tables.cache);  // forget the score, keep the pawn entry
    EXPECT_EQ(evaluate(&pos, context), miss);

    // A stored difference is what a hit adds.
    entry->open_diff = int16_t(entry->open_diff + 320);
    entry->end_diff = int16_t(entry->end_diff + 320);
    eval_cache_alloc(&tables.cache);
    EXPECT_EQ(evaluate(&pos, context), miss + 320);
}

TEST_F(Evaluate, DeadDrawReturnsTheDrawScoreForEitherSide) {
    // Bare kings and a lone knight carry a draw percentage of 100 for both sides.
    set_draw(25);
    for (const char* fen : {"4k3/8/8/8/8/8/8/4K3 w - -", "4k3/8/8/8/8/8/8/3NK3 w - -"}) {
        Position pos = setup(fen);
        EXPECT_EQ(evaluate(&pos, context), 25) << fen;
    }
    for (const char* fen : {"4k3/8/8/8/8/8/8/4K3 b - -", "4k3/8/8/8/8/8/8/3NK3 b - -"}) {
        Position pos = setup(fen);
        EXPECT_EQ(evaluate(&pos, context), -25) << fen;
    }
}

TEST_F(Evaluate, OppositeBishopsAboveOneHundredPercentGiveExactlyTheDrawScore) {
    // Rook and bishop each, bishops on e1 (dark) and e8 (light): the table's percentage plus
    // 12, plus the adjustments 5, 10 and 30, is capped at 100.
    set_draw(15);
    Position white = setup("1k1rb3/8/8/8/8/8/8/1K1RB3 w - -");
    EXPECT_EQ(evaluate(&white, context), 15);
    Position black = setup("1k1rb3/8/8/8/8/8/8/1K1RB3 b - -");
    EXPECT_EQ(evaluate(&black, context), -15);
}

TEST_F(Evaluate, MaterialFallbackDecomposesTheSignatures) {
    const struct {
        const char* what;
        int white_sig;
        int black_sig;
        int phase;
        int material;
    } cases[] = {
        {"two queens", 2 * 243, 0, 12, 2 * 985},
        {"two queens for black", 0, 2 * 243, 12, -2 * 985},
        {"everything twice and a second queen", 2 * 243 + 2 * 81 + 2 * 27 + 2 * 9 + 8, 485, 32, 985},
        {"queens, knight, pawns against a rook", 2 * 243 + 9 + 3, 81, 12 + 3 + 1,
         3 * 102 + 316 - 523 + 2 * 985},
    };
    for (const auto& t : cases) {
        EvalInfo ei{};
        ei.draw_pct[WHITE] = ei.draw_pct[BLACK] = 77;
        ei.endgame_id[WHITE] = ei.endgame_id[BLACK] = 9;
        EXPECT_EQ(material_fallback(&ei, t.white_sig, t.black_sig), t.material) << t.what;
        EXPECT_EQ(ei.phase, t.phase) << t.what;
        EXPECT_EQ(ei.draw_pct[WHITE], 0) << t.what;
        EXPECT_EQ(ei.draw_pct[BLACK], 0) << t.what;
        EXPECT_EQ(ei.endgame_id[WHITE], 0) << t.what;
        EXPECT_EQ(ei.endgame_id[BLACK], 0) << t.what;
    }
}

TEST_F(Evaluate, TwoQueensAreEvaluatedThroughTheFallback) {
    // White's signature 486 lies outside the material table; the fallback counts two queens
    // (1970) and no draw percentage applies.
    Position pos = setup("4k3/8/8/8/8/8/8/QQ2K3 w - -");
    ASSERT_EQ(pos.mat_sig[WHITE], 486);
    set_draw(10);
    EXPECT_GT(evaluate(&pos, context), 1500);
}

TEST_F(Evaluate, ScoresBeyondTheLimitAreClampedAndCachedSo) {
    const struct {
        const char* fen;
        int white_psq;
        int expected;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 31000, 32000},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -", 31000, -32000},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", -31000, -32000},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -", -31000, 32000},
    };
    for (const auto& t : cases) {
        eval_cache_alloc(&tables.cache);
        Position pos = setup(t.fen);
        pos.psq_open[WHITE] = pos.psq_end[WHITE] = int16_t(t.white_psq);
        pos.psq_open[BLACK] = pos.psq_end[BLACK] = int16_t(-t.white_psq);
        EXPECT_EQ(evaluate(&pos, context), t.expected) << t.fen << " " << t.white_psq;
        EXPECT_EQ(cache_slot(pos)->score, t.expected) << t.fen << " " << t.white_psq;
    }
}

TEST_F(Evaluate, EvalToolPrintsTheScoreAndTheDump) {
    const ToolRun start = run_tools("eval rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(start.exit_code, 0);
    Position pos = setup(START_FEN);
    EXPECT_EQ(start.output, "eval 20\n" + std::string(dump_text(&pos).text));

    // Black to move after 1. e4: the score is Black's view, as evaluate returns it.
    const std::string fen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
    const ToolRun black = run_tools("eval '" + fen + "'");
    EXPECT_EQ(black.exit_code, 0);
    Position after = setup(fen.c_str());
    EXPECT_EQ(black.output, "eval " + std::to_string(evaluate(&after, context)) + "\n" + dump_text(&after).text);
}

TEST_F(Evaluate, EvalToolRefusesAMissingOrBadFen) {
    EXPECT_NE(run_tools("eval").exit_code, 0);
    const ToolRun bad = run_tools("eval 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq -'");
    EXPECT_NE(bad.exit_code, 0);
    EXPECT_EQ(bad.output.find("eval "), std::string::npos) << bad.output;
}

// Random placements, many unreachable in a game (extra queens, three rooks): every score lies
// in the limits, and the colour-mirrored position scores the same for its side to move. The
// one deliberate asymmetry, the unmasked neighbour shifts of the unsupported-pawn test that
// wrap between the a- and h-files, is left out by keeping pawns off one of those files.
TEST_F(Evaluate, RandomPlacementsAreInRangeAndColourSymmetric) {
    uint64_t seed = 20261215;
    auto next = [&seed](int n) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((seed >> 33) % uint64_t(n));
    };
    const char pieces[] = "PNBRQpnbrq";
    int compared = 0;
    for (int trial = 0; trial < 400; trial++) {
        char board[64] = {};
        board[next(64)] = 'K';
        int black_king;
        do black_king = next(64);
        while (board[black_king]);
        board[black_king] = 'k';
        const int count = next(30);
        for (int i = 0; i < count; i++) {
            const int sq = next(64);
            const char piece = pieces[next(10)];
            const bool pawn = piece == 'P' || piece == 'p';
            if (board[sq] || (pawn && (sq < 8 || sq >= 56 || file_of(sq) == 7))) continue;
            board[sq] = piece;
        }
        char mirror[64] = {};
        for (int sq = 0; sq < 64; sq++) {
            const char c = board[sq];
            if (c) mirror[sq ^ 56] = char(c >= 'a' ? c - 'a' + 'A' : c - 'A' + 'a');
        }
        const bool white = next(2) == 0;
        const std::string fen = board_field(board) + (white ? " w - -" : " b - -");
        const std::string mirrored = board_field(mirror) + (white ? " b - -" : " w - -");
        Position pos{}, other{};
        testing::internal::CaptureStdout();  // refused placements print their reason
        const int accepted = read_fen(&pos, fen.c_str()) && read_fen(&other, mirrored.c_str());
        testing::internal::GetCapturedStdout();
        if (!accepted) continue;
        const int score = evaluate(&pos, context);
        EXPECT_GE(score, -EVAL_LIMIT) << fen;
        EXPECT_LE(score, EVAL_LIMIT) << fen;
        EXPECT_EQ(evaluate(&other, context), score) << fen << " mirrored " << mirrored;
        compared++;
    }
    EXPECT_GT(compared, 200);
}

}  // namespace
