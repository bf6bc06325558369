// corvinet-tools tb <folders> <FEN>: the tablebase verdict of a position and of each legal move,
// with the distances to zeroing, as the Syzygy tables in the folder list give them (separated as
// SyzygyPath separates them: ':', or ';' on Windows).
#include <cstdio>

#include "board/fen.h"
#include "movegen/legal.h"
#include "tb/syzygy.h"
#include "tools/tools.h"
#include "uci/uci.h"
#include "util/platform.h"

int tool_tb(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "tb: %s needed\nusage: corvinet-tools tb <folder[%cfolder...]> <FEN>\n",
                     argc < 1 ? "a folder list and a FEN are" : "a FEN is", PLATFORM_PATH_LIST_SEPARATOR);
        return 2;
    }
    static Position pos;
    if (!read_fen_reported(&pos, tools_join(argc - 1, argv + 1).c_str())) {
        std::fprintf(stderr, "tb: the FEN was refused\n");
        return 1;
    }
    for (const std::string& note : tb_load(argv[0])) std::fprintf(stderr, "tb: %s\n", note.c_str());
    static TbRootProbe probe;
    static TbRootWork work;
    int found = tb_root_moves(&pos, &probe, &work, true);  // the FEN's fifty-move count counts
    tb_unload();
    if (!found) {
        std::printf("verdict none\n");
        return 1;
    }
    std::printf("verdict %s\n", tb_verdict_name(probe.verdict));
    if (probe.has_dtz) std::printf("dtz %d\n", probe.dtz);
    for (int i = 0; i < probe.count; i++) {
        const TbMoveResult& r = probe.moves[i];
        std::printf("move %s %s", move_text(r.move).text, tb_verdict_name(r.verdict));
        if (probe.has_dtz) std::printf(" %d", r.dtz);
        std::printf("\n");
    }
    return 0;
}
