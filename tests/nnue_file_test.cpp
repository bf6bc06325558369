// The learned evaluation's net file and its plain reference evaluation.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "board/fen.h"
#include "nnue/net_file.h"
#include "nnue/reference.h"
#include "uci/uci.h"

namespace {

// A net of random weights within the trainer's limits, the same for a seed.
std::unique_ptr<NetParameters> random_net(uint32_t seed) {
    auto net = std::make_unique<NetParameters>();
    std::mt19937 random(seed);
    const int feature_limit = int(NNUE_WEIGHT_LIMIT * NNUE_QA);
    const int output_limit = int(NNUE_WEIGHT_LIMIT * NNUE_QB);
    std::uniform_int_distribution<int> feature(-feature_limit / 8, feature_limit / 8);
    std::uniform_int_distribution<int> output(-output_limit, output_limit);
    for (auto& column : net->feature_weights)
        for (int16_t& w : column) w = int16_t(feature(random));
    for (int16_t& b : net->feature_bias) b = int16_t(feature(random));
    for (auto& bucket : net->output_weights)
        for (int16_t& w : bucket) w = int16_t(output(random));
    for (int32_t& b : net->output_bias) b = output(random) * NNUE_QA;
    return net;
}

// The file of net with its first output weight set to weight.
std::string with_output_weight(NetParameters net, int weight) {
    net.output_weights[0][0] = int16_t(weight);
    return nnue_write(net);
}

const uint8_t* bytes_of(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

TEST(NnueFile, WrittenNetsReadBackExactly) {
    const auto net = random_net(1);
    const std::string bytes = nnue_write(*net);
    ASSERT_EQ(bytes.size(), NNUE_FILE_BYTES);
    auto back = std::make_unique<NetParameters>();
    std::string error;
    ASSERT_TRUE(nnue_read(bytes_of(bytes), bytes.size(), back.get(), &error)) << error;
    EXPECT_EQ(nnue_write(*back), bytes);
    EXPECT_EQ(nnue_net_id(*back), nnue_net_id(*net));
    EXPECT_NE(nnue_net_id(*random_net(2)), nnue_net_id(*net));
}

TEST(NnueFile, DamagedFilesAreRefusedWithTheirReasonAndTheNetKept) {
    const std::string good = nnue_write(*random_net(1));
    const std::string other_shape = [&] {
        std::string s = good;
        s[12] = char(128);  // hidden units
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
        {with_output_weight(*random_net(1), NNUE_OUTPUT_WEIGHT_MAX + 1), "weights out of range"},
        {with_output_weight(*random_net(1), -NNUE_OUTPUT_WEIGHT_MAX - 1), "weights out of range"},
    };
    const auto kept = random_net(7);
    for (const auto& c : cases) {
        auto net = random_net(7);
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

TEST(NnueReference, ScoresAPositionAndItsMirrorAlike) {
    build_static_tables();
    const auto net = random_net(3);
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b - - 0 1",
        "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1BBPPP/R2QK2R w - - 0 8",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "4k3/8/8/8/8/8/8/4K2Q b - - 0 1",
    };
    for (const char* fen : fens) {
        Position pos, mirror;
        ASSERT_TRUE(read_fen(&pos, fen)) << fen;
        const std::string flipped = mirrored_fen(fen);
        ASSERT_TRUE(read_fen(&mirror, flipped.c_str())) << flipped;
        EXPECT_EQ(nnue_reference_evaluate(*net, &pos), nnue_reference_evaluate(*net, &mirror)) << fen;
    }
}

// A net whose only non-zero parameters are one feature weight and one output weight: the score
// is worked out by hand.
TEST(NnueReference, WorkedScoreOfASingleFeature) {
    build_static_tables();
    auto net = std::make_unique<NetParameters>();
    *net = NetParameters{};
    // White's view, White's own queen on d1 (square 3): hidden unit 5 gets 200.
    net->feature_weights[nnue_feature(nnue_view(WHITE, E1), WHITE, WHITE, QUEEN, D1)][5] = 200;
    const int bucket = nnue_output_bucket(3);
    net->output_weights[bucket][5] = 32;                // side to move's half
    net->output_weights[bucket][NNUE_HIDDEN + 5] = -16;  // the other side's half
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
