// A training-data file as "corvinet-tools data validate" and the trainer read it. The data is
// written to a file and read record by record (GameReader): every record must read back from its
// own bytes as it was read, the offsets must add up to the file's size unless the reader calls
// the file cut, and every game is replayed as "data validate" replays it (its start position,
// each stored move decoded and played, the position's keys checked after each). Then the file is
// loaded as the trainer loads it (TrainingSet::reserve_for_files, then add_file): the plies
// counted beforehand must be those read, the room reserved must hold every position kept, the
// counts must add up, and every position kept must be within the filter, unpack to a board the
// engine accepts and pack back to the same bytes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/draw.h"
#include "board/types.h"
#include "fuzz/fuzz_common.h"
#include "learn/game_record.h"
#include "learn/training_set.h"

namespace {

// A record holds at most GAME_MAX_PLIES plies of four bytes; a few records of that size are
// enough.
constexpr size_t DATA_INPUT_MAX = 1 << 19;

// The record's bytes, read again, give the same record.
void check_round_trip(const GameRecord& game, size_t* bytes_read) {
    std::string bytes;
    serialize_game(game, &bytes);
    *bytes_read += bytes.size();
    size_t offset = 0;
    GameRecord back;
    if (!parse_game(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &offset, &back)) std::abort();
    if (offset != bytes.size() || back.result != game.result || back.chess960 != game.chess960 ||
        back.fen != game.fen || back.plies.size() != game.plies.size())
        std::abort();
    for (size_t i = 0; i < game.plies.size(); i++)
        if (back.plies[i].move != game.plies[i].move || back.plies[i].score != game.plies[i].score) std::abort();
}

// Replays the game as far as its moves are legal.
void replay(const GameRecord& game) {
    if (game.result > RESULT_WHITE_WINS || game.fen.empty() || game.fen.size() >= size_t(GAME_FEN_CAPACITY))
        std::abort();
    Position pos;
    if (!game_start_position(game, &pos)) return;
    fuzz_check_position(&pos);
    for (const GamePly& ply : game.plies) {
        const Move move = decode_game_move(&pos, ply.move);
        if (!move) return;
        if (encode_game_move(move) != ply.move) std::abort();
        play_game_move(&pos, move);
        fuzz_check_position(&pos);
    }
}

// What reading a file record by record found.
struct RecordsRead {
    uint64_t games = 0;
    uint64_t plies = 0;
};

// Reads the file of `size` bytes record by record. has_magic: the file begins with the data
// files' magic.
RecordsRead read_records(const std::string& path, size_t size, bool has_magic) {
    GameReader reader(path.c_str());
    if (reader.ok() != has_magic || reader.ok() == !reader.error().empty()) std::abort();
    RecordsRead read;
    if (!reader.ok()) return read;
    size_t bytes_read = GAME_FILE_MAGIC_SIZE;
    GameRecord game;
    while (reader.next(&game)) {
        read.games++;
        read.plies += game.plies.size();
        check_round_trip(game, &bytes_read);
        if (reader.offset() != bytes_read) std::abort();
        replay(game);
    }
    if (reader.next(&game)) std::abort();  // the end stays the end
    if (reader.offset() != bytes_read) std::abort();
    if (reader.truncated() != (bytes_read < size) || bytes_read > size) std::abort();
    return read;
}

// The packed position is one the filter keeps and unpacks to a board that packs back the same.
void check_kept(const TrainingPosition& packed, const TrainingFilter& filter) {
    if (packed.result > RESULT_WHITE_WINS || (packed.side != WHITE && packed.side != BLACK)) std::abort();
    if (packed.score > filter.score_cap || packed.score < -filter.score_cap) std::abort();
    Position pos;
    if (!unpack_training_position(packed, &pos)) std::abort();
    fuzz_check_position(&pos);
    const TrainingPosition again = pack_training_position(&pos, packed.score, packed.result);
    if (std::memcmp(&again, &packed, sizeof packed) != 0) std::abort();
}

// Loads the file as the trainer does and checks the counts and the positions kept.
void load_training_set(const std::string& path, bool readable, const RecordsRead& read) {
    TrainingFilter filter;
    filter.validation_fraction = 0.5;  // both parts filled
    uint64_t games = 0;
    StoredPlies plies;
    std::string error;
    if (count_stored_plies(path, filter, &games, &plies, &error) != readable || error.empty() == !readable)
        std::abort();
    if (games != read.games || plies.train + plies.validation != read.plies) std::abort();

    TrainingSet set(filter);
    error.clear();
    if (set.reserve_for_files({path}, &error) != readable) std::abort();
    const size_t train_room = set.train().capacity(), validation_room = set.validation().capacity();
    if (train_room < plies.train || validation_room < plies.validation) std::abort();
    error.clear();
    bool cut = false;
    if (set.add_file(path, &error, &cut) != readable || error.empty() == !readable) std::abort();
    // The positions kept fit the room reserved: neither part moved to a larger block.
    if (set.train().capacity() != train_room || set.validation().capacity() != validation_room) std::abort();
    const TrainingCounts& c = set.counts();
    if (c.games != read.games || c.validation_games > c.games || c.faulty_games > c.games) std::abort();
    if (c.early + c.in_check + c.tactical + c.mate_score + c.beyond_cap + c.too_many_men + c.kept != c.positions)
        std::abort();
    if (set.train().size() + set.validation().size() != c.kept) std::abort();
    for (const TrainingPosition& packed : set.train()) check_kept(packed, filter);
    for (const TrainingPosition& packed : set.validation()) check_kept(packed, filter);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > DATA_INPUT_MAX) return 0;
    fuzz_engine_init();
    const std::string path = fuzz_write_file("data", data, size);
    if (path.empty()) return 0;
    const bool has_magic =
        size >= size_t(GAME_FILE_MAGIC_SIZE) && std::memcmp(data, GAME_FILE_MAGIC, GAME_FILE_MAGIC_SIZE) == 0;
    const RecordsRead read = read_records(path, size, has_magic);
    load_training_set(path, has_magic, read);
    std::remove(path.c_str());
    return 0;
}
