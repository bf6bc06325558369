// The positions the trainer learns from: the games of data files replayed, the positions worth
// learning kept (quiet, not in check, scored below a cap, past the first plies), each packed into
// 32 bytes with its score and result from the side to move's view, and split by game into a
// training part and a validation part.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "learn/game_record.h"

// Stored plies at the start of every game that are not learned from: the opening's moves say
// little about the evaluation.
constexpr int TRAIN_DEFAULT_SKIP_PLIES = 8;
// Positions the search scored beyond this (centipawns, either side) are not learned from: the
// game is decided and the exact margin is noise.
constexpr int TRAIN_DEFAULT_SCORE_CAP = 3000;
// The share of games kept aside for the validation loss.
constexpr double TRAIN_DEFAULT_VALIDATION_FRACTION = 0.02;
// Men a packed position holds at most.
constexpr int TRAIN_MAX_MEN = 32;

// A position in 32 bytes: the occupied squares and, square by square from a1 up, a 4-bit code
// of each man (colour * 8 + type), the side to move, and the search's score and the game's result
// from the side to move's view.
struct TrainingPosition {
    uint64_t occupied;
    uint8_t men[TRAIN_MAX_MEN / 2];  // two codes a byte, the lower nibble first
    int16_t score;                   // centipawns, the side to move's view
    uint8_t result;                  // 0 lost, 1 drawn, 2 won, for the side to move
    uint8_t side;                    // WHITE or BLACK
    uint8_t unused[4];
};
static_assert(sizeof(TrainingPosition) == 32, "a training position is 32 bytes");

// Packs pos (at most TRAIN_MAX_MEN men) with its score and result from the side to move's view.
TrainingPosition pack_training_position(const Position* pos, int score, int result);
// The board of a packed position, without castling rights or en passant: the men and the side to
// move. False when the packed men do not make a position the engine accepts.
bool unpack_training_position(const TrainingPosition& packed, Position* pos);

// A packed man's code: its colour shifted by TRAIN_MAN_COLOUR_SHIFT, then its type (PAWN..KING).
constexpr int TRAIN_MAN_COLOUR_SHIFT = 3;
constexpr int TRAIN_MAN_TYPE_MASK = 7;

// The code of the n-th man of a packed position (men in the order of their squares).
inline int packed_man(const TrainingPosition& packed, int n) { return (packed.men[n >> 1] >> ((n & 1) * 4)) & 15; }

struct TrainingFilter {
    int skip_plies = TRAIN_DEFAULT_SKIP_PLIES;
    int score_cap = TRAIN_DEFAULT_SCORE_CAP;
    double validation_fraction = TRAIN_DEFAULT_VALIDATION_FRACTION;
    uint64_t seed = 1;  // with the game's number, decides which games are kept for validation
};

// What loading found: games, positions, and why positions were left out (each position is
// counted under the first filter it fails, in the order of the fields).
struct TrainingCounts {
    uint64_t games = 0;
    uint64_t validation_games = 0;
    uint64_t faulty_games = 0;  // a start position refused or a stored move not legal: the rest is dropped
    uint64_t positions = 0;     // stored plies replayed
    uint64_t early = 0;         // among the first skip_plies of the game
    uint64_t in_check = 0;
    uint64_t tactical = 0;      // the move played captures or promotes
    uint64_t mate_score = 0;    // a mate (or tablebase) score
    uint64_t beyond_cap = 0;    // |score| above score_cap
    uint64_t too_many_men = 0;  // more than TRAIN_MAX_MEN men
    uint64_t kept = 0;          // in the training and the validation part
};

// The stored plies of data files' games, before any is replayed: of the games that go to the
// training part and of those kept for validation. The positions kept are at most these.
struct StoredPlies {
    uint64_t train = 0;
    uint64_t validation = 0;
};

class TrainingSet {
public:
    explicit TrainingSet(const TrainingFilter& filter) : filter_(filter) {}

    // Counts the stored plies of every game of the files (read in this order after the games
    // added so far, and split as add_game will split them) without replaying them, and reserves
    // that many positions in each part, so that loading the files never moves a part to a larger
    // block: a growing vector would hold the old block and one twice its size at once. The
    // positions the filter leaves out are never written, and the system maps in only the pages
    // written. False with the reason in *error when a file cannot be read.
    bool reserve_for_files(const std::vector<std::string>& paths, std::string* error);

    // Replays the game and keeps its positions that pass the filter, in the training or the
    // validation part as its number (the count of games added so far) decides.
    void add_game(const GameRecord& game);
    // Adds every game of a data file. False with the reason in *error when it cannot be read; a
    // file that ends inside a game (one still being written) gives its whole games and *cut set.
    bool add_file(const std::string& path, std::string* error, bool* cut);

    const std::vector<TrainingPosition>& train() const { return train_; }
    const std::vector<TrainingPosition>& validation() const { return validation_; }
    const TrainingCounts& counts() const { return counts_; }
    const TrainingFilter& filter() const { return filter_; }
    // The memory the positions of both parts take, in bytes.
    uint64_t position_bytes() const { return (train_.size() + validation_.size()) * sizeof(TrainingPosition); }

private:
    TrainingFilter filter_;
    TrainingCounts counts_;
    std::vector<TrainingPosition> train_;
    std::vector<TrainingPosition> validation_;
};

// True when game number `game` of a run seeded `seed` belongs to the validation part.
bool is_validation_game(uint64_t game, uint64_t seed, double fraction);

// Adds to *plies the stored plies of every game of a data file, the games numbered on from
// *games (which it advances) and split by is_validation_game as the filter says. False with the
// reason in *error when the file cannot be read; a file that ends inside a game counts its whole
// games.
bool count_stored_plies(const std::string& path, const TrainingFilter& filter, uint64_t* games, StoredPlies* plies,
                        std::string* error);
