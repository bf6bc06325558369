// The learned evaluation's net file and its plain reference evaluation.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "board/fen.h"
#include "net_shape_support.h"
#include "nnue/net_file.h"
#include "nnue/reference.h"
#include "uci/uci.h"

namespace {

// A net of random weights within the trainer's limits, the same for a seed.
std::unique_ptr<NetParameters> file_net(uint32_t seed, NetShape shape = NNUE_DEFAULT_SHAPE) {
    RandomNetRanges ranges;
    ranges.feature = int(NNUE_WEIGHT_LIMIT * NNUE_QA) / 8;
    ranges.bias_offset = 0;
    ranges.output = int(NNUE_WEIGHT_LIMIT * NNUE_QB);
    ranges.output_bias_scale = NNUE_QA;
    return random_net(shape, seed, ranges);
}

// The file of net with its first output weight set to weight.
std::string with_output_weight(NetParameters net, int weight) {
    net.output_weights[0] = int16_t(weight);
    return nnue_write(net);
}

// The file of a net of the shape with one header field (counted in 32-bit fields after the magic)
// set to value.
std::string with_header_field(NetShape shape, int field, uint32_t value) {
    std::string bytes = nnue_write(*file_net(1, shape));
    for (int i = 0; i < 4; i++) bytes[NNUE_MAGIC_BYTES + 4 * size_t(field) + size_t(i)] = char((value >> (8 * i)) & 0xff);
    return bytes;
}

const uint8_t* bytes_of(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

TEST(NnueFile, WrittenNetsOfEveryShapeReadBackExactly) {
    for (const NetShape shape : every_net_shape()) {
        SCOPED_TRACE(nnue_shape_name(shape));
        const auto net = file_net(1, shape);
        const std::string bytes = nnue_write(*net);
        ASSERT_EQ(bytes.size(), nnue_file_bytes(shape));
        NetShape read_shape{};
        std::string error;
        ASSERT_TRUE(nnue_read_shape(bytes_of(bytes), bytes.size(), &read_shape, &error)) << error;
        EXPECT_TRUE(read_shape == shape);
        auto back = std::make_unique<NetParameters>();
        ASSERT_TRUE(nnue_read(bytes_of(bytes), bytes.size(), back.get(), &error)) << error;
        EXPECT_TRUE(back->shape == shape);
        EXPECT_EQ(nnue_write(*back), bytes);
        EXPECT_EQ(nnue_net_id(*back), nnue_net_id(*net));
        EXPECT_NE(nnue_net_id(*file_net(2, shape)), nnue_net_id(*net));
        // The plain set keeps the first layout, which nets of the default shape were always written in.
        const bool plain = shape.features == NnueFeatureSet::PLAIN;
        EXPECT_EQ(bytes.substr(0, NNUE_MAGIC_BYTES), plain ? NNUE_FILE_MAGIC_PLAIN : NNUE_FILE_MAGIC);
    }
    EXPECT_EQ(NNUE_FILE_BYTES, nnue_file_bytes(NNUE_DEFAULT_SHAPE));
}

// A net of a shape the engine does not run is refused with what its header says, and the net
// read before stays.
TEST(NnueFile, NetsOfOtherShapesAreRefusedWithTheirShape) {
    const NetShape king4 = {384, NnueFeatureSet::MIRRORED_KING4};
    // Header fields after the magic: 0 inputs, 1 hidden, 2 buckets, 3 activation, then in the
    // second layout 4 the feature set.
    const struct {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {with_header_field(NNUE_DEFAULT_SHAPE, 1, 128), "128 hidden units; this engine runs 256, 384, 512, 768"},
        {with_header_field(king4, 1, 1024), "1024 hidden units"},
        {with_header_field(king4, 1, 0xffffffffu), "4294967295 hidden units"},
        {with_header_field(king4, 4, 9), "feature set 9; this engine runs plain, mirrored, mirrored-king4, mirrored-king8"},
        {with_header_field(king4, 0, 768), "768 inputs and 8 output buckets; feature set mirrored-king4 has 3072 inputs"},
        {with_header_field(NNUE_DEFAULT_SHAPE, 2, 16), "16 output buckets"},
        {with_header_field(NNUE_DEFAULT_SHAPE, 3, 2), "another activation"},
    };
    for (const auto& c : cases) {
        auto net = file_net(7, king4);
        const std::string kept = nnue_write(*net);
        std::string error;
        EXPECT_FALSE(nnue_read(bytes_of(c.bytes), c.bytes.size(), net.get(), &error)) << c.reason;
        EXPECT_NE(error.find("wrong header"), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(nnue_write(*net), kept) << "a refused file changed the net: " << c.reason;
    }
}

TEST(NnueFile, DamagedFilesAreRefusedWithTheirReasonAndTheNetKept) {
    const std::string good = nnue_write(*file_net(1));
    const std::string other_shape = [&] {
        std::string s = good;
        s[12] = char(0x40);  // hidden units: 320, a size the engine has no kernels for
        return s;
    }();
    const struct {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"", "wrong size"},
        {good.substr(0, good.size() - 1), "wrong size"},
        {good + "x", "wrong size"},
        {"XXNNET01" + good.substr(8), "wrong header"},
        {other_shape, "wrong header"},
        {good.substr(0, 1000) + char(good[1000] ^ 1) + good.substr(1001), "wrong checksum"},
        {std::string(good.size(), '\x5a'), "wrong header"},
        {with_output_weight(*file_net(1), NNUE_OUTPUT_WEIGHT_MAX + 1), "weights out of range"},
        {with_output_weight(*file_net(1), -NNUE_OUTPUT_WEIGHT_MAX - 1), "weights out of range"},
        {nnue_write(*file_net(1, {512, NnueFeatureSet::MIRRORED})).substr(0, 5000), "wrong size"},
        {"CVNNET02" + good.substr(8), "wrong header"},
    };
    const auto kept = file_net(7);
    for (const auto& c : cases) {
        auto net = file_net(7);
        std::string error;
        EXPECT_FALSE(nnue_read(bytes_of(c.bytes), c.bytes.size(), net.get(), &error)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(nnue_write(*net), nnue_write(*kept)) << "a refused file changed the net: " << c.reason;
    }
}

// The position seen from the other side: the board flipped vertically, the colours and the side to
// move swapped. A net scores both alike for the side to move.
std::string mirrored_fen(const std::string& fen) {
    const size_t space = fen.find(' ');
    std::string board = fen.substr(0, space), rest = fen.substr(space + 1);
    std::string ranks[8];
    int r = 0;
    for (char c : board) {
        if (c == '/') r++;
        else ranks[r] += char(std::isalpha(uint8_t(c)) ? (std::isupper(uint8_t(c)) ? std::tolower(c) : std::toupper(c)) : c);
    }
    std::string flipped;
    for (int i = 7; i >= 0; i--) flipped += ranks[i] + (i ? "/" : "");
    const char side = rest[0] == 'w' ? 'b' : 'w';
    return flipped + " " + side + " - - 0 1";
}

// The position with its files turned over (a to h), the rest of the text as it was (the
// positions below have no castling rights or en passant square).
std::string files_turned_fen(const std::string& fen) {
    const size_t space = fen.find(' ');
    std::string board = fen.substr(0, space), out;
    size_t rank_start = 0;
    while (rank_start <= board.size()) {
        size_t rank_end = board.find('/', rank_start);
        if (rank_end == std::string::npos) rank_end = board.size();
        const std::string rank = board.substr(rank_start, rank_end - rank_start);
        out += std::string(rank.rbegin(), rank.rend()) + (rank_end < board.size() ? "/" : "");
        rank_start = rank_end + 1;
    }
    return out + fen.substr(space);
}

TEST(NnueReference, ScoresAPositionAndItsMirrorAlike) {
    build_static_tables();
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b - - 0 1",
        "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1BBPPP/R2QK2R w - - 0 8",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "4k3/8/8/8/8/8/8/4K2Q b - - 0 1",
    };
    for (NnueFeatureSet set : NNUE_FEATURE_SETS) {
        const auto net = file_net(3, {256, set});
        for (const char* fen : fens) {
            Position pos, mirror;
            ASSERT_TRUE(read_fen(&pos, fen)) << fen;
            const std::string flipped = mirrored_fen(fen);
            ASSERT_TRUE(read_fen(&mirror, flipped.c_str())) << flipped;
            EXPECT_EQ(nnue_reference_evaluate(*net, &pos), nnue_reference_evaluate(*net, &mirror))
                << nnue_feature_set_info(set).name << ": " << fen;
        }
    }
}

// A set mirrored by the king's file sees a position and the same with its files turned over as
// one; the plain set tells them apart.
TEST(NnueReference, MirroredSetsScoreAPositionAndItsTurnedFilesAlike) {
    build_static_tables();
    const char* fens[] = {
        "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1BBPPP/R2Q1RK1 w - - 0 8",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "4k3/8/8/8/8/8/8/4K2Q b - - 0 1",
        "3k4/8/8/8/8/8/8/3K3Q b - - 0 1",
    };
    for (NnueFeatureSet set : NNUE_FEATURE_SETS) {
        const bool mirrored = nnue_feature_set_info(set).mirrored;
        const auto net = file_net(4, {384, set});
        int differing = 0;
        for (const char* fen : fens) {
            Position pos, turned;
            ASSERT_TRUE(read_fen(&pos, fen)) << fen;
            const std::string text = files_turned_fen(fen);
            ASSERT_TRUE(read_fen(&turned, text.c_str())) << text;
            const int score = nnue_reference_evaluate(*net, &pos), turned_score = nnue_reference_evaluate(*net, &turned);
            if (mirrored) {
                EXPECT_EQ(score, turned_score) << nnue_feature_set_info(set).name << ": " << fen;
            }
            differing += score != turned_score;
        }
        if (!mirrored) {
            EXPECT_GT(differing, 0) << "the plain set saw turned files as the same";
        }
    }
}

// A net whose only non-zero parameters are one feature weight and one output weight: the score
// is worked out by hand.
TEST(NnueReference, WorkedScoreOfASingleFeature) {
    build_static_tables();
    auto net = std::make_unique<NetParameters>();
    *net = NetParameters{};
    // White's view, White's own queen on d1 (square 3): hidden unit 5 gets 200.
    net->column(nnue_feature(nnue_view(NnueFeatureSet::PLAIN, WHITE, E1), WHITE, WHITE, QUEEN, D1))[5] = 200;
    const int bucket = nnue_output_bucket(3);
    net->bucket_weights(bucket)[5] = 32;                       // side to move's half
    net->bucket_weights(bucket)[net->shape.hidden + 5] = -16;  // the other side's half
    net->output_bias[bucket] = 10 * NNUE_QA * NNUE_QB / NNUE_SCALE;
    Position pos;
    ASSERT_TRUE(read_fen(&pos, "4k3/8/8/8/8/8/8/3QK3 w - - 0 1"));
    // The bias is 10 * 255 * 64 / 400 = 408. White to move: 200^2 * 32 / 255 = 5019 (truncated),
    // + 408 = 5427, * 400 / (255 * 64) = 133.
    EXPECT_EQ(nnue_reference_evaluate(*net, &pos), 133);
    // Black to move: the other side's half reads White's accumulator: 200^2 * -16 / 255 = -2509,
    // + 408 = -2101, * 400 / 16320 = -51 (truncated towards zero).
    ASSERT_TRUE(read_fen(&pos, "4k3/8/8/8/8/8/8/3QK3 b - - 0 1"));
    EXPECT_EQ(nnue_reference_evaluate(*net, &pos), -51);
}

}  // namespace
