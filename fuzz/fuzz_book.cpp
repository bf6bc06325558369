// The opening book on arbitrary file contents: the data is written to a file, opened as the
// book and probed in several positions (the first position's key is the start position's,
// which the seed books hold); every book move text is also converted.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/fen.h"
#include "book/book.h"
#include "fuzz/fuzz_common.h"
#include "movegen/legal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    fuzz_engine_init();
    const std::string path = fuzz_write_file("book", data, size);
    if (path.empty()) return 0;

    Book book;
    if (!book_open(&book, path.c_str())) std::abort();
    if (book_entry_count(&book) != int64_t(size / 16)) std::abort();
    for (int i = 0; i < FUZZ_POSITION_COUNT; i++) {
        Position pos;
        std::memset(&pos, 0, sizeof pos);
        read_fen(&pos, FUZZ_POSITIONS[i]);
        MoveList work;
        Move m = book_probe(&book, &pos, &work);
        if (m) {
            MoveList legal;
            gen_legal(&pos, &legal, 1);
            int found = 0;
            for (int j = 0; j < legal.count; j++) found |= legal.items[j].move == m;
            if (!found) std::abort();
        }
    }
    for (size_t at = 8; at + 2 <= size; at += 16) {
        uint16_t move = uint16_t((data[at] << 8) | data[at + 1]);
        const MoveText text = book_move_text(move);
        if (std::strlen(text.text) < 4 || std::strlen(text.text) > 5) std::abort();
    }
    book_close(&book);
    std::remove(path.c_str());
    return 0;
}
