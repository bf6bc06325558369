// Tools over the position record: keys of a FEN and the FEN written back.
#include <cinttypes>
#include <cstdio>

#include "board/fen.h"
#include "tools/tools.h"
#include "uci/uci.h"

namespace {

// Reads the FEN given as one quoted argument or as several words; a bad one has already been
// reported by the reader.
int read_tool_fen(Position* pos, int argc, char** argv) {
    if (argc < 1) {
        std::fprintf(stderr, "a FEN is needed\n");
        return 0;
    }
    return read_fen_reported(pos, tools_join(argc, argv).c_str());
}

}  // namespace

int tool_key(int argc, char** argv) {
    static Position pos;
    if (!read_tool_fen(&pos, argc, argv)) return 1;
    std::printf("key 0x%016" PRIX64 "\n", pos.key);
    std::printf("pawn_key 0x%016" PRIX64 "\n", pos.pawn_key);
    return 0;
}

int tool_fen(int argc, char** argv) {
    static Position pos;
    if (!read_tool_fen(&pos, argc, argv)) return 1;
    std::printf("%s\n", write_fen(&pos).text);
    return 0;
}
