// corvinet-tools train run as a built program: a short run on generated games exports a net the
// engine's loader accepts, a paused run resumes to the same net, and bad arguments are named.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "nnue/net_file.h"
#include "tool_run_support.h"

namespace {

// Trains small nets with the built tool and reads the results back with the engine's own loader,
// so the writer and the reader of the file format are checked against each other. Each fixture
// test first has datagen write games.bin into the scratch folder, because the train helper takes
// its data from that name. Files are compared as raw bytes, which makes any difference between an
// unbroken and a resumed run visible. The argument tests need no games and look only at the exit
// code and the messages.
std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TrainTool : public ::testing::Test {
protected:
    ScratchFolder folder;
    std::string path(const char* name) const { return folder.path + "/" + name; }
    // Needs games.bin to be in the folder already. The epochs, batch size, validation share and
    // threads are fixed here so that runs differ only in the output name and in rest; two runs can
    // give equal nets only while these agree. Two epochs are the fewest that leave something to
    // resume after "--stop-after 1".
    ToolRun train(const std::string& out, const std::string& rest) {
        return run_tools("train --data '" + path("games.bin") + "' --out '" + out +
                         "' --epochs 2 --batch 256 --validation 0.3 --skip-plies 2 --threads 2 " + rest);
    }
};

TEST_F(TrainTool, ARunExportsANetTheEngineLoadsAndAPausedRunResumesToTheSameNet) {
    // The fixed seed and node count give both training runs below the same games file to read.
    const ToolRun games = run_tools("datagen --out '" + path("games.bin") + "' --games 8 --nodes 300 --seed 5");
    ASSERT_EQ(games.exit_code, 0) << games.errors;

    const std::string whole = path("whole.nnue");
    ToolRun run = train(whole, "");
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    // Progress is looked for on standard error and the summary further down on standard output, so
    // a tool that mixes up the two streams fails.
    for (const char* progress : {"validation loss before training", "epoch 1/2 done: train loss", "epoch 2/2 done"})
        EXPECT_NE(run.errors.find(progress), std::string::npos) << progress << "\n" << run.errors;
    for (const char* summary : {"kept:", "left out:", "in check", "captures or promotions", "positions/s",
                                "memory: peak resident ", " MiB, the positions ", "export check", ": agree"})
        EXPECT_NE(run.output.find(summary), std::string::npos) << summary << "\n" << run.output;
    // Kept in memory as the reference for the resumed run at the end, and taken before the next
    // call names the same output again.
    const std::string bytes = file_bytes(whole);
    auto net = std::make_unique<NetParameters>();
    std::string error;
    EXPECT_TRUE(nnue_read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), net.get(), &error)) << error;

    // A second run on the same output refuses to overwrite its checkpoint.
    run = train(whole, "");
    EXPECT_NE(run.exit_code, 0);
    EXPECT_NE(run.errors.find("--resume continues that run"), std::string::npos) << run.errors;

    const std::string split = path("split.nnue");
    run = train(split, "--stop-after 1");
    // A pause that was asked for counts as success, unlike the refusal above.
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_NE(run.errors.find("paused after epoch 1 of 2"), std::string::npos) << run.errors;
    // The same output name leads the tool to the paused run, and the total stays at 2 epochs, so
    // only the second one is left to train.
    run = train(split, "--resume");
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_NE(run.errors.find("resuming after epoch 1 of 2"), std::string::npos) << run.errors;
    // Equality is byte for byte although two threads do the work, so the result must not depend on
    // how they are scheduled, and the saved state must restore everything that influences the
    // second epoch.
    EXPECT_EQ(file_bytes(split), bytes);
}

// A net of another shape is trained as asked, and its file records that shape.
TEST_F(TrainTool, TrainsANetOfTheShapeAsked) {
    const ToolRun games = run_tools("datagen --out '" + path("games.bin") + "' --games 6 --nodes 300 --seed 6");
    ASSERT_EQ(games.exit_code, 0) << games.errors;
    const std::string out = path("king4.nnue");
    const ToolRun run = train(out, "--hidden 384 --features mirrored-king4");
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_NE(run.output.find("hidden 384, features mirrored-king4"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(": agree"), std::string::npos) << run.output;
    const std::string bytes = file_bytes(out);
    auto net = std::make_unique<NetParameters>();
    std::string error;
    // The shape is read from net below, so a failed load has to end the test here.
    ASSERT_TRUE(nnue_read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), net.get(), &error)) << error;
    // The extra parentheses are needed: the comma inside the braces would otherwise split the
    // macro's argument in two.
    EXPECT_TRUE((net->shape == NetShape{384, NnueFeatureSet::MIRRORED_KING4}));
}

// Nothing creates x.bin in the fresh directory, so the complaint about an argument has to appear
// even though the data file is absent. Only the case that names /no/such/file.bin expects the
// failure to open.
TEST(TrainToolArguments, BadArgumentsAreNamed) {
    const struct {
        const char* arguments;
        const char* message;
    } cases[] = {
        {"train --out x.nnue", "--data FILE is needed"},
        {"train --data x.bin", "--out NET is needed"},
        {"train --data x.bin --out x.nnue --epochs 0", "--epochs must be a whole number"},
        {"train --data x.bin --out x.nnue --lambda 1.5", "--lambda must be a number 0..1"},
        {"train --data x.bin --out x.nnue --lr fast", "--lr must be a number"},
        {"train --data x.bin --out x.nnue --threads 0", "--threads must be a whole number"},
        {"train --data x.bin --out x.nnue --power 0.5", "--power must be a number"},
        {"train --data x.bin --out x.nnue --validation", "--validation needs a value"},
        {"train --data x.bin --out x.nnue --frobnicate", "unknown argument '--frobnicate'"},
        {"train --data /no/such/file.bin --out x.nnue", "cannot open /no/such/file.bin"},
        {"train --data x.bin --out x.nnue --hidden 300", "--hidden must be one of 256, 384, 512, 768, not 300"},
        {"train --data x.bin --out x.nnue --hidden wide", "--hidden must be a whole number"},
        {"train --data x.bin --out x.nnue --features king9",
         "--features must be one of plain, mirrored, mirrored-king4, mirrored-king8, not 'king9'"},
    };
    for (const auto& c : cases) {
        const ToolRun run = run_tools(c.arguments);
        EXPECT_NE(run.exit_code, 0) << c.arguments;
        // The message may stand anywhere on standard error, so text around it can change without
        // breaking the test.
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.arguments << ": " << run.errors;
    }
    const ToolRun help = run_tools("train --help");
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.output.find("--data FILE"), std::string::npos) << help.output;
}

}  // namespace
