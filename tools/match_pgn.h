// A match game in standard PGN, as PGN readers and "corvinet-tools data from-pgn" read it: the
// seven tags of every game (Event, Site, Date, Round, White, Black, Result), then the engines'
// names and authors, SetUp and FEN, the game's duration and its start and end, PlyCount,
// Termination and TimeControl; the moves in SAN, each with its comment as fastchess writes it, the
// mover's score (in pawns, or "M" and the plies to mate) and depth and the time the move took
// ("{+0.31/12 0.250s}"); the last move's comment ends with how the game ended.
#pragma once

#include <string>

#include "tools/match_game.h"

// The game's PGN text, ended by a blank line; white and black are the names of the match, round
// the game's number (from 1), rules its time control.
std::string game_pgn(const GameOutcome& game, const std::string& white, const std::string& black,
                     const std::string& opening_fen, int round, const MatchRules& rules);

// A move's comment without its braces: "+0.31/12 0.250s", "-M4/20 1.002s", "/0 0.015s" (no score).
std::string move_comment(const PlayedMove& move);

// The PGN's text for a time control: "5+0.05" (seconds, and seconds added a move).
std::string time_control_text(const MatchRules& rules);
