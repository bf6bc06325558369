// The folders under src/ form layers, and an #include may only point down (or stay in its own
// folder). The check reads every source and header under src/ and lists the includes that point
// up or sideways: there must be none.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The layers from the bottom up. A folder may include its own files and those of any lower layer;
// folders of one layer are siblings and do not include each other. The learned evaluation (nnue)
// stands beside the hand-tuned one; the search chooses between them. The tablebases wrap the board
// for probing and sit below the search that uses them; the book (and the opening files) sit beside
// them, and so does learning: the training-data format, PGN files turned into training data, the
// float net and its trainer and export need the board, the move generator and the net's inference,
// never a search. The engine object owns what a search needs beyond its threads (options, table,
// threads, book) and sits on the search; the command layer drives an engine. Self-play plays games
// with engines as the command layer sets them up, so it sits above that layer. The program entry
// (src/main.cpp, the "" folder) is on top.
//
// The folders are also built into libraries: the engine is the core library alone, learning is a
// library over the core, self-play one over both; the tools and the tests link all three. A
// folder may include only from a library its own links, so no header of learning or self-play
// reaches the engine.
enum Library { CORE, LEARNING, SELFPLAY, ENGINE_PROGRAM };

struct Layer {
    const char* folder;
    int rank;
    Library library;
};
const Layer LAYERS[] = {
    {"util", 0, CORE},      {"board", 1, CORE},     {"movegen", 2, CORE},       {"eval", 3, CORE},
    {"nnue", 3, CORE},      {"tb", 4, CORE},        {"book", 4, CORE},          {"learn", 4, LEARNING},
    {"search", 5, CORE},    {"engine", 6, CORE},    {"uci", 7, CORE},           {"selfplay", 8, SELFPLAY},
    {"", 9, ENGINE_PROGRAM},
};
constexpr int UNKNOWN_LAYER = -1;

// True when code of the library `from` is linked with the library `to` (and so may include it).
bool library_links(Library from, Library to) {
    switch (from) {
    case CORE: return to == CORE;
    case LEARNING: return to == CORE || to == LEARNING;
    case SELFPLAY: return to == CORE || to == LEARNING || to == SELFPLAY;
    case ENGINE_PROGRAM: return to == CORE || to == ENGINE_PROGRAM;
    }
    return false;
}

const Layer* layer_of(const std::string& folder) {
    for (const Layer& layer : LAYERS)
        if (folder == layer.folder) return &layer;
    return nullptr;
}

int layer_rank(const std::string& folder) {
    const Layer* layer = layer_of(folder);
    return layer ? layer->rank : UNKNOWN_LAYER;
}

// The folder of a path relative to src/: "board/fen.cpp" -> "board", "main.cpp" -> "".
std::string folder_of(const std::string& path) {
    const size_t slash = path.find('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// True when a file in the first path's folder may include the second path.
bool include_points_down(const std::string& from, const std::string& to) {
    const std::string from_folder = folder_of(from);
    const std::string to_folder = folder_of(to);
    if (from_folder == to_folder) return true;
    const Layer* from_layer = layer_of(from_folder);
    const Layer* to_layer = layer_of(to_folder);
    if (!from_layer || !to_layer) return false;
    return to_layer->rank < from_layer->rank && library_links(from_layer->library, to_layer->library);
}

// The project includes of one file: the quoted names that are files under src/.
std::vector<std::string> project_includes(const fs::path& src, const fs::path& file) {
    std::vector<std::string> found;
    std::ifstream in(file);
    std::string line;
    const std::string directive = "#include \"";
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, directive.size(), directive) != 0) continue;
        const size_t name_start = start + directive.size();
        const size_t name_end = line.find('"', name_start);
        if (name_end == std::string::npos) continue;
        const std::string name = line.substr(name_start, name_end - name_start);
        if (fs::exists(src / name)) found.push_back(name);
    }
    return found;
}

