// Games played elsewhere as training data: PGN files as fastchess and cutechess write them, each
// move's score in the comment after it, converted into game records (learn/game_record.h).
//
// A move's comment begins with the mover's score and the depth: fastchess "{+0.35/12 0.104s}",
// "{-1.20/9 0.050s, n=12345}", "{+M5/20 0.1s}", cutechess "{+0.35/12 0.10s}". The score is the
// search's view of the position before the move, from the mover's side, in pawns; "M<n>" is a
// mate in n plies (fastchess counts plies: "+M1" is the mating move, "-M2" the move before being
// mated). Stored scores are from White's side in centipawns, mates as the engine writes them
// (SCORE_INF - n, beyond GAME_SCORE_MATE_BOUND).
//
// Plies without a score ("{book}", no comment, or "{/0 ...}" where the engine gave none) are
// played but not stored: a record begins at the first scored position, and an unscored ply
// further on ends the record, the next scored position beginning another record of the same game
// and result. The data format stays as it is, every stored position with its own search score.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "learn/game_record.h"

// One move of a game's main line and the first comment after it ("" when none).
struct PgnMove {
    std::string text;
    std::string comment;
};

// One game as the PGN text has it.
struct PgnGame {
    std::vector<std::pair<std::string, std::string>> tags;  // in the order of the text
    std::vector<PgnMove> moves;                              // the main line; variations are skipped
    std::string termination;  // the result token that ends the movetext ("" when none)
    uint64_t line = 0;        // the line of the text where the game begins (from 1)
    std::string fault;        // what was malformed in its text ("" when nothing)

    // The value of the first tag of that name (exact case), or nullptr.
    const std::string* tag(const char* name) const;
};

// Reads the games of a PGN text one after another. Any bytes are safe: a malformed game is
// returned with its fault and reading goes on with the next.
class PgnReader {
public:
    explicit PgnReader(std::string_view text) : text_(text) {}
    // The next game; false at the end of the text.
    bool next(PgnGame* game);

private:
    bool at_end() const { return at_ >= text_.size(); }
    char peek() const { return text_[at_]; }
    void skip_blanks();
    void skip_line();
    bool read_tag(PgnGame* game);
    void read_comment(PgnGame* game);
    void skip_variation(PgnGame* game);
    std::string read_symbol();

    std::string_view text_;
    size_t at_ = 0;
    uint64_t line_ = 1;
};

// The score at the start of a move's comment, from the mover's side in the engine's units
// (centipawns; mates SCORE_INF - plies, negated when the mover is mated), clamped to the stored
// range; false when the comment holds no score.
bool comment_score(std::string_view comment, int* score);

// Why a game was not stored: a short kind, counted in the report, and the details.
struct PgnSkip {
    std::string kind;  // "unknown result", "illegal move", "bad FEN", ...; empty when stored
    std::string detail;
};

// Converts one game into records (appended to records): played from its start (the FEN tag when
// there is one, by the Chess960 rules under a Chess960 Variant tag), each run of scored plies one
// record with the game's result. *unscored counts the plies played without a score. A game whose
// result is unknown ("*" or none), whose Result tag disagrees with the movetext's result, whose
// variant is not standard chess or Chess960, whose FEN or a move is refused, whose text is
// malformed or which has no scored ply is not stored (nothing appended, *unscored unchanged), and
// the returned PgnSkip says why. Moves are SAN (or long algebraic, as fastchess's notation=uci
// writes them).
PgnSkip convert_pgn_game(const PgnGame& game, std::vector<GameRecord>* records, uint64_t* unscored);
