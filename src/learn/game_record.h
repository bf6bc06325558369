// The training-data format: self-play games, each stored as its start position followed by every
// move played with the search's score of the position it was played in. A position costs four
// bytes; a game adds its start position and a few bytes more.
//
// A data file is the 8-byte magic "CVNGAME1" followed by game records, one after another (files
// are merged by appending the records of one to the other). All numbers are little-endian:
//
//   u8   result       0 Black won, 1 draw, 2 White won
//   u8   flags        bit 0: Chess960 castling rules (the FEN's castling field and castling moves)
//   u8   fen_length   1..GAME_FEN_CAPACITY-1
//   fen_length bytes  the start position as a FEN (six fields, X-FEN castling in Chess960)
//   u16  ply_count
//   ply_count times:
//     u16 move        from (bits 0-5) | to (bits 6-11) | promoted type (bits 12-14: 0 none,
//                     2 knight .. 5 queen); castling is the king's move from its square to its
//                     destination in standard chess, to its own rook's square in Chess960
//     i16 score       the search's score of the position before the move, from White's side,
//                     in centipawns (mate scores as the engine writes them internally: beyond
//                     +-GAME_SCORE_MATE_BOUND)
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "board/types.h"

constexpr char GAME_FILE_MAGIC[9] = "CVNGAME1";
constexpr int GAME_FILE_MAGIC_SIZE = 8;
constexpr int GAME_FEN_CAPACITY = 128;
constexpr int GAME_MAX_PLIES = 65535;

constexpr uint8_t RESULT_BLACK_WINS = 0;
constexpr uint8_t RESULT_DRAW = 1;
constexpr uint8_t RESULT_WHITE_WINS = 2;
constexpr uint8_t GAME_FLAG_CHESS960 = 1;
constexpr int GAME_SCORE_MATE_BOUND = SCORE_MATE_BOUND;

struct GamePly {
    uint16_t move;
    int16_t score;  // White's side
};

struct GameRecord {
    uint8_t result = RESULT_DRAW;
    bool chess960 = false;
    std::string fen;
    std::vector<GamePly> plies;
};

// The 16-bit stored form of an engine move word, and back: the move of pos's legal list that
// the stored form names (0 when none does).
uint16_t encode_game_move(Move move);
Move decode_game_move(const Position* pos, uint16_t stored);

// Appends the record's bytes to out.
void serialize_game(const GameRecord& game, std::string* out);
// Reads one record from data[*offset..size); advances *offset past it. False (offset kept) when
// the bytes end inside a record or it is malformed (empty or overlong FEN, unknown result).
bool parse_game(const uint8_t* data, size_t size, size_t* offset, GameRecord* game);

// A data file opened for reading, record by record.
class GameReader {
public:
    // Opens path and checks its magic; error() says why it failed.
    explicit GameReader(const char* path);
    ~GameReader();
    GameReader(const GameReader&) = delete;
    GameReader& operator=(const GameReader&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // The next record; false at the end of the file, or at a damaged or cut record (then
    // truncated() is true and offset() is where the good part ends).
    bool next(GameRecord* game);
    bool truncated() const { return truncated_; }
    // Bytes of the file consumed by the magic and the records read so far.
    uint64_t offset() const { return offset_; }

private:
    bool fill(size_t wanted);

    std::FILE* file_ = nullptr;
    std::string error_;
    std::vector<uint8_t> buffer_;
    size_t start_ = 0;  // the unread part of buffer_ begins here
    bool eof_ = false;
    bool truncated_ = false;
    uint64_t offset_ = 0;
};

// Sets pos to the record's start position; false when the FEN is refused. A decoded move is
// played on it with play_game_move (board/draw.h).
bool game_start_position(const GameRecord& game, Position* pos);

// Writes the magic to an empty or new file, or checks it on a file that has data; false with the
// reason in *error when the file cannot be used.
bool prepare_game_file(const char* path, std::string* error);
