// One game of the match runner: two engines (fresh processes) from an opening position at a time
// control, the clocks kept by the runner, the game ended by the rules of chess or by a side's fault.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// An engine of the match: how to start it and what to set.
struct MatchEngineSetup {
    std::string command;               // run by /bin/sh -c
    std::string name;                  // for the PGN and the summary
    std::vector<std::string> options;  // "Name=Value", sent as "setoption name Name value Value"
};

// The time control and the limits of every game.
struct MatchRules {
    int64_t base_ms = 5000;       // each side's time for the game
    int64_t increment_ms = 50;    // added after each of its moves
    int64_t margin_ms = 100;      // lateness forgiven before a side loses on time
    int max_plies = 400;          // a game this long is a draw
};

// A side's fault that ends the game, or none.
enum class Fault { NONE, TIME, ILLEGAL, CRASH };

// A move of a game: as the engines read it, as PGN writes it, and what its engine said of it.
struct PlayedMove {
    std::string uci;  // long algebraic, as the engines read and write moves
    std::string san;  // standard algebraic, for the PGN
    bool scored;      // the engine gave a score ("info ... score") before its move
    int score_cp;     // the mover's score in centipawns, when scored and not a mate
    int mate;         // the mover's "score mate" in moves (negative: being mated); 0: no mate
    int depth;        // the depth of that score's line (0 when none)
    int64_t ms;       // the time the move took, as the runner's clock measured it
};

// An engine's name and author, as its "id" lines gave them ("" when it gave none).
struct EngineIdentity {
    std::string name;
    std::string author;
};

// How a game ended. result: +1 White won, 0 drawn, -1 Black won.
struct GameOutcome {
    int result = 0;
    std::string termination;       // the PGN Termination tag ("normal", "time forfeit", ...)
    std::string reason;            // what happened, in words ("checkmate", "White plays e2e5, illegal", ...)
    Fault fault = Fault::NONE;     // the loser's fault, when a fault ended the game
    std::vector<PlayedMove> moves;  // as played
    EngineIdentity identity[2];    // of the White and the Black engine
    std::chrono::system_clock::time_point start;  // when the game began and ended
    std::chrono::system_clock::time_point end;
    bool stopped = false;          // the stop flag ended the game before its end: no result
};

// Plays opening_fen (a position the engine reads, legal and with a legal move) with white and
// black; looks at stop while waiting and returns with stopped set when it is raised, both engines
// killed. Every process it starts has ended when it returns.
GameOutcome play_match_game(const MatchEngineSetup& white, const MatchEngineSetup& black, const std::string& opening_fen,
                            const MatchRules& rules, const std::atomic<bool>& stop);

// "1-0", "1/2-1/2" or "0-1".
const char* result_text(int result);
