// The diagnostic board dump on the dump file, through the installed text writer.
#include "board/dump.h"

#include <cinttypes>
#include <cstdio>

#include "board/fen.h"
#include "util/log.h"

namespace {

DumpTextWriter dump_text_writer = nullptr;

}  // namespace

void set_dump_text_writer(DumpTextWriter writer) { dump_text_writer = writer; }

void dump_board(const Position* pos) {
    // A silenced thread (a helper of the search) writes nothing, and its text is not made.
    if (log_thread_is_quiet()) return;
    if (dump_text_writer)
        log_printf(LOG_DUMP, "%s", dump_text_writer(pos).text);
    else
        log_printf(LOG_DUMP, "FEN %s\n", write_fen(pos).text);
}

KeyText key_hex(uint64_t key) {
    KeyText text;
    std::snprintf(text.text, sizeof text.text, "0x%016" PRIX64, key);
    return text;
}