// Every include under src/ that points up or sideways, as "from -> to", sorted.
std::vector<std::string> wrong_way_includes(const fs::path& src) {
    std::vector<std::string> wrong;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        const std::string from = fs::relative(entry.path(), src).generic_string();
        for (const std::string& to : project_includes(src, entry.path()))
            if (!include_points_down(from, to)) wrong.push_back(from + " -> " + to);
    }
    std::sort(wrong.begin(), wrong.end());
    return wrong;
}

const fs::path SOURCE_ROOT = fs::path(CORVINET_SOURCE_DIR) / "src";
const fs::path DEVELOPERS_GUIDE = fs::path(CORVINET_SOURCE_DIR) / "doc" / "development.md";

// The lines of the developers' guide; none when it cannot be read.
std::vector<std::string> guide_lines() {
    std::ifstream in(DEVELOPERS_GUIDE);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A folder as the guide names it: the program entry, the "" folder, is "main.cpp".
std::string guide_name(const char* folder) { return *folder ? folder : "main.cpp"; }

// A library as the guide names it.
std::string guide_name(Library library) {
    switch (library) {
    case CORE: return "`corvinet_core`";
    case LEARNING: return "`corvinet_learn`";
    case SELFPLAY: return "`corvinet_selfplay`";
    case ENGINE_PROGRAM: return "the engine program";
    }
    return "";
}

TEST(Layering, RuleOrdersTheFolders) {
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    };
    const Case cases[] = {
        {"board/fen.cpp", "board/types.h", true},        // own folder
        {"board/fen.cpp", "util/log.h", true},           // down
        {"eval/psq.cpp", "board/bitboard.h", true},      // down
        {"search/root.cpp", "tb/syzygy.h", true},        // down
        {"search/root.cpp", "book/book.h", true},        // down
        {"uci/uci.cpp", "search/root.h", true},          // down
        {"engine/engine.cpp", "search/pool.h", true},    // down
        {"uci/go.cpp", "engine/engine.h", true},         // down
        {"main.cpp", "uci/uci.h", true},                 // the entry is on top
        {"util/log.cpp", "board/types.h", false},        // up
        {"board/makemove.cpp", "eval/regions.h", false}, // up
        {"movegen/picker.cpp", "search/stats.h", false}, // up
        {"search/root.cpp", "uci/uci.h", false},         // up
        {"search/pool.cpp", "engine/engine.h", false},   // up
        {"engine/engine.cpp", "uci/options.h", false},   // up
        {"tb/syzygy.cpp", "book/book.h", false},         // sideways
        {"book/book.cpp", "tb/syzygy.h", false},         // sideways
        {"uci/uci.cpp", "main.cpp", false},              // up to the entry
        {"newfolder/x.cpp", "board/types.h", false},     // a folder without a layer
        {"board/x.cpp", "newfolder/x.h", false},
        {"learn/trainer.cpp", "nnue/architecture.h", true},   // learning over the net's inference
        {"learn/pgn.cpp", "movegen/san.h", true},             // and the move generator
        {"learn/training_set.cpp", "search/tt.h", false},     // never a search
        {"learn/trainer.cpp", "uci/options.h", false},        // nor the command layer
        {"learn/pgn.cpp", "book/opening_file.h", false},      // sideways
        {"selfplay/selfplay.cpp", "uci/opening.h", true},     // self-play over the command layer
        {"selfplay/selfplay.cpp", "learn/game_record.h", true},
        {"selfplay/selfplay.cpp", "search/pool.h", true},
        {"uci/genfens.cpp", "selfplay/selfplay.h", false},    // up
        {"uci/uci.cpp", "learn/game_record.h", false},        // the engine links no learning
        {"search/root.cpp", "learn/float_net.h", false},
        {"main.cpp", "learn/trainer.h", false},
        {"main.cpp", "selfplay/selfplay.h", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(include_points_down(c.from, c.to), c.allowed) << c.from << " -> " << c.to;
}

TEST(Layering, EveryFolderHasALayer) {
    ASSERT_TRUE(fs::is_directory(SOURCE_ROOT)) << SOURCE_ROOT;
    for (const fs::directory_entry& entry : fs::directory_iterator(SOURCE_ROOT)) {
        if (!entry.is_directory()) continue;
        EXPECT_NE(layer_rank(entry.path().filename().string()), UNKNOWN_LAYER)
            << "src/" << entry.path().filename().string() << " needs a place in LAYERS";
    }
}

TEST(Layering, NoIncludePointsUpOrSideways) {
    ASSERT_TRUE(fs::is_directory(SOURCE_ROOT)) << SOURCE_ROOT;
    for (const std::string& arrow : wrong_way_includes(SOURCE_ROOT))
        ADD_FAILURE() << "include points up or sideways: " << arrow;
}

// The guide's table of the layers, "| <rank> | `<folder>` | <library> |" a row, holds LAYERS in
// its order, and its one-line diagram puts each rank's folders at that rank.
TEST(Layering, TheDevelopersGuideDrawsTheLayers) {
    const std::vector<std::string> lines = guide_lines();
    ASSERT_FALSE(lines.empty()) << DEVELOPERS_GUIDE;
    const std::regex row(R"(^\| (\d+) \| `([^`]+)` \| (.+) \|$)");
    std::vector<std::string> drawn;
    for (const std::string& line : lines) {
        std::smatch m;
        if (std::regex_match(line, m, row)) drawn.push_back(m[1].str() + " " + m[2].str() + " " + m[3].str());
    }
    std::vector<std::string> stated;
    for (const Layer& layer : LAYERS)
        stated.push_back(std::to_string(layer.rank) + " " + guide_name(layer.folder) + " " + guide_name(layer.library));
    EXPECT_EQ(drawn, stated) << "doc/development.md's table of the layers";

    const auto diagram = std::find_if(lines.begin(), lines.end(),
                                      [](const std::string& line) { return line.rfind("    util < ", 0) == 0; });
    ASSERT_NE(diagram, lines.end()) << "doc/development.md has no diagram line '    util < ...'";
    std::vector<std::set<std::string>> ranks;
    std::istringstream steps(diagram->substr(4) + " <");
    std::set<std::string> rank;
    for (std::string word; steps >> word;) {
        if (word == "<") {
            ranks.push_back(rank);
            rank.clear();
            continue;
        }
        word.erase(std::remove_if(word.begin(), word.end(), [](char c) { return c == '{' || c == '}' || c == ','; }),
                   word.end());
        if (word != "tools/") rank.insert(word);  // the tools sit on top, outside src/
    }
    std::vector<std::set<std::string>> expected;
    for (const Layer& layer : LAYERS) {
        if (size_t(layer.rank) >= expected.size()) expected.resize(size_t(layer.rank) + 1);
        expected[size_t(layer.rank)].insert(guide_name(layer.folder));
    }
    EXPECT_EQ(ranks, expected) << "doc/development.md's diagram: " << *diagram;
}

// The guide describes every folder under src/ under a heading of its own, "### `src/<folder>`",
// and no folder that is gone.
TEST(Layering, TheDevelopersGuideDescribesEveryFolder) {
    const std::vector<std::string> lines = guide_lines();
    ASSERT_FALSE(lines.empty()) << DEVELOPERS_GUIDE;
    const std::regex heading(R"(^### `src/([^`]+)`$)");
    std::set<std::string> described;
    for (const std::string& line : lines) {
        std::smatch m;
        if (std::regex_match(line, m, heading)) described.insert(m[1]);
    }
    std::set<std::string> folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(SOURCE_ROOT))
        if (entry.is_directory()) folders.insert(entry.path().filename().string());
    EXPECT_EQ(described, folders) << "doc/development.md's headings '### `src/<folder>`'";
}

}  // namespace
