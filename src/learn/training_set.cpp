/*
 * Turns recorded games into packed positions for training and validation. TrainingSet::add_file()
 * reads the games and hands each to add_game(), which replays it, counts what the filter rejects
 * and appends the rest, seen from the side to move. A game goes to one set as a whole, chosen by
 * its running number and the seed, so its positions are not split between the two.
 * reserve_for_files() makes the same choice in a pass of its own, so call it before adding those
 * files, in the same order.
 */
#include "learn/training_set.h"

#include <cstdlib>
#include <cstring>

#include "board/bitboard.h"
#include "board/draw.h"
#include "board/fen.h"
#include "movegen/attacks.h"
#include "util/random.h"

namespace {

constexpr uint64_t VALIDATION_STREAM = 0x7661;  // the split's own stream of the run's seed
constexpr double TWO_TO_64 = 18446744073709551616.0;

// The FEN letter of a man's code.
char man_letter(int code) {
    // Index 0 is an empty square, so the men start at 1.
    static const char LETTERS[] = " PNBRQK";
    const char letter = LETTERS[code & TRAIN_MAN_TYPE_MASK];
    return (code >> TRAIN_MAN_COLOUR_SHIFT) == BLACK ? char(letter - 'A' + 'a') : letter;
}

// Why the position before a stored ply is not learned from; nullptr when it is kept.
uint64_t* filtered_by(TrainingCounts* counts, const TrainingFilter& filter, const Position* pos, size_t ply,
                      Move move, int score) {
    // The first test that applies decides the counter, so a position in check on an early ply
    // counts as early only. The caller raises the counter.
    if (ply < size_t(filter.skip_plies)) return &counts->early;
    if (in_check(pos)) return &counts->in_check;
    if (move_is_tactical(move)) return &counts->tactical;
    if (std::abs(score) >= GAME_SCORE_MATE_BOUND) return &counts->mate_score;
    if (std::abs(score) > filter.score_cap) return &counts->beyond_cap;
    // A packed position has room for no more men than this.
    if (popcount(pos->occupied) > TRAIN_MAX_MEN) return &counts->too_many_men;
    return nullptr;
}

}  // namespace

TrainingPosition pack_training_position(const Position* pos, int score, int result) {
    TrainingPosition packed;
    // The men's codes are ORed in below, and the trainer hashes the raw bytes, so unused bits and
    // padding must be zero.
    std::memset(&packed, 0, sizeof packed);
    packed.occupied = pos->occupied;
    packed.score = int16_t(score);
    packed.result = uint8_t(result);
    packed.side = uint8_t(pos->side);
    Bitboard men = pos->occupied;
    for (int n = 0; men && n < TRAIN_MAX_MEN; n++) {
        const int sq = pop_lsb(men);
        const int colour = (pos->colors[BLACK] >> sq) & 1 ? BLACK : WHITE;
        const int code = colour << TRAIN_MAN_COLOUR_SHIFT | pos->board[sq];
        // Two men share a byte, the even one in the low four bits: man 5 goes to the high half of
        // byte 2.
        packed.men[n >> 1] |= uint8_t(code << ((n & 1) * 4));
    }
    return packed;
}

// Goes through a FEN so that read_fen() sets up the whole Position. Castling rights, en passant
// and move counters are not stored, so they come back as none and "0 1".
bool unpack_training_position(const TrainingPosition& packed, Position* pos) {
    char codes[64] = {};
    Bitboard men = packed.occupied;
    // Visits the squares in the order used for packing, which is what ties the nth code to its
    // square.
    for (int n = 0; men; n++) codes[pop_lsb(men)] = char(packed_man(packed, n));
    std::string fen;
    for (int rank = 7; rank >= 0; rank--) {
        int empty = 0;
        for (int file = 0; file < 8; file++) {
            const int code = codes[make_square(file, rank)];
            if (!code) {
                empty++;
                continue;
            }
            // A run of empty squares becomes one digit before the next man; a rank with only a
            // white pawn on the e-file reads 4P3.
            if (empty) fen += char('0' + empty);
            empty = 0;
            fen += man_letter(code);
        }
        if (empty) fen += char('0' + empty);
        if (rank) fen += '/';
    }
    fen += packed.side == WHITE ? " w - - 0 1" : " b - - 0 1";
    return read_fen(pos, fen.c_str());
}

