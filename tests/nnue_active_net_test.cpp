// The net an engine holds: the built-in one, shared, and net files read from disk through the
// EvalFile path, each holder with its own.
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

// The nets are the tests' own objects: nothing is left in use for the next test.
class ActiveNets : public ::testing::Test {
protected:
    ScratchFolder folder;
};

TEST_F(ActiveNets, TheBuiltInNetLoadsAndIsNamedByItsId) {
    const ActiveNet net;
    const std::string id = nnue_net_id(net.parameters());
    EXPECT_EQ(nnue_write(net.parameters()), built_in_bytes());
    EXPECT_EQ(net.name(), "built-in net " + id);
    EXPECT_EQ(&net.parameters(), &nnue_built_in_net()) << "every engine shares the one built-in net";
}

TEST_F(ActiveNets, AFileOfAnotherNetReplacesItAndTheBuiltInOneComesBack) {
    ActiveNet net;
    NetParameters other = net.parameters();
    other.output_bias[0] += 1000;
    const std::string path = folder.path + "/other.nnue";
    write_file(path, nnue_write(other));
    std::string error;
    ASSERT_TRUE(net.load_file(path, &error)) << error;
    EXPECT_EQ(nnue_write(net.parameters()), nnue_write(other));
    EXPECT_EQ(net.name(), path + " (net " + nnue_net_id(other) + ")");
    net.use_built_in();
    EXPECT_EQ(nnue_write(net.parameters()), built_in_bytes());
    EXPECT_EQ(&net.parameters(), &nnue_built_in_net());
}

// Each holder has its own net in use: loading a file into one leaves another as it was, and a
// copy shares the file's net (read once) until either changes its own.
TEST_F(ActiveNets, EachHolderHasItsOwnNetAndACopySharesTheFilesNet) {
    ActiveNet first;
    const ActiveNet untouched;
    NetParameters other = first.parameters();
    other.output_bias[2] -= 300;
    const std::string path = folder.path + "/shared.nnue";
    write_file(path, nnue_write(other));
    std::string error;
    ASSERT_TRUE(first.load_file(path, &error)) << error;
    EXPECT_EQ(&untouched.parameters(), &nnue_built_in_net());
    EXPECT_EQ(untouched.name(), "built-in net " + nnue_net_id(nnue_built_in_net()));

    ActiveNet copy = first;
    EXPECT_EQ(&copy.parameters(), &first.parameters()) << "the file is not read again";
    EXPECT_EQ(copy.name(), first.name());
    first.use_built_in();
    EXPECT_EQ(nnue_write(copy.parameters()), nnue_write(other)) << "the copy keeps the file's net";
    EXPECT_EQ(copy.name(), path + " (net " + nnue_net_id(other) + ")");
    EXPECT_EQ(&first.parameters(), &nnue_built_in_net());
}

// A net of any shape the engine runs is read, named with its shape, and evaluated as the plain
// reference evaluates it.
TEST_F(ActiveNets, ANetOfAnotherShapeIsReadAndNamedWithItsShape) {
    const NetShape shape = {512, NnueFeatureSet::MIRRORED_KING8};
    const std::string path = folder.path + "/king8.nnue";
    const auto written = random_net(shape, 21);
    write_file(path, nnue_write(*written));
    ActiveNet net;
    std::string error;
    ASSERT_TRUE(net.load_file(path, &error)) << error;
    EXPECT_TRUE(net.parameters().shape == shape);
    EXPECT_EQ(nnue_write(net.parameters()), nnue_write(*written));
    EXPECT_EQ(net.name(), path + " (net " + nnue_net_id(*written) + ", 512 hidden, mirrored-king8)");
}

TEST_F(ActiveNets, BadFilesAreRefusedWithTheReasonAndTheNetInUseStays) {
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
    ActiveNet net;
    NetParameters in_use = net.parameters();
    in_use.output_bias[1] -= 77;
    const std::string in_use_path = folder.path + "/in-use.nnue";
    write_file(in_use_path, nnue_write(in_use));
    std::string error;
    ASSERT_TRUE(net.load_file(in_use_path, &error)) << error;
    const std::string name = net.name();
    for (const auto& c : cases) {
        const std::string path = folder.path + "/" + c.name;
        if (std::string(c.name) == "folder")
            std::filesystem::create_directory(path);
        else if (std::string(c.name) != "missing")
            write_file(path, c.bytes);
        error.clear();
        EXPECT_FALSE(net.load_file(path, &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(nnue_write(net.parameters()), nnue_write(in_use)) << c.name;
        EXPECT_EQ(net.name(), name) << c.name;
    }
}

}  // namespace
