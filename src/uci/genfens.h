// "genfens N seed S book <None|file>": N openings that the engine makes itself, one line
// "info string genfens <FEN>" each, for games played elsewhere. OpenBench's data-generation
// workloads run the engine as `corvinet "genfens N seed S book B" quit`, then play games from
// the openings on many machines at once.
//
// An opening is drawn as a self-play game's is (uci/opening.h): GENFENS_RANDOM_PLIES random legal
// plies from the start position, or GENFENS_BOOK_RANDOM_PLIES from a random line of the book (an
// EPD or FEN file; its FENs read by the Chess960 rules when UCI_Chess960 is on), drawn again while
// the game ended on the way or a search of GENFENS_CHECK_NODES nodes scores it beyond
// OPENING_SCORE_LIMIT. Opening number i comes from the random stream (S, i): every bit of S
// counts, and the same S, book and Hash size give the same openings. The searches run on an engine
// of genfens' own, made when the command starts with the Hash size of the engine it is run from:
// one thread at full strength, without the book, contempt or several lines; the engine it is run
// from is left as it was. Each opening takes milliseconds and is printed at once.
#pragma once

#include <cstdint>
#include <string>

#include "board/types.h"
#include "engine/options.h"

class Engine;

constexpr uint64_t GENFENS_MAX_COUNT = 1000000;
constexpr int GENFENS_RANDOM_PLIES = 8;
// A book's lines are openings already: fewer random plies give each line many openings and keep
// most of its character.
constexpr int GENFENS_BOOK_RANDOM_PLIES = 4;
constexpr int GENFENS_CHECK_NODES = 5000;

// What one genfens line asks for.
struct GenfensRequest {
    uint64_t count = 0;  // 1..GENFENS_MAX_COUNT
    uint64_t seed = 0;   // any 64-bit number, written in decimal
    std::string book;    // the book's path; empty for "None" or no "book" at all
};

// Reads the words after "genfens": the count first, then "seed S" (needed) and "book B"
// (optional; "None" for none) in any order. False, with the reason in *error, for anything else.
bool parse_genfens(const char* text, GenfensRequest* request, std::string* error);

// The opening's FEN with all six fields (its halfmove clock, and the move number counted from 1
// at the start position or the book's line after `plies` plies), as genfens prints it.
std::string genfens_fen(const Position* pos, int plies);

// Handles a genfens line (text: the words after "genfens") run from this engine: its options
// (UCI_Chess960 reads the book's FENs, Hash sizes genfens' own engine), its net and its net's
// parameter set are those of genfens' own engine. Bad arguments, a book that cannot be read or
// holds no usable position are reported as "info string genfens: ..." and nothing else happens.
void genfens_command(const Engine& from, const char* text);
