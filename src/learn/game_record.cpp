/*
 * Converts games to and from a compact byte record and reads such records in order from a file
 * that starts with a magic header. prepare_game_file writes or checks that header, serialize_game
 * appends one record to a string, and GameReader buffers the file and hands its bytes to
 * parse_game. A stored move is only a 16-bit key: decode_game_move needs the position before the
 * move to turn it back into a full one.
 */
#include "learn/game_record.h"

#include <cstring>

#include "board/fen.h"
#include "movegen/legal.h"

namespace {

constexpr int MOVE_SQUARE_MASK = 0xfff;  // from and to, bits 0-11 of the stored move
constexpr int STORED_PROMOTION_SHIFT = 12;
constexpr size_t GAME_HEADER_SIZE = 3;  // result, flags, fen_length
constexpr size_t PLY_SIZE = 4;          // move and score

// Low byte first whatever the host's byte order, matching get_u16: 0x1234 is written as 34 12.
void put_u16(std::string* out, uint16_t value) {
    out->push_back(char(value & 0xff));
    out->push_back(char(value >> 8));
}

uint16_t get_u16(const uint8_t* at) { return uint16_t(at[0] | (at[1] << 8)); }

}  // namespace

// Keeps the squares and the promoted piece and drops the move's other bits, which decode_game_move
// recovers from the legal moves. The piece code has four bits, 12 to 15.
uint16_t encode_game_move(Move move) {
    return uint16_t((move & MOVE_SQUARE_MASK) | (Move(move_promoted(move)) << STORED_PROMOTION_SHIFT));
}

// Encodes each legal move and compares the keys; 0 means that no legal move of pos matches.
Move decode_game_move(const Position* pos, uint16_t stored) {
    MoveList list;
    gen_legal(pos, &list, 1);
    for (int i = 0; i < list.count; i++)
        if (encode_game_move(list.items[i].move) == stored) return list.items[i].move;
    return 0;
}

// The caller keeps the FEN shorter than GAME_FEN_CAPACITY and not empty, or parse_game refuses the
// record; the ply count must fit 16 bits.
void serialize_game(const GameRecord& game, std::string* out) {
    out->push_back(char(game.result));
    out->push_back(char(game.chess960 ? GAME_FLAG_CHESS960 : 0));
    out->push_back(char(game.fen.size()));
    out->append(game.fen);
    put_u16(out, uint16_t(game.plies.size()));
    for (const GamePly& ply : game.plies) {
        put_u16(out, ply.move);
        put_u16(out, uint16_t(ply.score));
    }
}

// Moves *offset only on success. After a failure game may already hold the new header and FEN with
// its old plies, so its content must not be used.
bool parse_game(const uint8_t* data, size_t size, size_t* offset, GameRecord* game) {
    size_t at = *offset;
    // Comparing with the bytes left avoids overflow in a sum, but needs *offset <= size, as the
    // subtraction is unsigned.
    if (size - at < GAME_HEADER_SIZE) return false;
    const uint8_t result = data[at];
    const uint8_t flags = data[at + 1];
    const size_t fen_length = data[at + 2];
    if (result > RESULT_WHITE_WINS || (flags & ~GAME_FLAG_CHESS960) != 0) return false;
    if (fen_length == 0 || fen_length >= size_t(GAME_FEN_CAPACITY)) return false;
    at += GAME_HEADER_SIZE;
    // The 2 covers the ply count read after the FEN.
    if (size - at < fen_length + 2) return false;
    game->result = result;
    game->chess960 = (flags & GAME_FLAG_CHESS960) != 0;
    game->fen.assign(reinterpret_cast<const char*>(data + at), fen_length);
    at += fen_length;
    const size_t plies = get_u16(data + at);
    at += 2;
    // Checked before the resize, so a count larger than the data allocates nothing. 80 plies need
    // 320 bytes.
    if (size - at < plies * PLY_SIZE) return false;
    game->plies.resize(plies);
    for (size_t i = 0; i < plies; i++, at += PLY_SIZE)
        game->plies[i] = GamePly{get_u16(data + at), int16_t(get_u16(data + at + 2))};
    *offset = at;
    return true;
}