// The game's number selects the random stream, so the answer does not depend on earlier calls. The
// draw is scaled to the range from 0 to 1: a fraction of 0.1 picks about one game in ten.
bool is_validation_game(uint64_t game, uint64_t seed, double fraction) {
    GameRandom random(seed ^ VALIDATION_STREAM, game);
    return double(random.next()) / TWO_TO_64 < fraction;
}

void TrainingSet::add_game(const GameRecord& game) {
    // Taken before the game is checked, so a faulty game uses up a number too, just as in
    // count_stored_plies().
    const uint64_t number = counts_.games++;
    const bool validation = is_validation_game(number, filter_.seed, filter_.validation_fraction);
    if (validation) counts_.validation_games++;
    std::vector<TrainingPosition>& part = validation ? validation_ : train_;
    Position pos;
    if (!game_start_position(game, &pos)) {
        counts_.faulty_games++;
        return;
    }
    for (size_t ply = 0; ply < game.plies.size(); ply++) {
        const Move move = decode_game_move(&pos, game.plies[ply].move);
        if (!move) {
            // Positions kept from the plies before the faulty one stay in the set.
            counts_.faulty_games++;
            return;
        }
        counts_.positions++;
        const int white_score = game.plies[ply].score;
        uint64_t* reason = filtered_by(&counts_, filter_, &pos, ply, move, white_score);
        if (reason) {
            (*reason)++;
        } else {
            // Stored scores are White's: +50 with Black to move becomes -50. Subtracting from
            // RESULT_WHITE_WINS likewise swaps win and loss, which relies on a black win being 0
            // and a draw lying halfway.
            const int score = pos.side == WHITE ? white_score : -white_score;
            const int result = pos.side == WHITE ? game.result : RESULT_WHITE_WINS - game.result;
            part.push_back(pack_training_position(&pos, score, result));
            counts_.kept++;
        }
        // Played for rejected plies too, since the next move is decoded on the position it was
        // made in.
        play_game_move(&pos, move);
    }
}

bool count_stored_plies(const std::string& path, const TrainingFilter& filter, uint64_t* games, StoredPlies* plies,
                        std::string* error) {
    GameReader reader(path.c_str());
    if (!reader.ok()) {
        *error = reader.error();
        return false;
    }
    GameRecord game;
    while (reader.next(&game)) {
        // Counts the plies before any filtering, so the totals are upper bounds. *games runs on
        // from file to file.
        const bool validation = is_validation_game((*games)++, filter.seed, filter.validation_fraction);
        (validation ? plies->validation : plies->train) += game.plies.size();
    }
    return true;
}

bool TrainingSet::reserve_for_files(const std::vector<std::string>& paths, std::string* error) {
    // A copy, so the real count still starts from the right number when the files are added.
    uint64_t games = counts_.games;
    StoredPlies plies;
    for (const std::string& path : paths)
        if (!count_stored_plies(path, filter_, &games, &plies, error)) return false;
    train_.reserve(train_.size() + plies.train);
    validation_.reserve(validation_.size() + plies.validation);
    return true;
}

// *cut is set only when the file could be opened; games read before a cut remain in the set.
bool TrainingSet::add_file(const std::string& path, std::string* error, bool* cut) {
    GameReader reader(path.c_str());
    if (!reader.ok()) {
        *error = reader.error();
        return false;
    }
    GameRecord game;
    while (reader.next(&game)) add_game(game);
    *cut = reader.truncated();
    return true;
}
