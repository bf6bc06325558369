// FEN text as "position fen" takes it (read_fen and the protocol's own refusals), then the
// legal moves (each made and taken back, keys checked), the FEN written back and read again,
// and a shallow search.
#include <cstdlib>
#include <cstring>

#include "board/fen.h"
#include "board/makemove.h"
#include "fuzz/fuzz_common.h"
#include "movegen/legal.h"
#include "uci/uci.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 256) return 0;
    fuzz_engine_reset();
    std::string text = "fen " + fuzz_text(data, size);
    position_command(fuzz_session(), text.c_str());
    Position& pos = fuzz_session().position;
    fuzz_check_position(&pos);

    MoveList legal;
    gen_legal(&pos, &legal, 1);
    if (legal.count < 0 || legal.count > 256) std::abort();
    for (int i = 0; i < legal.count; i++) {
        Position before = pos;
        UndoRecord undo;
        make_move(&pos, &undo, legal.items[i].move);
        fuzz_check_position(&pos);
        unmake_move(&pos, &undo);
        if (std::memcmp(&before, &pos, sizeof pos) != 0) std::abort();
    }

    // What write_fen gives must read back as the same position.
    std::string written = write_fen(&pos).text;
    Position again;
    std::memset(&again, 0, sizeof again);
    if (!read_fen(&again, written.c_str())) std::abort();
    if (again.key != pos.key || std::memcmp(again.board, pos.board, sizeof pos.board) != 0) std::abort();

    fuzz_short_search(&pos, 2);
    return 0;
}
