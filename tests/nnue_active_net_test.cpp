// The net in use: the built-in one, and net files read from disk through the EvalFile path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "nnue/active_net.h"
#include "nnue/embedded_net.h"
#include "net_shape_support.h"
#include "nnue/net_file.h"
#include "tool_run_support.h"

namespace {

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string built_in_bytes() {
    return std::string(reinterpret_cast<const char*>(NNUE_EMBEDDED_NET), NNUE_EMBEDDED_NET_SIZE);
}

// Every test leaves the built-in net in use, as the engine starts.
class ActiveNet : public ::testing::Test {
protected:
    void TearDown() override { nnue_use_built_in_net(); }
    ScratchFolder folder;
};

TEST_F(ActiveNet, TheBuiltInNetLoadsAndIsNamedByItsId) {
    const std::string id = nnue_net_id(nnue_active_net());
    EXPECT_EQ(nnue_write(nnue_active_net()), built_in_bytes());
    EXPECT_EQ(nnue_active_net_name(), "built-in net " + id);
}

TEST_F(ActiveNet, AFileOfAnotherNetReplacesItAndTheBuiltInOneComesBack) {
    NetParameters other = nnue_active_net();
    other.output_bias[0] += 1000;
    const std::string path = folder.path + "/other.nnue";
    write_file(path, nnue_write(other));
    std::string error;
    ASSERT_TRUE(nnue_load_net_file(path, &error)) << error;
    EXPECT_EQ(nnue_write(nnue_active_net()), nnue_write(other));
    EXPECT_EQ(nnue_active_net_name(), path + " (net " + nnue_net_id(other) + ")");
    nnue_use_built_in_net();
    EXPECT_EQ(nnue_write(nnue_active_net()), built_in_bytes());
}

// A net of any shape the engine runs is read, named with its shape, and evaluated as the plain
// reference evaluates it.
TEST_F(ActiveNet, ANetOfAnotherShapeIsReadAndNamedWithItsShape) {
    const NetShape shape = {512, NnueFeatureSet::MIRRORED_KING8};
    const std::string path = folder.path + "/king8.nnue";
    const auto net = random_net(shape, 21);
    write_file(path, nnue_write(*net));
    std::string error;
    ASSERT_TRUE(nnue_load_net_file(path, &error)) << error;
    EXPECT_TRUE(nnue_active_net().shape == shape);
    EXPECT_EQ(nnue_write(nnue_active_net()), nnue_write(*net));
    EXPECT_EQ(nnue_active_net_name(), path + " (net " + nnue_net_id(*net) + ", 512 hidden, mirrored-king8)");
}

TEST_F(ActiveNet, BadFilesAreRefusedWithTheReasonAndTheNetInUseStays) {
    const std::string good = built_in_bytes();
    std::mt19937 random(5);
    std::string noise(good.size(), '\0');
    for (char& c : noise) c = char(random());
    std::string damaged = good;
    damaged[good.size() / 2] ^= 0x10;
    std::string other_shape = good;
    other_shape[NNUE_MAGIC_BYTES + 4] = char(320 & 0xff);  // the hidden units, low byte then high
    other_shape[NNUE_MAGIC_BYTES + 5] = char(320 >> 8);
    const struct {
        const char* name;
        std::string bytes;  // written to the file; none for the missing file and the folder
        const char* reason;
    } cases[] = {
        {"missing", "", "no such file"},
        {"folder", "", "not a regular file"},
        {"empty", "", "wrong size"},
        {"truncated", good.substr(0, good.size() / 3), "wrong size"},
        {"wrong-header", "CVNGAME1" + good.substr(8), "wrong header"},
        {"damaged", damaged, "wrong checksum"},
        {"random", noise, "wrong header"},
        {"another-shape", other_shape, "wrong header: a net of another shape (320 hidden units"},
        {"too-large", std::string(NNUE_MAX_FILE_BYTES + 1, 'x'), "more than a net of any shape"},
    };
    // A net other than the built-in one is in use, so that "stays" is not "went back".
    NetParameters in_use = nnue_active_net();
    in_use.output_bias[1] -= 77;
    const std::string in_use_path = folder.path + "/in-use.nnue";
    write_file(in_use_path, nnue_write(in_use));
    std::string error;
    ASSERT_TRUE(nnue_load_net_file(in_use_path, &error)) << error;
    const std::string name = nnue_active_net_name();
    for (const auto& c : cases) {
        const std::string path = folder.path + "/" + c.name;
        if (std::string(c.name) == "folder")
            std::filesystem::create_directory(path);
        else if (std::string(c.name) != "missing")
            write_file(path, c.bytes);
        error.clear();
        EXPECT_FALSE(nnue_load_net_file(path, &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(nnue_write(nnue_active_net()), nnue_write(in_use)) << c.name;
        EXPECT_EQ(nnue_active_net_name(), name) << c.name;
    }
}

}  // namespace
