// Attack queries, generators, evasions, quiet checks and stored-move validity on hand-made
// positions whose answers are known from the chess alone.
#include <algorithm>

#include "movegen/attacks.h"
#include "movegen/evasions.h"
#include "movegen/generate.h"
#include "movegen/quietchecks.h"
#include "movegen/validity.h"
#include "movegen_test_support.h"
#include "search/stats.h"

namespace {

using Texts = std::vector<std::string>;

// Shorthand for expected moves. Zero means no capture, no promotion and no flags. Nothing is
// worked out from the squares, so a double push or en passant needs its flag passed in, and the
// validity cases leave flags out on purpose to build inconsistent words.
Move word(int from, int to, int piece, int captured = 0, int promoted = 0, Move flags = 0) {
    return make_move_word(from, to, piece, captured, promoted, flags);
}


// ---------------------------------------------------------------- attack, check and pin queries

TEST(AttackQueries, IsAttackedByEachKindOfPiece) {
    Position pos;
    // Black is to move, yet White's attacks are asked for as well: the attacking side is an
    // argument and does not follow the side to move.
    load(&pos, "4k3/8/8/3p4/8/1n6/8/R3K2B b - - 0 1");
    struct Case {
        int sq, by, expected;
    } cases[] = {
        {C4, BLACK, 1},  // pawn d5
        {E4, BLACK, 1},  // pawn d5
        {D4, BLACK, 1},  // knight b3
        {D8, BLACK, 1},  // king e8
        {D6, BLACK, 0},  // nothing: pawns attack forward only
        {A8, WHITE, 1},  // rook a1 up the open file
        {D5, WHITE, 1},  // bishop h1 up the long diagonal reaches the pawn
        {C6, WHITE, 0},  // which blocks the rest of the diagonal
        {B7, WHITE, 0},
        {F2, WHITE, 1},  // king e1
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_attacked(&pos, pos.occupied, c.sq, c.by), c.expected) << c.sq;
    // With the pawn taken out of the occupancy the bishop sees through to c6.
    EXPECT_EQ(is_attacked(&pos, pos.occupied ^ square_bit[D5], C6, WHITE), 1);
}

TEST(AttackQueries, InCheckAndAnyAttacked) {
    Position pos;
    load(&pos, "4k3/8/8/8/8/8/8/4K2r w - - 0 1");
    EXPECT_EQ(in_check(&pos), 1);
    // An empty set of squares is never attacked. Next, a2 and b3 lie off the h1 rook's lines and
    // out of the e8 king's reach, and then h5, on the rook's file, is enough to make the whole set
    // count as attacked.
    EXPECT_EQ(any_attacked(&pos, BLACK, 0), 0);
    EXPECT_EQ(any_attacked(&pos, BLACK, square_bit[A2] | square_bit[B3]), 0);
    EXPECT_EQ(any_attacked(&pos, BLACK, square_bit[A2] | square_bit[H5]), 1);
    load(&pos, "4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(in_check(&pos), 0);
}

TEST(AttackQueries, IsLegalKingMovesCastlingAndPins) {
    Position pos;
    // King e1, black pawn e3 guards d2 and f2.
    load(&pos, "4k3/8/8/8/8/4p3/8/4K3 w - - 0 1");
    // is_legal relies on a pin mask computed by the caller for this very position, so the mask is
    // taken afresh after each load.
    const Bitboard pinned = pinned_pieces(&pos, WHITE);
    EXPECT_EQ(is_legal(&pos, word(E1, D2, KING), pinned), 0);
    EXPECT_EQ(is_legal(&pos, word(E1, D1, KING), pinned), 1);
    // The position has neither a rook on h1 nor a castling right, and the answer is still 1.
    // Whoever calls is_legal with a castling word must have had its conditions checked elsewhere,
    // as gen_quiets and is_move_valid do.
    EXPECT_EQ(is_legal(&pos, MOVE_WK_CASTLE, pinned), 1);  // castling is trusted

    // Rook e2 pinned by the rook on e8.
    load(&pos, "4r1k1/8/8/8/8/8/4R3/4K3 w - - 0 1");
    const Bitboard pin = pinned_pieces(&pos, WHITE);
    EXPECT_EQ(pin, square_bit[E2]);
    // A pinned piece may slide along the line of the pin, up to and including the capture of the
    // pinner. Only leaving the line, as with d2, exposes the king.
    EXPECT_EQ(is_legal(&pos, word(E2, E5, ROOK), pin), 1);
    EXPECT_EQ(is_legal(&pos, word(E2, E8, ROOK, ROOK), pin), 1);
    EXPECT_EQ(is_legal(&pos, word(E2, D2, ROOK), pin), 0);
}

TEST(AttackQueries, EnPassantThatEmptiesTheKingsRankIsIllegal) {
    Position pos;
    // Capturing en passant takes both b5 and c5 off the fifth rank at once, which opens the line
    // from h5 to the king on a5. The pin mask cannot show this, because two pieces stand between
    // rook and king and neither is pinned alone.
    load(&pos, "8/8/8/KPp4r/8/8/8/7k w - c6 0 1");
    const Move ep = word(B5, C6, PAWN, PAWN, 0, MOVE_EN_PASSANT);
    EXPECT_EQ(is_legal(&pos, ep, pinned_pieces(&pos, WHITE)), 0);
    MoveList list;
    gen_captures(&pos, &list);
    EXPECT_TRUE(contains(list, ep));  // generated, then refused
    // gen_legal starts the list afresh, so the move left by gen_captures cannot linger and spoil
    // the next check.
    gen_legal(&pos, &list, 1);
    EXPECT_FALSE(contains(list, ep));
    // Without the rook the capture is fine.
    load(&pos, "8/8/8/KPp5/8/8/8/7k w - c6 0 1");
    EXPECT_EQ(is_legal(&pos, ep, pinned_pieces(&pos, WHITE)), 1);
}

TEST(AttackQueries, PinnedPiecesNeedExactlyOneOwnBlocker) {
    struct Case {
        const char* fen;
        Bitboard expected;
    } cases[] = {
        {"4r1k1/8/8/8/8/8/4R3/4K3 w - - 0 1", square_bit[E2]},
        {"4r1k1/8/8/8/8/8/4n3/4K3 w - - 0 1", 0},           // the blocker is Black's
        {"4r1k1/8/8/4B3/8/8/4R3/4K3 w - - 0 1", 0},         // two own pieces on the ray
        {"4r1k1/8/8/4n3/8/8/4R3/4K3 w - - 0 1", 0},         // own and enemy piece
        {"6k1/8/8/b7/8/8/3N4/4K3 w - - 0 1", square_bit[D2]},  // diagonal pin
        {"6k1/8/8/r7/8/8/3N4/4K3 w - - 0 1", 0},            // a rook does not pin on a diagonal
        {"6k1/8/8/q7/8/8/3N4/Q3K1r1 w - - 0 1", square_bit[D2]},  // queen on the diagonal
    };
    // Blockers of both colours are counted between king and slider, and the slider must move along
    // that kind of line. In the last case the g1 rook has no blocker in front of it, so it adds
    // nothing to the mask.
    for (const Case& c : cases) {
        Position pos;
        load(&pos, c.fen);
        EXPECT_EQ(pinned_pieces(&pos, WHITE), c.expected) << c.fen;
    }
}

TEST(AttackQueries, DiscoveredCandidates) {
    Position pos;
    // The knight on d3 is the only piece between the b1 bishop and the h7 king, so moving it off
    // the diagonal gives check. Black has no slider and therefore no candidates.
    load(&pos, "8/7k/8/8/8/3N4/8/1B2K3 w - - 0 1");
    EXPECT_EQ(discovered_candidates(&pos, WHITE), square_bit[D3]);
    EXPECT_EQ(discovered_candidates(&pos, BLACK), 0u);
    // A black piece in between is no candidate of White's.
    load(&pos, "8/7k/8/8/8/3n4/8/1B2K3 w - - 0 1");
    EXPECT_EQ(discovered_candidates(&pos, WHITE), 0u);
}

TEST(AttackQueries, GivesCheckCases) {
    struct Case {
        const char* fen;
        const char* move;
        int expected;
    } cases[] = {
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 1},     // the rook lands on f1 under the king
        {"5k2/8/8/8/8/5p2/8/4K2R w K - 0 1", "e1g1", 0},   // the f-file is closed
        {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", 0},
        {"3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", 1},     // rook lands on d1
        {"8/4P1k1/8/8/8/8/8/K7 w - - 0 1", "e7e8n", 1},    // knight pattern from e8
        {"8/4P1k1/8/8/8/8/8/K7 w - - 0 1", "e7e8q", 0},
        {"8/4P1k1/8/8/8/8/8/K7 w - - 0 1", "e7e8b", 0},
        {"8/4P3/8/8/8/8/8/K3k3 w - - 0 1", "e7e8r", 1},    // rook down the e-file
        {"8/8/8/RPp4k/8/8/8/K7 w - c6 0 1", "b5c6", 1},    // en passant opens the rank
        {"8/3k4/8/2Pp4/8/8/8/K7 w - d6 0 1", "c5d6", 0},
        {"8/3k4/8/2Pp4/8/8/8/K7 w - d6 0 1", "c5c6", 1},   // pawn pattern
        {"7k/8/8/8/8/8/1N6/B3K3 w - - 0 1", "b2d3", 1},    // discovered by the bishop
        {"7k/8/8/8/8/8/1N6/B3K3 w - - 0 1", "b2d1", 1},
        {"7k/8/8/8/8/8/8/3QK3 w - - 0 1", "d1d4", 1},
        {"7k/8/8/8/8/8/8/3QK3 w - - 0 1", "d1d2", 0},
        {"7k/8/8/8/3K4/8/8/B7 w - - 0 1", "d4d3", 1},      // king steps off the diagonal
        {"7k/8/8/8/3K4/8/8/B7 w - - 0 1", "d4c3", 0},      // or back along it
    };
    for (const Case& c : cases) {
        Position pos;
        load(&pos, c.fen);
        // The text is looked up among the legal moves, so the word comes with its real capture and
        // flags. A zero means the case itself names a move that cannot be played.
        const Move m = legal(&pos, c.move);
        ASSERT_NE(m, 0u) << c.fen << " " << c.move;
        // The prediction has to be made before the move, with candidates from the same position.
        // Both sides are reduced to true or false because any nonzero answer means check.
        EXPECT_EQ(gives_check(&pos, m, discovered_candidates(&pos, pos.side)) != 0, c.expected != 0)
            << c.fen << " " << c.move;
        UndoRecord undo;
        // Playing the move then gives an independent answer: the side to move is now the opponent,
        // so in_check tells whether the predicted check is really there.
        make_move(&pos, &undo, m);
        EXPECT_EQ(in_check(&pos), c.expected) << c.fen << " " << c.move << " played";
    }
}

// ---------------------------------------------------------------- generators

TEST(Generators, StartPosition) {
    Position pos;
    load(&pos, START_FEN);
    MoveList list;
    gen_captures(&pos, &list);
    EXPECT_EQ(list.count, 0);
    gen_quiets(&pos, &list);
    const Texts expected = {"a2a3", "b2b3", "c2c3", "d2d3", "e2e3", "f2f3", "g2g3",
                            "h2h3", "a2a4", "b2b4", "c2c4", "d2d4", "e2e4", "f2f4",
                            "g2g4", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"};
    // The order is part of the expectation: eight single pushes, eight double pushes, then the
    // knights, each group from the a-file side.
    EXPECT_EQ(move_texts(list), expected);
    EXPECT_EQ(list.items[8].move, word(A2, A4, PAWN, 0, 0, MOVE_DOUBLE_PUSH));
    // With no captures, no check and no pins, the legal list must equal the quiet one in the same
    // order.
    gen_legal(&pos, &list, 1);
    EXPECT_EQ(move_texts(list), expected);
}

TEST(Generators, CapturesOrderPromotionsFirst) {
    Position pos;
    load(&pos, "r1n1k3/1P6/8/3p4/4P3/8/8/4K2R w - - 0 1");
    MoveList list;
    gen_captures(&pos, &list);
    // The plain push to b8 belongs to this generator although it captures nothing. Only queen and
    // knight are produced here; rook and bishop promotions are left to gen_legal with its last
    // argument set.
    EXPECT_EQ(move_texts(list), (Texts{"b7b8q", "b7b8n", "b7a8q", "b7a8n", "b7c8q", "b7c8n", "e4d5"}));
    EXPECT_EQ(list.items[2].move, word(B7, A8, PAWN, ROOK, QUEEN, MOVE_PROMOTION));
    EXPECT_EQ(list.items[5].move, word(B7, C8, PAWN, KNIGHT, KNIGHT, MOVE_PROMOTION));
    gen_quiets(&pos, &list);
    // Promotions must not come out of the quiet generator as well, or a search taking captures and
    // then quiets would see them twice.
    for (const std::string& t : move_texts(list)) EXPECT_NE(t.substr(0, 2), "b7") << t;
}

TEST(Generators, CapturesByPieceKindInOrder) {
    Position pos;
    // Knight, bishop, rook, queen and king each capture something.
    load(&pos, "4k3/8/1ppn4/5p2/2N1Q3/3p4/1B2K3/r2R4 w - - 0 1");
    MoveList list;
    // White's king on e2 is in check from the d3 pawn, yet captures that ignore the check, such as
    // c4b6, are listed. The generator is only pseudo-legal; legality is a separate step.
    gen_captures(&pos, &list);
    EXPECT_EQ(move_texts(list),
              (Texts{"c4b6", "c4d6", "b2a1", "d1a1", "d1d3", "e4d3", "e4f5", "e4c6", "e2d3"}));
}

TEST(Generators, NeverCaptureTheKing) {
    Position pos;
    // Black's king stands attacked by rook, knight and pawn (not a reachable position).
    load(&pos, "4k3/3P1N2/8/8/8/8/8/4RK2 w - - 0 1");
    MoveList list;
    gen_captures(&pos, &list);
    // Reading the captured field covers the d7 pawn's promotion captures as well as the rook's.
    // The loop does not run empty, since the promotions on d8 are in the list.
    for (int i = 0; i < list.count; i++) EXPECT_NE(move_captured(list.items[i].move), KING);
}

TEST(Generators, CastlingNeedsUnattackedPassage) {
    struct Case {
        const char* fen;
        bool short_castle, long_castle;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},
        {"4k3/8/b7/8/8/8/8/R3K2R w KQ - 0 1", false, true},   // f1 attacked
        {"4k3/1b6/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},   // only h1 attacked
        {"4k3/8/8/8/8/8/8/R3K2R w Q - 0 1", false, true},
        {"4k3/8/8/8/8/8/8/RN2K1NR w KQ - 0 1", false, false},  // squares occupied
        {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", false, false},
        {"1r2k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},   // b1 may be attacked
        {"2r1k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, false},  // c1 may not
        {"4k3/8/8/8/8/8/8/4K2R w KQ - 0 1", true, false},     // rights claimed without a rook
        {"4k3/8/8/8/8/8/8/R2K3R w KQ - 0 1", false, false},   // ... or without the king
    };
    for (const Case& c : cases) {
        Position pos;
        load(&pos, c.fen);
        MoveList list;
        // Castling is tested for attacked squares inside the generator, because is_legal accepts
        // any castling word. For example, the a6 bishop covers f1, which rules out the short side
        // but leaves the long one.
        gen_quiets(&pos, &list);
        EXPECT_EQ(contains(list, MOVE_WK_CASTLE), c.short_castle) << c.fen;
        EXPECT_EQ(contains(list, MOVE_WQ_CASTLE), c.long_castle) << c.fen;
        // When both castlings exist they head the quiet list, short before long. The order is
        // checked only then, since with one missing the other moves up.
        if (c.short_castle && c.long_castle) {
            EXPECT_EQ(list.items[0].move, MOVE_WK_CASTLE);
            EXPECT_EQ(list.items[1].move, MOVE_WQ_CASTLE);
        }
    }
    Position pos;
    load(&pos, "r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1");
    MoveList list;
    gen_quiets(&pos, &list);
    EXPECT_EQ(list.items[0].move, MOVE_BK_CASTLE);
    EXPECT_EQ(list.items[1].move, MOVE_BQ_CASTLE);
}

TEST(Generators, EnPassantAfterDoublePush) {
    Position pos;
    load(&pos, "4k3/3p4/8/2P1P3/8/8/8/4K3 b - - 0 1");
    // The push is played, not loaded, so that the en passant square comes from make_move. It is
    // d6, the square passed over, while the pawn itself stands on d5.
    play(&pos, {"d7d5"});
    EXPECT_EQ(pos.ep, D6);
    MoveList list;
    gen_captures(&pos, &list);
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.items[0].move, word(C5, D6, PAWN, PAWN, 0, MOVE_EN_PASSANT));
    EXPECT_EQ(list.items[1].move, word(E5, D6, PAWN, PAWN, 0, MOVE_EN_PASSANT));
    // The target square is empty although the move words name a captured pawn: en passant is the
    // one capture whose victim is not on the destination.
    EXPECT_EQ(pos.board[D6], 0);
}

// In each position a white pawn could reach the named square by a capturing step, d5 to e6 or d2
// to e3. Taking the FEN at its word would give a capture with no pawn to remove.
TEST(Generators, BogusEnPassantSquareFromFenIsIgnored) {
    // The FEN names e6 but no black pawn stands on e5; e3 is on the wrong side altogether.
    for (const char* fen : {"4k3/8/8/3P4/8/8/8/4K3 w - e6 0 1", "4k3/8/8/8/8/8/3P4/4K3 w - e3 0 1"}) {
        Position pos;
        load(&pos, fen);
        MoveList list;
        gen_captures(&pos, &list);
        EXPECT_EQ(list.count, 0) << fen;
    }
}

TEST(Generators, QuietsAboveFiltersByGain) {
    Position pos;
    load(&pos, "r3k2r/pppq1ppp/2n2n2/3pp3/3PP3/2N2N2/PPPQ1PPP/R3K2R w KQkq - 0 1");
    int32_t gain[2][512];
    // Fills both tables with scattered values from -100 to 100; index 1 gives 37 - 100 = -63 and
    // index 6 gives 222 % 201 - 100 = -79. Every threshold below then splits the moves unevenly.
    for (int s = 0; s < 2; s++)
        for (int i = 0; i < 512; i++) gain[s][i] = (i * 37) % 201 - 100;

    MoveList all, above;
    gen_quiets(&pos, &all);
    // A threshold below every gain must filter nothing, so both lists agree move for move.
    gen_quiets_above(&pos, &above, gain[WHITE], -1000);
    EXPECT_EQ(move_words(above), move_words(all));
    for (int t : {-50, 0, 30, 99}) {
        std::vector<Move> expected;
        // The limit is inclusive: a gain equal to the threshold stays. Filtering the full list
        // this way also demands that the remaining moves keep their order.
        for (Move m : move_words(all))
            if (gain[WHITE][stat_index(m)] >= t) expected.push_back(m);
        gen_quiets_above(&pos, &above, gain[WHITE], t);
        EXPECT_EQ(move_words(above), expected) << t;
    }
}

// ---------------------------------------------------------------- evasions

TEST(Evasions, DoubleCheckLeavesOnlyKingMoves) {
    Position pos;
    // The a1 rook and the d3 knight both give check. The b2 bishop could take the rook, but that
    // would leave the knight's check standing, so only king moves can answer.
    load(&pos, "4k3/8/8/8/8/3n4/1B6/r3K3 w - - 0 1");
    ASSERT_EQ(in_check(&pos), 1);
    MoveList list;
    gen_evasions(&pos, &list);
    EXPECT_GT(list.count, 0);
    for (int i = 0; i < list.count; i++) EXPECT_EQ(move_piece(list.items[i].move), KING);
    // Mated by a double check: nothing at all.
    load(&pos, "4k3/8/8/8/8/8/5nPP/r6K w - - 0 1");
    gen_evasions(&pos, &list);
    EXPECT_EQ(list.count, 0);
}

TEST(Evasions, KingDoesNotRetreatAlongTheCheckingLine) {
    Position pos;
    load(&pos, "4r2k/8/8/8/8/8/4K3/8 w - - 0 1");
    MoveList list;
    gen_evasions(&pos, &list);
    // Stepping back to e1 would keep the king on the rook's file. The old king square must not be
    // counted as shielding e1, or that move would slip into the list.
    EXPECT_EQ(move_texts(list), (Texts{"e2d1", "e2f1", "e2d2", "e2f2", "e2d3", "e2f3"}));
}

TEST(Evasions, KingTakesOnlyAnUnprotectedChecker) {
    Position pos;
    load(&pos, "7k/8/8/8/8/8/4q3/4K3 w - - 0 1");
    MoveList list;
    gen_evasions(&pos, &list);
    // The queen covers d1, f1, d2 and f2, so taking her is the only way out. In the second
    // position a rook on e8 protects her along the file, and it is mate.
    EXPECT_EQ(move_texts(list), (Texts{"e1e2"}));
    EXPECT_EQ(list.items[0].move, word(E1, E2, KING, QUEEN));
    load(&pos, "4r2k/8/8/8/8/8/4q3/4K3 w - - 0 1");
    gen_evasions(&pos, &list);
    EXPECT_EQ(list.count, 0);
}

TEST(Evasions, PromotionCapturesOfTheChecker) {
    Position pos;
    load(&pos, "k6r/6P1/8/8/8/8/8/7K w - - 0 1");
    MoveList list;
    gen_evasions(&pos, &list);
    // When a pawn captures the checker, gen_evasions itself gives all four promotions. That is why
    // gen_legal, which adds rook and bishop elsewhere, must not append them again here.
    EXPECT_EQ(move_texts(list), (Texts{"h1g1", "h1g2", "g7h8q", "g7h8n", "g7h8r", "g7h8b"}));
    // The legal list keeps each of the four once.
    gen_legal(&pos, &list, 1);
    EXPECT_EQ(move_texts(list), (Texts{"h1g1", "h1g2", "g7h8q", "g7h8n", "g7h8r", "g7h8b"}));
}

TEST(Evasions, EnPassantTakesTheCheckingPawn) {
    Position pos;
    load(&pos, "4k3/3p4/8/4P3/4K3/8/8/8 b - - 0 1");
    play(&pos, {"d7d5"});
    ASSERT_EQ(in_check(&pos), 1);
    MoveList list;
    gen_evasions(&pos, &list);
    // The capture lands on d6, which is neither the checker's square nor a square between checker
    // and king. It resolves the check only by removing the pawn on d5, so evasions need it as a
    // special case.
    EXPECT_TRUE(contains(list, word(E5, D6, PAWN, PAWN, 0, MOVE_EN_PASSANT)));
    EXPECT_TRUE(contains(list, word(E4, D5, KING, PAWN)));
}

TEST(Evasions, PinnedPieceNeitherCapturesNorBlocks) {
    Position pos;
    load(&pos, "4r1k1/8/8/8/8/2b5/4N3/4K3 w - - 0 1");
    MoveList list;
    gen_evasions(&pos, &list);
    // The knight could reach the checking bishop but is pinned by the rook on e8. Evasions leave
    // such moves out themselves, so the exact list below holds nothing but king moves.
    EXPECT_FALSE(contains(list, word(E2, C3, KNIGHT, BISHOP)));
    EXPECT_FALSE(contains(list, word(E2, D4, KNIGHT)));
    EXPECT_EQ(move_texts(list), (Texts{"e1d1", "e1f1", "e1f2"}));
}

TEST(Evasions, InterpositionsInOrder) {
    Position pos;
    load(&pos, "4k3/8/8/b7/8/8/1PP5/1N2K1N1 w - - 0 1");
    MoveList list;
    // The squares that block are b4, c3 and d2. So c2c3 comes before b2b4 although b is the
    // earlier file, and the g1 knight, which reaches none of them, adds nothing.
    gen_evasions(&pos, &list);
    // King moves, then pawn pushes (single before double), then the knight blocks.
    EXPECT_EQ(move_texts(list),
              (Texts{"e1d1", "e1f1", "e1e2", "e1f2", "c2c3", "b2b4", "b1d2", "b1c3"}));
}

TEST(Evasions, InterposingPromotionIsQueenAndKnightOnly) {
    Position pos;
    load(&pos, "r6K/2P5/8/8/8/8/8/k7 w - - 0 1");
    MoveList list;
    // The c8 square lies between the a8 rook and the king. A promotion that blocks yields queen
    // and knight only, unlike one that captures the checker.
    gen_evasions(&pos, &list);
    EXPECT_EQ(move_texts(list), (Texts{"h8g7", "h8h7", "c7c8q", "c7c8n"}));
    gen_legal(&pos, &list, 1);  // the full list adds rook and bishop at its end
    EXPECT_EQ(move_texts(list), (Texts{"h8g7", "h8h7", "c7c8q", "c7c8n", "c7c8r", "c7c8b"}));
    gen_legal(&pos, &list, 0);
    EXPECT_EQ(move_texts(list), (Texts{"h8g7", "h8h7", "c7c8q", "c7c8n"}));
}

// ---------------------------------------------------------------- quiet checks

Texts quiet_checks(const char* fen) {
    Position pos;
    load(&pos, fen);
    MoveList list;
    gen_quiet_checks(&pos, &list);
    return move_texts(list);
}

bool has(const Texts& t, const char* m) { return std::find(t.begin(), t.end(), m) != t.end(); }

TEST(QuietChecks, PawnOnTheKingsFileStaysClosed) {
    // The pawn stands between the e1 rook and the e8 king, but a push stays on the file and
    // uncovers nothing. Being a discovery candidate is not enough; the move must leave the line.
    const Texts t = quiet_checks("4k3/8/8/8/4P3/8/8/4RK2 w - - 0 1");
    EXPECT_FALSE(has(t, "e4e5"));
}

TEST(QuietChecks, EveryMoveOfADiscoveringKnight) {
    const Texts t = quiet_checks("8/7k/8/8/8/3N4/8/1B2K3 w - - 0 1");
    // The knight has eight squares from d3, and e1 is taken by its own king, so seven moves
    // remain. Each one opens the bishop's diagonal to h7 wherever the knight lands.
    EXPECT_EQ(t, (Texts{"d3c1", "d3b2", "d3f2", "d3b4", "d3f4", "d3c5", "d3e5"}));
}

TEST(QuietChecks, DirectPawnPushes) {
    EXPECT_EQ(quiet_checks("8/8/4k3/8/3P4/8/8/K7 w - - 0 1"), (Texts{"d4d5"}));
    EXPECT_EQ(quiet_checks("8/8/k7/8/1P6/8/8/K7 w - - 0 1"), (Texts{"b4b5"}));
    // Only the double push attacks e5; after d2d3 the pawn would attack c4 and e4, so the single
    // push must be absent.
    EXPECT_EQ(quiet_checks("8/8/8/4k3/8/8/3P4/K7 w - - 0 1"), (Texts{"d2d4"}));
    EXPECT_EQ(quiet_checks("k7/8/8/8/8/4K3/3p4/8 b - - 0 1"), (Texts{}));  // d2d1 would promote
    EXPECT_EQ(quiet_checks("k7/3p4/8/4K3/8/8/8/8 b - - 0 1"), (Texts{"d7d6"}));
}

TEST(QuietChecks, RookBlockingItsOwnBishop) {
    // On the open board the d4 rook has seven moves along its file and seven along its rank. All
    // leave the diagonal between b2 and h8, so each is a discovered check. Matching at position 0
    // counts only moves that start on d4.
    const Texts t = quiet_checks("7k/8/8/8/3R4/8/1B6/K7 w - - 0 1");
    // All fourteen rook moves uncover the bishop; the bishop itself adds none.
    EXPECT_EQ(std::count_if(t.begin(), t.end(), [](const std::string& s) { return s.rfind("d4", 0) == 0; }),
              14);
}

TEST(QuietChecks, CastlingIntoCheck) {
    // For castling the check comes from the rook's new square: f1 faces the king on f7. A pawn on
    // f4 closes that file, and on the long side d1 must face the king, so e8 gives nothing and d8
    // does.
    EXPECT_EQ(quiet_checks("8/5k2/8/8/8/8/8/4K2R w K - 0 1"), (Texts{"h1f1", "h1h7", "e1g1"}));
    EXPECT_FALSE(has(quiet_checks("8/5k2/8/8/5p2/8/8/4K2R w K - 0 1"), "e1g1"));
    EXPECT_FALSE(has(quiet_checks("4k3/8/8/8/8/8/8/R3K3 w Q - 0 1"), "e1c1"));
    EXPECT_TRUE(has(quiet_checks("3k4/8/8/8/8/8/8/R3K3 w Q - 0 1"), "e1c1"));
    // Before castling the white king on e1 shields h1 from the rook. Afterwards it stands on c1,
    // behind the rook on d1, and the rank from d1 to h1 is open.
    EXPECT_TRUE(has(quiet_checks("8/8/8/8/8/8/8/R3K2k w Q - 0 1"), "e1c1"));  // along the rank
}

TEST(QuietChecks, QueenReachesACheckingSquare) {
    const Texts t = quiet_checks("7k/8/8/8/8/8/8/1Q4K1 w - - 0 1");
    EXPECT_TRUE(has(t, "b1b8"));
    // The h7 square counts although the black king could take the queen there: the generator asks
    // whether a move gives check, not whether it is good.
    EXPECT_TRUE(has(t, "b1h7"));
    EXPECT_FALSE(has(t, "b1b7"));
}

TEST(QuietChecks, DiscoveringKingLeavesTheLine) {
    // King e4 between the rook on e1 and the king on e8.
    const Texts t = quiet_checks("4k3/8/8/8/4K3/8/8/4R3 w - - 0 1");
    // Steps to e5 or e3 keep the king on the file between rook and enemy king, so no check
    // appears. Steps to either side open it.
    EXPECT_FALSE(has(t, "e4e5"));
    EXPECT_FALSE(has(t, "e4e3"));
    EXPECT_TRUE(has(t, "e4d4"));
    EXPECT_TRUE(has(t, "e4f5"));
}

// ---------------------------------------------------------------- stored-move validity

TEST(Validity, StoredMovesInANewPosition) {
    // Each case pairs a position with a word that may have been stored in a different one. Most
    // rejected words differ in a single respect from a playable move, such as a missing flag, a
    // wrong victim or a blocked square.
    struct Case {
        const char* fen;
        // Taken as it stands, with no promise that its fields agree. A pawn capture from a2 to h2
        // shows why geometry is checked: numbered rank by rank, the two squares are seven apart,
        // just like b2 and a3.
        Move move;
        int expected;
        const char* what;
    } cases[] = {
        {START_FEN, 0, 0, "no move"},
        {START_FEN, word(G1, F3, KNIGHT), 1, "knight"},
        {"4k3/8/8/8/8/5p2/8/4K1N1 w - - 0 1", word(G1, F3, KNIGHT), 0, "killer square now occupied"},
        {"4k3/8/8/8/8/7n/8/4K1N1 w - - 0 1", word(G1, H3, KNIGHT, KNIGHT), 1, "capture of a knight"},
        {"4k3/8/8/8/8/7b/8/4K1N1 w - - 0 1", word(G1, H3, KNIGHT, KNIGHT), 0, "bishop where the knight was"},
        {"4k3/8/8/8/8/7N/8/4K1N1 w - - 0 1", word(G1, H3, KNIGHT, KNIGHT), 0, "own piece on the target"},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", MOVE_WK_CASTLE, 1, "castling"},
        {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", MOVE_WK_CASTLE, 0, "castling right gone"},
        {"4k3/8/8/8/8/8/8/4K1NR w K - 0 1", MOVE_WK_CASTLE, 0, "castling square occupied"},
        {"4k3/8/8/8/8/8/6p1/4K2R w K - 0 1", MOVE_WK_CASTLE, 0, "castling through attack"},
        {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", MOVE_WQ_CASTLE, 1, "long castling"},
        {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", MOVE_BQ_CASTLE, 0, "the other side's castling"},
        {"4k3/8/8/8/8/3p4/8/4K3 w - - 0 1", word(E1, E2, KING), 0, "king into a pawn's attack"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", word(E1, E2, KING), 1, "king step"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", word(E1, E3, KING), 0, "king jump"},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", word(E2, E4, PAWN, 0, 0, MOVE_DOUBLE_PUSH), 1, "double push"},
        {"4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", word(E2, E4, PAWN, 0, 0, MOVE_DOUBLE_PUSH), 0, "double push blocked"},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", word(E2, E4, PAWN), 0, "double push without its flag"},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", word(E2, E3, PAWN, 0, 0, MOVE_DOUBLE_PUSH), 0, "single push with the flag"},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", word(E2, E3, PAWN), 1, "single push"},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", word(E2, E3, PAWN, 0, QUEEN, MOVE_PROMOTION), 0, "promotion to the third rank"},
        {"8/4P3/8/8/8/8/8/k3K3 w - - 0 1", word(E7, E8, PAWN), 0, "last rank without promotion"},
        {"8/4P3/8/8/8/8/8/k3K3 w - - 0 1", word(E7, E8, PAWN, 0, QUEEN, MOVE_PROMOTION), 1, "promotion"},
        {"8/4P3/8/8/8/8/8/k3K3 w - - 0 1", word(E7, E8, PAWN, 0, PAWN, MOVE_PROMOTION), 0, "promotion to a pawn"},
        {"8/4P3/8/8/8/8/8/k3K3 w - - 0 1", word(E7, E8, PAWN, 0, QUEEN), 0, "promotion without its flag"},
        {"4k3/8/8/8/8/8/P6r/4K3 w - - 0 1", word(A2, H2, PAWN, ROOK), 0, "capture around the board edge"},
        {"4k3/8/8/8/8/8/4K3/8 w - - 0 1", word(E2, F3, BISHOP), 0, "no bishop there"},
        {"4k3/8/8/8/8/8/4n3/4K3 w - - 0 1", word(E2, C3, KNIGHT), 0, "the other side's knight"},
        {"6k1/8/8/b7/8/8/3B4/4K3 w - - 0 1", word(D2, C3, BISHOP), 1, "pinned bishop along the pin"},
        {"6k1/8/8/b7/8/8/3B4/4K3 w - - 0 1", word(D2, E3, BISHOP), 0, "pinned bishop off the pin"},
        {"6k1/8/8/b7/8/8/3B4/4K3 w - - 0 1", word(D2, A5, BISHOP, BISHOP), 1, "pinned bishop takes the pinner"},
        {"4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", word(G1, F3, KNIGHT, 0, 0, MOVE_PROMOTION), 0, "knight move with a promotion flag"},
        {"4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", word(G1, F3, KNIGHT, 0, QUEEN), 0, "knight move with a promotion piece"},
        {"4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", word(G1, G3, KNIGHT), 0, "knight move off the pattern"},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", word(A1, A8, ROOK), 1, "rook up the file"},
        {"4k3/8/8/8/8/p7/8/R3K3 w - - 0 1", word(A1, A8, ROOK), 0, "rook blocked"},
        {"8/8/8/KPp4r/8/8/8/7k w - c6 0 1", word(B5, C6, PAWN, PAWN, 0, MOVE_EN_PASSANT), 0, "en passant clearing the rank"},
        {"8/8/8/1Pp4r/K7/8/8/7k w - c6 0 1", word(B5, C6, PAWN, PAWN, 0, MOVE_EN_PASSANT), 1, "en passant"},
        {"8/8/8/1Pp4r/K7/8/8/7k w - - 0 1", word(B5, C6, PAWN, PAWN, 0, MOVE_EN_PASSANT), 0, "en passant square gone"},
        {"8/8/8/1Pp4r/K7/8/8/7k w - c6 0 1", word(B5, C6, PAWN, KNIGHT, 0, MOVE_EN_PASSANT), 0, "en passant with a wrong victim"},
        {"8/8/8/P1p4r/K7/8/8/7k w - c6 0 1", word(A5, C6, PAWN, PAWN, 0, MOVE_EN_PASSANT), 0, "en passant from afar"},
    };
    for (const Case& c : cases) {
        Position pos;
        load(&pos, c.fen);
        // The pin mask must belong to the side to move in this position. Unlike is_legal, this
        // function tests castling in full, rejecting a lost right, an occupied square or an
        // attacked passage, so a stored castling word needs no other check.
        EXPECT_EQ(is_move_valid(&pos, c.move, pinned_pieces(&pos, pos.side)), c.expected) << c.what;
    }
}

}  // namespace
