// The legal move list, move lookup by text, move lists and move text.
#include <cstdio>
#include <cstring>
#include <memory>

#include "movegen/attacks.h"
#include "movegen/generate.h"
#include "movegen_test_support.h"

namespace {

using Texts = std::vector<std::string>;

TEST(LegalList, PromotionsQueenRookBishopKnight) {
    Position pos;
    // The pawn on e7 has only the push to e8, so its four promotions are the first four moves of
    // the list.
    load(&pos, "8/4P3/8/8/8/8/8/k3K3 w - - 0 1");
    MoveList list;
    gen_legal(&pos, &list, 1);
    ASSERT_GE(list.count, 4);
    Texts texts = move_texts(list);
    EXPECT_EQ(Texts(texts.begin(), texts.begin() + 4), (Texts{"e7e8q", "e7e8r", "e7e8b", "e7e8n"}));
    const Move rook = list.items[1].move;
    EXPECT_EQ(rook, make_move_word(E7, E8, PAWN, 0, ROOK, MOVE_PROMOTION));
    // With 0 the rook and bishop promotions are left out and the knight follows the queen
    // directly.
    gen_legal(&pos, &list, 0);
    texts = move_texts(list);
    EXPECT_EQ(Texts(texts.begin(), texts.begin() + 2), (Texts{"e7e8q", "e7e8n"}));
    // Only promotions have a fifth character, so a third text of another length shows that no
    // further promotion follows.
    EXPECT_NE(texts[2].size(), 5u);

    // A capturing promotion carries the captured piece into every promotion word.
    load(&pos, "3r4/4P3/8/8/8/8/8/k3K3 w - - 0 1");
    gen_legal(&pos, &list, 1);
    // The pushes to e8 still fill items 0 to 3, so the captures on d8 start at 4, again as queen,
    // rook, bishop, knight.
    EXPECT_EQ(list.items[4].move, make_move_word(E7, D8, PAWN, ROOK, QUEEN, MOVE_PROMOTION));
    EXPECT_EQ(list.items[5].move, make_move_word(E7, D8, PAWN, ROOK, ROOK, MOVE_PROMOTION));
    EXPECT_EQ(list.items[6].move, make_move_word(E7, D8, PAWN, ROOK, BISHOP, MOVE_PROMOTION));
    EXPECT_EQ(list.items[7].move, make_move_word(E7, D8, PAWN, ROOK, KNIGHT, MOVE_PROMOTION));
}

TEST(LegalList, MateAndStalemateGiveAnEmptyList) {
    // The first position is mate and the second stalemate. Both give a count of 0, so a caller
    // must ask in_check to tell them apart.
    for (const char* fen : {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "7k/8/6QK/8/8/8/8/8 b - - 0 1"}) {
        Position pos;
        load(&pos, fen);
        MoveList list;
        gen_legal(&pos, &list, 1);
        EXPECT_EQ(list.count, 0) << fen;
    }
}

// Outside check the list is the captures and then the quiet moves, in generation order, less
// the moves that leave the own king attacked (found here by playing them); with under-promotions
// each queen promotion is followed by its rook and bishop promotion. Checked at every node of
// small trees that hold pins, checks, en passant, castling and promotions.
void expect_generation_order(Position* pos, int depth) {
    // An ASSERT leaves only the current call. Without this check the callers up the tree would go
    // on and report the same fault at many nodes.
    if (::testing::Test::HasFailure()) return;
    // The legal list's one look along the king's lines answers both questions of its own.
    Bitboard pinned = ~Bitboard(0);
    // pinned starts with all bits set, so a call that left it unwritten would fail the comparison
    // on the next line.
    ASSERT_EQ(in_check_with_pins(pos, &pinned), in_check(pos)) << write_fen(pos).text;
    ASSERT_EQ(pinned, pinned_pieces(pos, pos->side)) << write_fen(pos).text;

    MoveList list;
    gen_legal(pos, &list, 1);
    // In check the order is not compared, but the recursion below still goes through those nodes
    // and their replies.
    if (!in_check(pos)) {
        // Taken before any move is played, because make_move passes the turn to the other side.
        const int us = pos->side;
        auto keeps_king_safe = [&](Move m) {
            UndoRecord undo;
            make_move(pos, &undo, m);
            // The king's square is read after the move, so a king move is tested on its new
            // square, and the occupancy already lacks any captured piece.
            const int safe = !is_attacked(pos, pos->occupied, pos->king_sq[us], us ^ 1);
            unmake_move(pos, &undo);
            return safe;
        };
        std::vector<Move> expected;
        MoveList pseudo;
        gen_captures(pos, &pseudo);
        for (Move m : move_words(pseudo)) {
            if (!keeps_king_safe(m)) continue;
            expected.push_back(m);
            if (move_promoted(m) == QUEEN) {
                // Clears the three bits of the promotion piece and keeps squares, capture and
                // flag. All promotions between the same two squares expose the king alike, so the
                // queen's answer holds for rook and bishop. The knight comes from gen_captures
                // itself, giving queen, rook, bishop, knight.
                const Move plain = m & ~(Move(7) << 22);
                expected.push_back(plain | (Move(ROOK) << 22));
                expected.push_back(plain | (Move(BISHOP) << 22));
            }
        }
        gen_quiets(pos, &pseudo);
        for (Move m : move_words(pseudo))
            if (keeps_king_safe(m)) expected.push_back(m);
        ASSERT_EQ(move_words(list), expected) << write_fen(pos).text;

        std::vector<Move> without;
        for (Move m : expected)
            if (move_promoted(m) != ROOK && move_promoted(m) != BISHOP) without.push_back(m);
        MoveList plain;
        gen_legal(pos, &plain, 0);
        ASSERT_EQ(move_words(plain), without) << write_fen(pos).text;
    }
    // Tested after the checks, so the leaves are checked too: depth 1 covers the root and each
    // position one move later.
    if (depth == 0) return;
    for (Move m : move_words(list)) {
        UndoRecord undo;
        make_move(pos, &undo, m);
        expect_generation_order(pos, depth - 1);
        unmake_move(pos, &undo);
    }
}

TEST(LegalList, CapturesThenQuietsInGenerationOrder) {
    // In the fourth and fifth positions the en passant capture takes both pawns off the fifth rank
    // at once and opens it to the king. Neither pawn is pinned alone, so a plain pin test would
    // miss it.
    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "8/8/8/KPp4r/8/8/8/7k w - c6 0 1",
        "4k3/8/8/q2pP2K/8/8/8/4R3 w - d6 0 1",
        "r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1",
        "8/8/1P2K3/8/2n5/1q6/8/5k2 b - - 0 1",
    };
    for (const char* fen : fens) {
        Position pos;
        load(&pos, fen);
        expect_generation_order(&pos, FULL_DEPTH ? 2 : 1);
        if (HasFailure()) return;
    }
}

