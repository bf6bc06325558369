// parse_move_list (the moves after "go searchmoves") over the legal moves of one of several
// positions chosen by the first byte; the output array has exactly the 256 words of "go".
#include <cstdlib>
#include <cstring>

#include "board/fen.h"
#include "fuzz/fuzz_common.h"
#include "movegen/legal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    fuzz_engine_init();
    Position pos;
    std::memset(&pos, 0, sizeof pos);
    read_fen(&pos, FUZZ_POSITIONS[data[0] % FUZZ_POSITION_COUNT]);
    MoveList legal;
    gen_legal(&pos, &legal, 1);
    std::string text = fuzz_text(data + 1, size - 1);

    // The array sits inside a larger one whose guard words must stay untouched.
    constexpr int CAPACITY = 256;
    constexpr Move GUARD = 0xdeadbeef;
    Move words[CAPACITY + 8];
    for (Move& w : words) w = GUARD;
    parse_move_list(&legal, text.c_str(), words, CAPACITY);
    for (int i = CAPACITY; i < CAPACITY + 8; i++)
        if (words[i] != GUARD) std::abort();
    int n = 0;
    while (n < CAPACITY && words[n] != 0) {
        int found = 0;
        for (int i = 0; i < legal.count; i++) found |= legal.items[i].move == words[n];
        if (!found) std::abort();
        n++;
    }
    if (n == CAPACITY) std::abort();  // no terminating 0

    // find_move on the raw text, as "position" and the book hand it over.
    Move m = find_move(&legal, text.c_str());
    if (m) {
        int found = 0;
        for (int i = 0; i < legal.count; i++) found |= legal.items[i].move == m;
        if (!found) std::abort();
    }
    return 0;
}
