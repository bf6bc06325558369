// Tools over the position record: keys of a FEN and the FEN written back.
#include <cinttypes>
#include <cstdio>

#include "board/fen.h"
#include "tools/tools.h"
#include "uci/uci.h"

namespace {

// Reads the FEN given as one quoted argument or as several words; the reason a bad one is
// refused is reported by the reader, and "<tool>: the FEN was refused" follows on standard error.
int read_tool_fen(const char* tool, Position* pos, int argc, char** argv) {
    if (argc < 1) {
        std::fprintf(stderr, "%s: a FEN is needed\nusage: corvinet-tools %s <FEN>\n", tool, tool);
        return 0;
    }
    if (read_fen_reported(pos, tools_join(argc, argv).c_str())) return 1;
    std::fprintf(stderr, "%s: the FEN was refused\n", tool);
    return 0;
}

}  // namespace

int tool_key(int argc, char** argv) {
    static Position pos;
    if (!read_tool_fen("key", &pos, argc, argv)) return argc < 1 ? 2 : 1;
    std::printf("key 0x%016" PRIX64 "\n", pos.key);
    std::printf("pawn_key 0x%016" PRIX64 "\n", pos.pawn_key);
    return 0;
}

int tool_fen(int argc, char** argv) {
    static Position pos;
    if (!read_tool_fen("fen", &pos, argc, argv)) return argc < 1 ? 2 : 1;
    std::printf("%s\n", write_fen(&pos).text);
    return 0;
}