TEST(FindMove, TextsAndPromotionLetters) {
    Position pos;
    load(&pos, "k7/4P3/8/8/8/8/8/4K2R w K - 0 1");
    MoveList list;
    gen_legal(&pos, &list, 1);
    // A missing or unknown promotion letter means queen, and the letter may be of either case, but
    // squares must be lower case. Fewer than four characters, squares off the board and moves not
    // in the list give 0.
    struct Case {
        const char* text;
        Move expected;
    } cases[] = {
        {"e7e8", make_move_word(E7, E8, PAWN, 0, QUEEN, MOVE_PROMOTION)},
        {"e7e8q", make_move_word(E7, E8, PAWN, 0, QUEEN, MOVE_PROMOTION)},
        {"e7e8Q", make_move_word(E7, E8, PAWN, 0, QUEEN, MOVE_PROMOTION)},
        {"e7e8x", make_move_word(E7, E8, PAWN, 0, QUEEN, MOVE_PROMOTION)},
        {"e7e8N", make_move_word(E7, E8, PAWN, 0, KNIGHT, MOVE_PROMOTION)},
        {"e7e8n", make_move_word(E7, E8, PAWN, 0, KNIGHT, MOVE_PROMOTION)},
        {"e7e8r", make_move_word(E7, E8, PAWN, 0, ROOK, MOVE_PROMOTION)},
        {"e7e8B", make_move_word(E7, E8, PAWN, 0, BISHOP, MOVE_PROMOTION)},
        {"e1g1", MOVE_WK_CASTLE},
        {"e1g1q", MOVE_WK_CASTLE},  // a letter after a plain move is ignored
        {"h1h5", make_move_word(H1, H5, ROOK)},
        {"e1e2", make_move_word(E1, E2, KING)},
        {"e1e3", 0},
        {"", 0},
        {"e", 0},
        {"e7", 0},
        {"e7e", 0},
        {"e7e9", 0},
        {"i7e8", 0},
        {"e0e8", 0},
        {"E7E8", 0},
        {"0000", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(find_move(&list, c.text), c.expected) << c.text;
    EXPECT_EQ(find_move(&list, nullptr), 0u);
    // Short texts in buffers of their exact size: nothing past the terminator is read.
    for (const char* text : {"", "e", "e7", "e7e", "e7e8"}) {
        const size_t n = std::strlen(text) + 1;
        // Each text fills its heap block exactly, so a memory checker reports a read even one byte
        // past the terminator.
        std::unique_ptr<char[]> exact(new char[n]);
        std::memcpy(exact.get(), text, n);
        // n counts the terminator, so only "e7e8" has n == 5 and finds the queen promotion.
        EXPECT_EQ(find_move(&list, exact.get()), n == 5 ? cases[0].expected : 0u) << text;
    }
}

TEST(ParseMoveList, ListsStopAtTheFirstWordThatIsNoMove) {
    Position pos;
    load(&pos, START_FEN);
    MoveList list;
    gen_legal(&pos, &list, 1);
    // Words in the list carry the double-push flag, so the expected words need it to compare
    // equal.
    const Move e2e4 = make_move_word(E2, E4, PAWN, 0, 0, MOVE_DOUBLE_PUSH);
    const Move d2d4 = make_move_word(D2, D4, PAWN, 0, 0, MOVE_DOUBLE_PUSH);
    // A well-formed move that is not legal is skipped and reading goes on, as "e2e5 e2e4" shows. A
    // word that has not the shape of a move, such as "wtime", "e2e" or "x2e4", ends the list, and
    // moves after it are not read.
    struct Case {
        const char* text;
        std::vector<Move> expected;
    } cases[] = {
        {"e2e4 d2d4 wtime 1000", {e2e4, d2d4}},
        {"   e2e4\t d2d4  ", {e2e4, d2d4}},
        {"e2e5 e2e4", {e2e4}},
        {"e2e4 e2e", {e2e4}},
        {"e2e4 x2e4 d2d4", {e2e4}},
        {"e2e4e2e4e2e4", {e2e4}},  // cut after nine characters; the rest is too short
        {"", {}},
        {"   ", {}},
        {"depth 5", {}},
    };
    for (const Case& c : cases) {
        Move out[16];
        // Filled with a nonzero pattern, so the closing 0 checked below can only have been written
        // by parse_move_list.
        std::fill(std::begin(out), std::end(out), Move(0xdeadbeef));
        parse_move_list(&list, c.text, out, 16);
        std::vector<Move> got;
        for (int i = 0; i < 16 && out[i]; i++) got.push_back(out[i]);
        EXPECT_EQ(got, c.expected) << c.text;
        EXPECT_EQ(out[c.expected.size()], 0u) << c.text;
    }

    load(&pos, "k7/3PP3/8/8/8/8/8/4K3 w - - 0 1");
    gen_legal(&pos, &list, 1);
    Move out[4];
    parse_move_list(&list, "e7e8n d7d8", out, 4);
    EXPECT_EQ(out[0], make_move_word(E7, E8, PAWN, 0, KNIGHT, MOVE_PROMOTION));
    EXPECT_EQ(out[1], make_move_word(D7, D8, PAWN, 0, QUEEN, MOVE_PROMOTION));
    EXPECT_EQ(out[2], 0u);
}

TEST(ParseMoveList, NeverWritesPastItsCapacity) {
    Position pos;
    load(&pos, START_FEN);
    MoveList list;
    gen_legal(&pos, &list, 1);
    std::string text;
    for (int i = 0; i < 400; i++) text += "e2e4 g1f3 ";
    // The array sits between guard words that must survive.
    std::vector<Move> buffer(258, Move(0xdeadbeef));
    // Entries 1 to 256 belong to the call. Of the 800 moves in the text 255 are kept, and the last
    // entry, buffer[256], is needed for the closing 0.
    parse_move_list(&list, text.c_str(), buffer.data() + 1, 256);
    EXPECT_EQ(buffer[0], Move(0xdeadbeef));
    EXPECT_EQ(buffer[257], Move(0xdeadbeef));
    EXPECT_EQ(buffer[1 + 255], 0u);
    EXPECT_EQ(buffer[1], make_move_word(E2, E4, PAWN, 0, 0, MOVE_DOUBLE_PUSH));
    EXPECT_EQ(buffer[2], make_move_word(G1, F3, KNIGHT));
    for (int i = 1; i <= 255; i++) EXPECT_NE(buffer[i], 0u) << i;

    Move one = Move(0xdeadbeef);
    // With room for one entry there is space only for the closing 0, so even a legal move is
    // dropped.
    parse_move_list(&list, "e2e4", &one, 1);
    EXPECT_EQ(one, 0u);
}

TEST(MoveText, LongAlgebraic) {
    struct Case {
        Move move;
        const char* text;
    } cases[] = {
        {0, "0000"},
        {make_move_word(B7, A8, PAWN, ROOK, KNIGHT, MOVE_PROMOTION), "b7a8n"},
        {make_move_word(E7, E8, PAWN, 0, QUEEN, MOVE_PROMOTION), "e7e8q"},
        {make_move_word(E2, E1, PAWN, 0, ROOK, MOVE_PROMOTION), "e2e1r"},
        {make_move_word(H2, G1, PAWN, KNIGHT, BISHOP, MOVE_PROMOTION), "h2g1b"},
        {MOVE_WK_CASTLE, "e1g1"},
        {MOVE_BQ_CASTLE, "e8c8"},
        {make_move_word(A1, H8, BISHOP), "a1h8"},
        {make_move_word(E5, D6, PAWN, PAWN, 0, MOVE_EN_PASSANT), "e5d6"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(move_text(c.move).text, c.text);
        char text[MOVE_TEXT_SIZE];
        // Both sides are char pointers, so this compares addresses: move_to_text must return the
        // buffer it was given. The content is compared on the next line.
        EXPECT_EQ(move_to_text(c.move, text), text) << c.text;
        EXPECT_STREQ(text, c.text);
    }
}

// Each text is held by its caller: two texts in one expression stay apart.
TEST(MoveText, TextsOfOneExpressionStayApart) {
    char both[2 * MOVE_TEXT_SIZE + 1];
    // The temporaries returned by move_text live until the end of the full expression, so both
    // text pointers are still valid while snprintf reads them.
    std::snprintf(both, sizeof both, "%s %s", move_text(make_move_word(E2, E4, PAWN, 0, 0, MOVE_DOUBLE_PUSH)).text,
                  move_text(make_move_word(E7, E8, PAWN, 0, QUEEN, MOVE_PROMOTION)).text);
    EXPECT_STREQ(both, "e2e4 e7e8q");
}

}  // namespace
