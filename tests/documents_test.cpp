// The documents stay true to the programs and the tree: the README's set-up commands are the ones
// CI runs, its option table and the engine guide's hold the "uci" reply's options and defaults,
// the tools guide carries each command's "--help" word for word, the paths the documents name
// exist and every script is named. (The layers and folders of the developers' guide are checked
// by the layering test, the bench totals they quote by BenchTotals.*.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "search/tuned_params.h"
#include "source_tree_support.h"
#include "tb/syzygy.h"
#include "tool_run_support.h"

namespace {

namespace fs = std::filesystem;

const fs::path SOURCE_ROOT = fs::path(CORVINET_SOURCE_DIR);

// The documents a reader is sent to: the README and every guide under doc/.
std::vector<std::string> documents() {
    std::vector<std::string> paths = {"README.md"};
    for (const fs::directory_entry& entry : fs::directory_iterator(SOURCE_ROOT / "doc"))
        if (entry.path().extension() == ".md") paths.push_back("doc/" + entry.path().filename().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The lines of a file of the tree, by its path from the top; none when it cannot be read.
std::vector<std::string> file_lines(const std::string& path) {
    std::istringstream in(source_file_text(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool starts_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The text with its backticks taken away and its blanks at both ends trimmed.
std::string plain(const std::string& cell) {
    std::string out;
    for (char c : cell)
        if (c != '`') out += c;
    const size_t first = out.find_first_not_of(' ');
    const size_t last = out.find_last_not_of(' ');
    return first == std::string::npos ? "" : out.substr(first, last - first + 1);
}

// The cells of a table row "| a | b | c |" (a cell may hold "\|", an escaped bar).
std::vector<std::string> row_cells(const std::string& row) {
    std::vector<std::string> cells;
    std::string cell;
    for (size_t i = 1; i < row.size(); i++) {
        if (row[i] == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
            cell += '|';
            i++;
        } else if (row[i] == '|') {
            cells.push_back(plain(cell));
            cell.clear();
        } else {
            cell += row[i];
        }
    }
    return cells;
}

// The rows of the first table after the heading line, header and rule left out.
std::vector<std::vector<std::string>> table_after(const std::vector<std::string>& lines, const std::string& heading) {
    std::vector<std::vector<std::string>> rows;
    auto at = std::find(lines.begin(), lines.end(), heading);
    if (at == lines.end()) return rows;
    while (at != lines.end() && !starts_with(*at, "|")) ++at;
    if (at == lines.end() || ++at == lines.end()) return rows;  // the header
    for (++at; at != lines.end() && starts_with(*at, "|"); ++at) rows.push_back(row_cells(*at));
    return rows;
}

// One option of the engine's "uci" reply.
struct UciOption {
    std::string name;
    std::string type;  // "check", "spin", "button", "string"
    std::string min, max, default_value;
};

// The options of the "uci" reply, in its order; a tuning build's own (the net's parameter set,
// which no player meets) left out.
std::vector<UciOption> uci_options() {
    const ToolRun run = run_program(CORVINET_ENGINE_PATH, "uci quit");
    const std::regex line(R"(^option name (.+?) type (\w+)(?: min (-?\d+) max (-?\d+))?(?: default ?(.*))?$)");
    std::vector<UciOption> options;
    for (const std::string& text : run.lines) {
        std::smatch m;
        if (!std::regex_match(text, m, line)) continue;
        const std::string name = m[1];
        if (TUNING_IN_BUILD && find_tuned_param(name.c_str())) continue;
        options.push_back({name, m[2], m[3], m[4], m[5]});
    }
    return options;
}

const UciOption* find_option(const std::vector<UciOption>& options, const std::string& name) {
    for (const UciOption& option : options)
        if (option.name == name) return &option;
    return nullptr;
}

// True when an option a document names is left out of this build on purpose (the tablebase
// options of a build without tablebase support).
bool left_out_of_build(const std::string& name) { return !SYZYGY_IN_BUILD && starts_with(name, "Syzygy"); }

TEST(Documents, ReadmeIsShortEnoughToReadFirst) {
    const std::vector<std::string> lines = file_lines("README.md");
    ASSERT_FALSE(lines.empty()) << "README.md";
    EXPECT_LE(lines.size(), 150u) << "the README is for players: the rest belongs under doc/";
}

// The README's two set-up commands: one builds and starts the engine, one builds and runs every
// test, and CI runs the second as it stands. Every other document that shows a command on the
// build/ folder shows one of the two.
TEST(Documents, ReadmeSetUpCommandsAreTheOnesCiRuns) {
    const std::string build_prefix = "cmake -S . -B build ";
    std::vector<std::string> commands;
    for (const std::string& line : file_lines("README.md"))
        if (starts_with(line, "    " + build_prefix)) commands.push_back(line.substr(4));
    ASSERT_EQ(commands.size(), 2u) << "the README shows the start command and the test command";
    const std::string& start = commands[0];
    const std::string& test = commands[1];

    const std::string tests_switch = " -DCORVINET_TESTS=ON";
    const size_t switch_at = test.find(tests_switch);
    ASSERT_NE(switch_at, std::string::npos) << test;
    const std::string ctest = " && ctest --test-dir build";
    ASSERT_NE(test.find(ctest), std::string::npos) << test;
    std::string start_expected = test.substr(0, test.find(ctest)) + " && ./build/corvinet";
    start_expected.erase(switch_at, tests_switch.size());
    EXPECT_EQ(start, start_expected) << "the start command builds as the test command does, without the tests";

    const std::string ci = source_file_text(".ci/run");
    ASSERT_FALSE(ci.empty()) << ".ci/run";
    EXPECT_NE(ci.find("\n" + test + " "), std::string::npos) << ".ci/run does not run the README's test command:\n"
                                                             << test;

    for (const std::string& document : documents())
        for (const std::string& line : file_lines(document)) {
            const size_t at = line.find(build_prefix);
            if (at == std::string::npos || line.find_first_not_of(' ') != at) continue;
            const std::string command = line.substr(at);
            EXPECT_TRUE(command == start || command == test) << document << " shows another set-up:\n" << command;
        }
}

// The README's table: the options a player meets, "Use NNUE" and "EvalFile" first, each with the
// default the engine announces.
TEST(Documents, ReadmeOptionTableHoldsTheEnginesDefaults) {
    const std::vector<UciOption> options = uci_options();
    ASSERT_GT(options.size(), 10u);
    const auto rows = table_after(file_lines("README.md"), "## Options");
    ASSERT_GE(rows.size(), 2u) << "README.md has no option table under '## Options'";
    EXPECT_EQ(rows[0][0], "Use NNUE");
    EXPECT_EQ(rows[1][0], "EvalFile");
    std::set<std::string> names;
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 3u) << "option, default, what it does: " << row[0];
        EXPECT_TRUE(names.insert(row[0]).second) << row[0] << " twice";
        const UciOption* option = find_option(options, row[0]);
        if (!option) {
            EXPECT_TRUE(left_out_of_build(row[0])) << "the README names an option the engine lacks: " << row[0];
            continue;
        }
        const std::string expected = option->type == "button" ? "(button)" : option->default_value;
        EXPECT_EQ(row[1], expected) << "the README's default of " << row[0];
    }
    for (const char* needed : {"Time Buffer", "Log Files", "Hash", "Threads"})
        EXPECT_EQ(names.count(needed), 1u) << "the README's table has no " << needed;
}

// doc/uci.md describes every option of the "uci" reply, in its order, with its type, range and
// default.
TEST(Documents, EngineGuideDescribesEveryOption) {
    const std::vector<UciOption> options = uci_options();
    ASSERT_GT(options.size(), 10u);
    const auto rows = table_after(file_lines("doc/uci.md"), "## Options");
    ASSERT_FALSE(rows.empty()) << "doc/uci.md has no option table under '## Options'";
    std::vector<std::string> described;
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 4u) << "option, type, default, meaning: " << row[0];
        const UciOption* option = find_option(options, row[0]);
        if (!option) {
            EXPECT_TRUE(left_out_of_build(row[0])) << "doc/uci.md names an option the engine lacks: " << row[0];
            continue;
        }
        described.push_back(row[0]);
        const std::string type = option->type == "spin" ? "spin " + option->min + ".." + option->max : option->type;
        EXPECT_EQ(row[1], type) << "the type of " << row[0];
        EXPECT_EQ(row[2], option->default_value) << "the default of " << row[0];
    }
    std::vector<std::string> announced;
    for (const UciOption& option : options) announced.push_back(option.name);
    EXPECT_EQ(described, announced) << "doc/uci.md's table lists the options of the uci reply, in its order";
}

// One block a document shows as a command's output: the marker's command and the block's lines.
struct ShownOutput {
    std::string document;
    std::string program;  // "corvinet" or "corvinet-tools"
    std::string arguments;
    std::vector<std::string> lines;
};

// Every "<!-- output of: <program> <arguments> -->" marker of the documents, with the fenced
// block on the lines after it.
std::vector<ShownOutput> shown_outputs() {
    const std::regex marker(R"(^<!-- output of: (corvinet(?:-tools)?) (.+) -->$)");
    std::vector<ShownOutput> shown;
    for (const std::string& document : documents()) {
        const std::vector<std::string> lines = file_lines(document);
        for (size_t i = 0; i < lines.size(); i++) {
            std::smatch m;
            if (!std::regex_match(lines[i], m, marker)) continue;
            ShownOutput output{document, m[1], m[2], {}};
            size_t j = i + 1;
            EXPECT_TRUE(j < lines.size() && lines[j] == "```") << document << ": no block after " << lines[i];
            for (j++; j < lines.size() && lines[j] != "```"; j++) output.lines.push_back(lines[j]);
            shown.push_back(output);
        }
    }
    return shown;
}

// The tools guide (and the engine guide, for the engine's own command line) carry each help text
// as the build prints it, and show every command the tools list.
TEST(Documents, ToolsGuideCarriesEachCommandsHelp) {
    const std::vector<ShownOutput> shown = shown_outputs();
    ASSERT_FALSE(shown.empty());
    const std::string regenerate = "; scripts/tools_doc.py writes the blocks from a build";
    std::set<std::string> commands_shown;
    bool engine_help_shown = false;
    std::vector<const ShownOutput*> listings;  // the blocks of the tools' whole list
    bool build_lacks_a_command = false;
    for (const ShownOutput& output : shown) {
        const std::string program = output.program == "corvinet" ? CORVINET_ENGINE_PATH : CORVINET_TOOLS_PATH;
        const ToolRun run = run_program(program, output.arguments);
        const std::string command = output.program + " " + output.arguments;
        if (output.program == "corvinet-tools" && output.arguments == "--help") {
            listings.push_back(&output);
            continue;
        }
        engine_help_shown = engine_help_shown || command == "corvinet --help";
        if (output.program == "corvinet-tools") commands_shown.insert(output.arguments.substr(0, output.arguments.find(' ')));
        if (run.exit_code != 0 && output.program == "corvinet-tools") {
            build_lacks_a_command = true;  // a command this build leaves out (tb without tablebases)
            continue;
        }
        EXPECT_EQ(run.exit_code, 0) << command << ": " << run.errors;
        EXPECT_EQ(output.lines, run.lines) << output.document << " shows another text for '" << command << "'"
                                           << regenerate;
    }
    EXPECT_TRUE(engine_help_shown) << "no document shows the engine's corvinet --help";
    const ToolRun list = run_tools("--help");
    ASSERT_EQ(list.exit_code, 0);
    ASSERT_EQ(listings.size(), 1u) << "the tools guide shows corvinet-tools --help once";
    if (build_lacks_a_command) {
        for (const std::string& line : list.lines)
            EXPECT_NE(std::find(listings[0]->lines.begin(), listings[0]->lines.end(), line), listings[0]->lines.end())
                << "the list in " << listings[0]->document << " lacks: " << line << regenerate;
    } else {
        EXPECT_EQ(listings[0]->lines, list.lines) << listings[0]->document << " shows another list" << regenerate;
    }
    for (size_t i = 1; i < list.lines.size(); i++) {
        const std::string& line = list.lines[i];
        const size_t start = line.find_first_not_of(' ');
        const std::string command = line.substr(start, line.find(' ', start) - start);
        EXPECT_EQ(commands_shown.count(command), 1u) << "the tools guide shows no help of " << command;
    }
}

// A name in a document that stands for a file or folder of the tree: a path from the top of the
// tree (a folder of its own first), a source named from src/ ("uci/opening.h"), or a file at the
// top. Built programs, placeholders and other machines' paths are not the tree's.
bool names_a_tree_path(const std::string& token, std::string* path) {
    static const std::regex path_like(R"(^[A-Za-z0-9_.+-]+(/[A-Za-z0-9_.+-]+)*/?$)");
    if (!std::regex_match(token, path_like)) return false;
    static const std::set<std::string> top_files = {"BENCH_TOTALS", "COPYING", "Makefile", "README.md", "VERSION"};
    if (top_files.count(token)) {
        *path = token;
        return true;
    }
    const size_t slash = token.find('/');
    if (slash == std::string::npos) return false;
    const std::string first = token.substr(0, slash);
    static const std::set<std::string> top_folders = {"src", "scripts", "doc", "tests", "cmake", "nets", "fuzz", "tools", ".ci"};
    if (top_folders.count(first)) {
        *path = token;
        return true;
    }
    const bool source = token.size() > 2 && (token.ends_with(".h") || token.ends_with(".cpp"));
    if (source && fs::is_directory(SOURCE_ROOT / "src" / first)) {
        *path = "src/" + token;
        return true;
    }
    return false;
}

TEST(Documents, EveryPathTheDocumentsNameExists) {
    std::vector<std::string> files = documents();
    files.push_back("nets/HISTORY.md");
    const std::regex quoted("`([^`]+)`");
    int checked = 0;
    for (const std::string& document : files) {
        for (const std::string& line : file_lines(document)) {
            std::vector<std::string> tokens;
            std::vector<std::string> texts;  // quoted texts, and commands: their words may name files
            for (std::sregex_iterator m(line.begin(), line.end(), quoted), end; m != end; ++m) texts.push_back((*m)[1]);
            if (starts_with(line, "    ")) texts.push_back(line);
            for (const std::string& text : texts) {
                std::istringstream words(text);
                for (std::string word; words >> word;) tokens.push_back(word);
            }
            for (const std::string& token : tokens) {
                std::string path;
                if (!names_a_tree_path(token, &path)) continue;
                checked++;
                EXPECT_TRUE(fs::exists(SOURCE_ROOT / path)) << document << " names " << token << ", which is not in the tree";
            }
        }
    }
    EXPECT_GT(checked, 50);
}

// Every script of scripts/ is named by a document, so that none is left for a reader to find.
TEST(Documents, EveryScriptIsDescribed) {
    std::string texts;
    for (const std::string& document : documents()) texts += source_file_text(document);
    texts += source_file_text("nets/HISTORY.md");
    int scripts = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(SOURCE_ROOT / "scripts")) {
        if (!entry.is_regular_file()) continue;
        const std::string path = "scripts/" + entry.path().filename().string();
        scripts++;
        EXPECT_NE(texts.find(path), std::string::npos) << "no document names " << path;
    }
    EXPECT_GT(scripts, 10);
}

}  // namespace