GameReader::GameReader(const char* path) {
    file_ = std::fopen(path, "rb");
    if (!file_) {
        error_ = std::string("cannot open ") + path;
        return;
    }
    char magic[GAME_FILE_MAGIC_SIZE];
    if (std::fread(magic, 1, sizeof magic, file_) != sizeof magic ||
        std::memcmp(magic, GAME_FILE_MAGIC, GAME_FILE_MAGIC_SIZE) != 0) {
        error_ = std::string(path) + " is not a game data file (no CVNGAME1 header)";
        return;
    }
    offset_ = GAME_FILE_MAGIC_SIZE;
}

GameReader::~GameReader() {
    if (file_) std::fclose(file_);
}

// Makes at least `wanted` unread bytes available if the file has them; false when it has not.
bool GameReader::fill(size_t wanted) {
    if (buffer_.size() - start_ >= wanted) return true;
    // Drops the records already read, so the buffer does not grow with the file; start_ must
    // return to 0 with it.
    buffer_.erase(buffer_.begin(), buffer_.begin() + long(start_));
    start_ = 0;
    constexpr size_t CHUNK = 1 << 20;
    while (!eof_ && buffer_.size() < wanted) {
        const size_t had = buffer_.size();
        buffer_.resize(had + CHUNK);
        const size_t got = std::fread(buffer_.data() + had, 1, CHUNK, file_);
        buffer_.resize(had + got);
        // A short read means the end of the file or a read error; both stop further reading.
        if (got < CHUNK) eof_ = true;
    }
    return buffer_.size() - start_ >= wanted;
}

bool GameReader::next(GameRecord* game) {
    if (!ok() || truncated_) return false;
    // The largest record: header, FEN, ply count and every ply.
    constexpr size_t LARGEST = GAME_HEADER_SIZE + GAME_FEN_CAPACITY + 2 + GAME_MAX_PLIES * PLY_SIZE;
    // The result is ignored because fewer bytes are normal near the end of the file; parse_game
    // decides whether they hold a whole record.
    fill(LARGEST);
    if (buffer_.size() == start_) return false;  // the clean end of the file
    size_t at = start_;
    if (!parse_game(buffer_.data(), buffer_.size(), &at, game)) {
        // Bytes are left but form no valid record, so reading stops for good and offset_ stays at
        // the end of the last good record.
        truncated_ = true;
        return false;
    }
    offset_ += at - start_;
    start_ = at;
    return true;
}

bool game_start_position(const GameRecord& game, Position* pos) {
    return read_fen(pos, game.fen.c_str(), game.chess960);
}

bool prepare_game_file(const char* path, std::string* error) {
    // Append mode creates a missing file, never cuts an existing one and puts every write at its
    // end; the plus allows reading the header.
    std::FILE* file = std::fopen(path, "ab+");
    if (!file) {
        *error = std::string("cannot open ") + path + " for writing";
        return false;
    }
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    bool good = true;
    if (size == 0) {
        good = std::fwrite(GAME_FILE_MAGIC, 1, GAME_FILE_MAGIC_SIZE, file) == size_t(GAME_FILE_MAGIC_SIZE);
        if (!good) *error = std::string("cannot write ") + path;
    } else {
        char magic[GAME_FILE_MAGIC_SIZE] = {};
        std::fseek(file, 0, SEEK_SET);
        good = std::fread(magic, 1, sizeof magic, file) == sizeof magic &&
               std::memcmp(magic, GAME_FILE_MAGIC, GAME_FILE_MAGIC_SIZE) == 0;
        if (!good) *error = std::string(path) + " exists and is not a game data file";
    }
    // Closing flushes the buffered header, so a full disk may show only here. An earlier error
    // message is kept.
    if (std::fclose(file) != 0 && good) {
        *error = std::string("cannot write ") + path;
        good = false;
    }
    return good;
}
