// No search state at namespace scope: every writable variable of the core library (its .data,
// .bss and thread-local sections, as the library's symbol table lists them) is one of the kinds
// below, and each kind is a resource of the process, not of a search: tables filled once and only
// read after (the board's and the evaluation's, the two parameter sets as they start, the built-in
// net), the logger, standard input, the tablebase files loaded. What a search reads that can change
// (the net EvalFile chose, a tuning build's net parameter set, the table, the options) is an
// Engine's; what it writes is its thread records'. Of these kinds a search writes only the
// tablebases' lock and its own thread's logger flags. A new global in the core library fails here
// until it is given a kind, or better, an owner (an Engine, a thread record).
//
// The same list by hand:
//   nm -C -f sysv --defined-only build/libcorvinet_core.a | grep -E '\|\s*\.(t?bss|t?data)' | grep -v data.rel.ro
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

// What a writable global of the core library may be, and the names of that kind (a function's
// own static as "function::name", the anonymous namespace and parameter lists left out).
struct GlobalKind {
    const char* what;
    std::vector<const char*> names;
};

const GlobalKind GLOBAL_KINDS[] = {
    {"fixed tables, filled once at start-up (build_static_tables) and only read after",
     {"between", "bishop_magics", "castle_key", "castle_mask", "direction", "edge_bonus", "ep_key", "king_attacks",
      "king_danger", "king_shield", "king_zone", "knight_attacks", "material_table",
      "own_half", "passed_mask", "pawn_attacks", "pawn_double_push", "pawn_push", "piece_key", "psq_table", "ray",
      "rook_magics", "slider_attacks", "trap_region"}},
    {"the search's parameter sets as they start and their tables, built once at start-up and only read after "
     "(an engine whose tuning options change its net set holds a set of its own)",
     {"hand_param_set::set", "net_param_set::set"}},
    {"the board dump's writer, installed once at start-up by the front end", {"dump_text_writer"}},
    {"the logger: one console and one set of log files per process",
     {"console_on", "files_on", "log_files", "thread_console", "thread_quiet"}},
    {"the command input: standard input, read by the front end", {"command_input", "input"}},
    {"the tablebases loaded (SyzygyPath): Fathom's tables are the process's", {"largest_pieces", "link_folder",
                                                                                "root_probe_mutex"}},
    {"the built-in net, read once at its first use and only read after (the net an EvalFile names is its "
     "engine's)",
     {"built_in::net"}},
    {"the compiler's own", {"DW.ref.__gxx_personality_v0"}},
};

// The symbol as the kinds name it: without "(anonymous namespace)::", "guard variable for " and
// parameter lists.
std::string plain_name(const std::string& symbol) {
    const std::string guard = "guard variable for ";
    const std::string anonymous = "(anonymous namespace)::";
    const size_t start = symbol.rfind(guard, 0) == 0 ? guard.size() : 0;
    std::string plain;
    int depth = 0;
    for (size_t i = start; i < symbol.size(); i++) {
        if (symbol.compare(i, anonymous.size(), anonymous) == 0) {
            i += anonymous.size() - 1;
            continue;
        }
        const char c = symbol[i];
        if (c == '(') depth++;
        if (depth == 0) plain += c;
        if (c == ')' && depth > 0) depth--;
    }
    return plain;
}

// True for a section a program writes: data, zero-filled data and thread-local data, but not the
// data that is read-only once relocated.
bool writable_section(const std::string& section) {
    if (section.rfind(".data.rel.ro", 0) == 0) return false;
    for (const char* prefix : {".data", ".bss", ".tdata", ".tbss"})
        if (section.rfind(prefix, 0) == 0) return true;
    return false;
}

// Instrumentation the sanitizers add: not the program's own variables.
bool instrumentation(const std::string& name) {
    for (const char* prefix : {"__asan", "___asan", "__tsan", "__ubsan", "__sancov", "__odr_asan", "__gcov"})
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

std::string trimmed(const std::string& text) {
    const size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) return "";
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

// The plain names of the writable globals the library defines, read from nm's listing; false when
// nm could not be run.
bool writable_globals(std::set<std::string>* names) {
    const std::string command = std::string("'") + CORVINET_NM + "' -C -f sysv --defined-only '" +
                                CORVINET_CORE_LIBRARY + "' 2>/dev/null";
    FILE* listing = popen(command.c_str(), "r");
    if (!listing) return false;
    char line[4096];
    int rows = 0;
    while (std::fgets(line, sizeof line, listing)) {
        // name | value | class | type | size | line | section
        std::vector<std::string> fields;
        std::string field;
        for (const char* p = line; *p && *p != '\n'; p++) {
            if (*p == '|') {
                fields.push_back(trimmed(field));
                field.clear();
            } else {
                field += *p;
            }
        }
        fields.push_back(trimmed(field));
        if (fields.size() < 7) continue;
        rows++;
        if (!writable_section(fields[6]) || instrumentation(fields[0])) continue;
        names->insert(plain_name(fields[0]));
    }
    const int status = pclose(listing);
    return rows > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(WritableGlobals, NamesAreReducedToTheirKindsNames) {
    const struct {
        const char* symbol;
        const char* plain;
    } cases[] = {
        {"ray", "ray"},
        {"(anonymous namespace)::input", "input"},
        {"(anonymous namespace)::built_in()::net", "built_in::net"},
        {"guard variable for (anonymous namespace)::built_in()::net", "built_in::net"},
        {"dump_text(Position const*, NetParameters const*)::text", "dump_text::text"},
        {"write_fen(Position const*)::buffer", "write_fen::buffer"},
    };
    for (const auto& c : cases) EXPECT_EQ(plain_name(c.symbol), c.plain) << c.symbol;
    EXPECT_TRUE(writable_section(".bss"));
    EXPECT_TRUE(writable_section(".tbss"));
    EXPECT_TRUE(writable_section(".data.rel.local"));
    EXPECT_FALSE(writable_section(".data.rel.ro.local"));
    EXPECT_FALSE(writable_section(".rodata"));
    EXPECT_FALSE(writable_section(".text"));
}

TEST(WritableGlobals, OnlyFixedTablesAndProcessResources) {
    std::set<std::string> found;
    ASSERT_TRUE(writable_globals(&found)) << "could not list " << CORVINET_CORE_LIBRARY << " with " << CORVINET_NM;
    ASSERT_FALSE(found.empty());
    std::set<std::string> known;
    for (const GlobalKind& kind : GLOBAL_KINDS)
        for (const char* name : kind.names) known.insert(name);
    for (const std::string& name : found)
        EXPECT_TRUE(known.count(name)) << "a writable global of no known kind in the core library: " << name
                                       << " (search state belongs to an Engine or a thread record)";
    // The fixed tables are there: the listing is the library's.
    EXPECT_TRUE(found.count("ray"));
    EXPECT_TRUE(found.count("psq_table"));
}

}  // namespace
