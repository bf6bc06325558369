// The trainer on a small set of self-play games: the validation loss falls, a stopped or paused
// run resumed from its checkpoint ends with the very net of a run never stopped, and checkpoints
// of other runs are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "float_net_support.h"
#include "learn/trainer.h"
#include "learn/training_set.h"
#include "selfplay/selfplay.h"
#include "tool_run_support.h"
#include "uci/uci.h"

namespace {

constexpr int DATA_GAMES = 40;
constexpr int DATA_NODES = 300;

class TrainerTest : public ::testing::Test {
protected:
    // Games played once for every test of the suite.
    static void SetUpTestSuite() {
        build_static_tables();
        Engine engine(selfplay_options(1));
        TrainingFilter filter;
        filter.skip_plies = 2;
        filter.validation_fraction = 0.25;
        filter.seed = 3;
        data = new TrainingSet(filter);
        SelfPlaySettings play;
        play.seed = 21;
        play.nodes = DATA_NODES;
        for (int game = 0; game < DATA_GAMES; game++) data->add_game(play_selfplay_game(engine, play, uint64_t(game)));
    }
    static void TearDownTestSuite() {
        delete data;
        data = nullptr;
    }
    static TrainingSet* data;

    ScratchFolder folder;

    // A null name leaves the checkpoint path empty. The same name gives the same path within a
    // test, which is how a second trainer finds the file the first one wrote.
    TrainSettings settings(const char* checkpoint) const {
        TrainSettings s;
        s.epochs = 4;
        s.batch = 128;
        s.lr = 0.003;
        s.threads = 2;
        s.seed = 7;
        s.checkpoint = checkpoint ? folder.path + "/" + checkpoint : "";
        return s;
    }
    // Every trainer is handed the same two position sets, so two of them can differ only through
    // their settings or a resumed checkpoint.
    std::unique_ptr<Trainer> trainer(const TrainSettings& s) const {
        return std::make_unique<Trainer>(&data->train(), &data->validation(), s);
    }
};

TrainingSet* TrainerTest::data = nullptr;

// For the default shape and for nets whose views follow the king. A net of king buckets learns
// its training positions too, but these few games leave most of its buckets' columns untrained,
// which the validation positions' kings then stand in: its validation loss is not held to falling.
TEST_F(TrainerTest, TrainingLowersTheValidationLoss) {
    ASSERT_GT(data->train().size(), 500u);
    ASSERT_GT(data->validation().size(), 50u);
    const struct {
        NetShape shape;
        bool validation_falls;
    } cases[] = {
        {NNUE_DEFAULT_SHAPE, true},
        {{384, NnueFeatureSet::MIRRORED}, true},
        {{256, NnueFeatureSet::MIRRORED_KING4}, false},
    };
    for (const auto& c : cases) {
        const NetShape shape = c.shape;
        SCOPED_TRACE(nnue_shape_name(shape));
        TrainSettings s = settings(nullptr);
        s.shape = shape;
        auto t = trainer(s);
        ASSERT_TRUE(t->net().shape() == shape);
        ASSERT_EQ(t->net().values.size(), FloatLayout(shape).size);
        const double before = t->validation_loss();
        int epochs_seen = 0;
        EXPECT_EQ(t->run(nullptr, [&](int epoch, const EpochRecord&) { EXPECT_EQ(epoch, ++epochs_seen); }, nullptr),
                  TrainEnd::FINISHED);
        const auto& history = t->history();
        ASSERT_EQ(history.size(), 4u);
        EXPECT_EQ(epochs_seen, 4);
        if (c.validation_falls) {
            EXPECT_LT(history.front().validation_loss, before);
            EXPECT_LT(history.back().validation_loss, history.front().validation_loss);
        }
        EXPECT_LT(history.back().train_loss, history.front().train_loss);
        EXPECT_DOUBLE_EQ(history.back().validation_loss, t->validation_loss());
        for (float w : t->net().values) ASSERT_LE(std::abs(w), NNUE_WEIGHT_LIMIT);
    }
}

// A run paused after an epoch (stop_after) or stopped inside one (the stop flag) and resumed from
// its checkpoint by a new trainer ends with the same net, bit for bit, as a run never stopped.
TEST_F(TrainerTest, AResumedRunEndsWithTheNetOfAnUninterruptedRun) {
    auto whole = trainer(settings("whole.checkpoint"));
    ASSERT_EQ(whole->run(nullptr, nullptr, nullptr), TrainEnd::FINISHED);
    const uint64_t batches = whole->batches_per_epoch();
    // The second case below raises the flag at batch number batches + 2, which has to lie inside
    // the second epoch with work left after it. With 4 batches an epoch that is batch 6, the
    // second of batches 5 to 8.
    ASSERT_GT(batches, 3u);

    const struct {
        const char* name;
        int stop_after;      // epochs before a pause, 0: none
        uint64_t stop_batch;  // batches before the stop flag is raised, 0: never
        TrainEnd first_end;
        int epochs_done;  // when the first run ends
    } cases[] = {
        {"paused after an epoch", 1, 0, TrainEnd::PAUSED, 1},
        {"stopped inside the second epoch", 0, batches + 2, TrainEnd::STOPPED, 1},
    };
    for (const auto& c : cases) {
        TrainSettings s = settings("split.checkpoint");
        // Both cases use one file name, so the checkpoint left by the case before is removed
        // first.
        std::filesystem::remove(s.checkpoint);
        s.stop_after = c.stop_after;
        std::atomic<bool> stop{false};
        uint64_t batches_seen = 0;
        const auto progress = [&](const TrainProgress&) {
            // The count is 1 at the first call, so a stop_batch of 0 never matches and the flag
            // stays down.
            if (++batches_seen == c.stop_batch) stop = true;
        };
        auto first = trainer(s);
        ASSERT_EQ(first->run(progress, nullptr, &stop), c.first_end) << c.name;
        EXPECT_EQ(first->epochs_done(), c.epochs_done) << c.name;

        // The pause is lifted so that the second trainer runs to the end. The checkpoint must
        // still be accepted: stop_after is not among the settings that make a run a different one,
        // unlike the learning rate and the seed tested further down.
        s.stop_after = 0;
        auto second = trainer(s);
        std::string error;
        ASSERT_TRUE(second->resume(&error)) << c.name << ": " << error;
        EXPECT_EQ(second->epochs_done(), c.epochs_done) << c.name;
        ASSERT_EQ(second->run(nullptr, nullptr, nullptr), TrainEnd::FINISHED) << c.name;
        // Exact float equality, with no tolerance. The comparison is made inside EXPECT_TRUE so
        // that a failure does not print the weights.
        EXPECT_TRUE(second->net().values == whole->net().values) << c.name << ": the nets differ";
        ASSERT_EQ(second->history().size(), whole->history().size()) << c.name;
        for (size_t e = 0; e < whole->history().size(); e++) {
            // The second trainer never ran the first epoch itself, so its record of that epoch has
            // to come out of the checkpoint.
            EXPECT_EQ(second->history()[e].train_loss, whole->history()[e].train_loss) << c.name << " epoch " << e + 1;
            EXPECT_EQ(second->history()[e].validation_loss, whole->history()[e].validation_loss) << c.name;
        }
    }
}

TEST_F(TrainerTest, CheckpointsOfOtherRunsAreRefused) {
    const TrainSettings s = settings("run.checkpoint");
    TrainSettings paused = s;
    paused.stop_after = 1;
    ASSERT_EQ(trainer(paused)->run(nullptr, nullptr, nullptr), TrainEnd::PAUSED);

    TrainSettings other_lr = s, other_seed = s, other_hidden = s, other_features = s, missing = s, damaged = s;
    other_lr.lr = 0.002;
    other_seed.seed = 8;
    other_hidden.shape.hidden = 384;
    other_features.shape.features = NnueFeatureSet::MIRRORED;
    missing.checkpoint = folder.path + "/none.checkpoint";
    damaged.checkpoint = folder.path + "/cut.checkpoint";
    std::filesystem::copy_file(s.checkpoint, damaged.checkpoint);
    std::filesystem::resize_file(damaged.checkpoint, std::filesystem::file_size(s.checkpoint) - 4);
    const struct {
        const char* name;
        const TrainSettings& settings;
        const char* reason;
    } cases[] = {
        {"another learning rate", other_lr, "other settings"},
        {"another seed", other_seed, "other settings"},
        {"another hidden size", other_hidden, "other settings"},
        {"another feature set", other_features, "other settings"},
        {"no checkpoint", missing, "no checkpoint"},
        {"a cut checkpoint", damaged, "damaged"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(trainer(c.settings)->resume(&error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
    std::string error;
    EXPECT_TRUE(trainer(s)->resume(&error)) << error;
}

// The threads share a batch's positions and add up their gradients: any number of them gives the
// gradient of one, but for the order of the float additions.
TEST(TrainerThreads, ABatchGradientIsTheSameOnAnyNumberOfThreads) {
    const std::vector<TrainingPosition> positions = random_game_positions(31, 10, 100);
    const FloatNet net = spread_net(12);
    const LossSettings loss;
    std::vector<FloatArray> one(1, FloatArray(net.layout.size));
    const double one_loss = batch_gradient(net, positions.data(), positions.size(), loss, &one);
    float largest = 0.0f;
    for (float g : one[0]) largest = std::max(largest, std::abs(g));
    ASSERT_GT(largest, 0.0f);
    for (size_t threads : {2u, 3u, 5u}) {
        std::vector<FloatArray> many(threads, FloatArray(net.layout.size));
        const double many_loss = batch_gradient(net, positions.data(), positions.size(), loss, &many);
        EXPECT_NEAR(many_loss, one_loss, 1e-9 * one_loss) << threads << " threads";
        size_t differing = 0;
        for (size_t i = 0; i < net.layout.size; i++)
            if (std::abs(many[0][i] - one[0][i]) > 1e-5f * largest) differing++;
        EXPECT_EQ(differing, 0u) << threads << " threads";
    }
}

TEST(TrainerSchedule, LearningRateFallsByAHalfCosine) {
    // Steps are numbered from 0, so the last of 101 is step 100 and the cosine's angle is pi *
    // step / 100. Step 50 has cosine 0 and lands midway between the full and the final rate; step
    // 25 has the cosine of 45 degrees, the square root of 0.5, which gives the factor 0.5 + 0.5 *
    // 0.7071 = 0.8536 on the part above the final rate.
    const struct {
        uint64_t step, steps;
        double lr;
    } cases[] = {
        {0, 101, 1.0},
        {50, 101, (1.0 + TRAIN_LR_FINAL_FRACTION) / 2},
        {100, 101, TRAIN_LR_FINAL_FRACTION},
        {25, 101, TRAIN_LR_FINAL_FRACTION + (1.0 - TRAIN_LR_FINAL_FRACTION) * (0.5 + 0.5 * std::sqrt(0.5))},
        {0, 1, 1.0},  // a run of one step keeps the full rate
    };
    for (const auto& c : cases) EXPECT_NEAR(scheduled_lr(1.0, c.step, c.steps), c.lr, 1e-12) << c.step << "/" << c.steps;
}

}  // namespace
