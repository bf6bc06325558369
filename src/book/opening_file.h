// Opening files: EPD or FEN files of start positions, one a line, which self-play games, matches
// and "genfens" start their games from (beside the Polyglot book, the other way to give the
// engine its openings).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// True when text is a position an opening can start from: read_position (movegen/legal.h, by the
// Chess960 rules when chess960 is set) accepts it.
bool opening_position_usable(const char* text, bool chess960);
// Removes the FENs that opening_position_usable refuses, keeping the order of the others;
// returns how many were removed.
size_t keep_usable_openings(std::vector<std::string>* fens, bool chess960);

// Reads the FENs of an EPD or FEN file (one position a line: its first four fields, with any
// operations after them dropped). False, with the reason in *error, when it is not a regular
// file (a device or pipe could be endless), cannot be read or holds no position.
bool read_opening_file(const char* path, std::vector<std::string>* fens, std::string* error);
