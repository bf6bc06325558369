// The tablebase functions of a build without tablebase support (SYZYGY_IN_BUILD false): no table
// is ever loaded, so nothing is in the tables and the search never probes. tb_find_result and
// tb_verdict_name, which only the "tb" tool and the tablebase tests use, are left out with them.
#include "tb/syzygy.h"

std::vector<std::string> tb_load(const std::string& path) {
    if (path.empty() || path == "<empty>") return {};
    return {"Syzygy tablebases are not in this build"};
}

void tb_unload() {}

int tb_largest() { return 0; }

int tb_probe_pieces(int) { return 0; }

int tb_wdl(const Position*) { return TB_VERDICT_NONE; }

int tb_root_moves(const Position*, TbRootProbe*, TbRootWork*, bool) { return 0; }
