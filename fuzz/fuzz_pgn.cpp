// PGN text as "corvinet-tools data from-pgn" reads it: every game read and converted; each record
// stored must start from a position the engine reads, hold legal moves and scores in range, and
// read back from its stored bytes as it was written.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "board/draw.h"
#include "fuzz/fuzz_common.h"
#include "learn/game_record.h"
#include "learn/pgn.h"

namespace {

constexpr size_t PGN_INPUT_MAX = 1 << 16;
constexpr size_t GAMES_PER_INPUT_MAX = PGN_INPUT_MAX + 1;  // every game takes at least a byte

void check_record(const GameRecord& record) {
    Position pos;
    if (!game_start_position(record, &pos)) std::abort();
    for (const GamePly& ply : record.plies) {
        if (std::abs(int(ply.score)) >= SCORE_INF) std::abort();
        const Move move = decode_game_move(&pos, ply.move);
        if (!move) std::abort();
        play_game_move(&pos, move);
    }
    std::string bytes;
    serialize_game(record, &bytes);
    size_t offset = 0;
    GameRecord back;
    if (!parse_game(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &offset, &back)) std::abort();
    if (offset != bytes.size() || back.fen != record.fen || back.plies.size() != record.plies.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > PGN_INPUT_MAX) return 0;
    fuzz_engine_init();
    PgnReader reader(std::string_view(reinterpret_cast<const char*>(data), size));
    PgnGame game;
    size_t games = 0;
    while (reader.next(&game)) {
        if (++games > GAMES_PER_INPUT_MAX) std::abort();  // the reader does not move on
        std::vector<GameRecord> records;
        uint64_t unscored = 0;
        const PgnSkip skip = convert_pgn_game(game, &records, &unscored);
        if (skip.kind.empty() == records.empty()) std::abort();
        for (const GameRecord& record : records) check_record(record);
    }
    return 0;
}
