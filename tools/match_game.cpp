#include "tools/match_game.h"

#include <cinttypes>
#include <cstdio>

#include "board/draw.h"
#include "board/types.h"
#include "movegen/attacks.h"
#include "movegen/legal.h"
#include "tools/match_engine.h"
#include "util/clock.h"

namespace {

constexpr int64_t HANDSHAKE_MS = 10000;  // time an engine has for each of uciok and readyok
constexpr int FIFTY_MOVE_PLIES = 100;
constexpr int REPETITIONS_TO_DRAW = 3;
constexpr int UNDERPROMOTIONS = 1;        // the engines may promote to any piece
const char* const SIDE_NAME[2] = {"White", "Black"};

// The engine's answers up to readyok after the options; false when it failed on the way, with
// the reason in *why. A stop request leaves *stopped set.
bool handshake(MatchEngine* engine, const MatchEngineSetup& setup, const std::atomic<bool>& stop, std::string* why,
               bool* stopped) {
    if (!engine->start(setup.command)) {
        *why = "could not be started";
        return false;
    }
    auto wait_for = [&](const char* word) {
        const LineStatus status = engine->read_until(word, now_ms() + HANDSHAKE_MS, stop);
        if (status == LineStatus::STOPPED) *stopped = true;
        if (status == LineStatus::LINE) return true;
        *why = std::string(status == LineStatus::TIMEOUT ? "gave no " : "ended before ") + word;
        return false;
    };
    if (!engine->send("uci") || !wait_for("uciok")) return false;
    for (const std::string& option : setup.options) {
        const size_t equals = option.find('=');
        engine->send("setoption name " + option.substr(0, equals) + " value " + option.substr(equals + 1));
    }
    if (!engine->send("isready") || !wait_for("readyok")) return false;
    if (!engine->send("ucinewgame") || !engine->send("isready") || !wait_for("readyok")) return false;
    return true;
}

// Occurrences of the position among those of the same side to move since the last irreversible
// move (the game's key history is cut at each one), the position itself included.
int repetitions(const Position* pos) {
    int stop = pos->key_count - pos->fifty;
    if (stop < 0) stop = 0;
    int count = 0;
    for (int i = pos->key_count; i >= stop; i -= 2)
        if (pos->key_history[i] == pos->key) count++;
    return count;
}

// Ends the game when the position is over by the rules: true with the outcome filled.
bool game_over(const Position* pos, int plies, int max_plies, GameOutcome* game) {
    MoveList list;
    gen_legal(pos, &list, UNDERPROMOTIONS);
    game->termination = "normal";
    if (list.count == 0) {
        const bool mate = in_check(pos);
        game->result = !mate ? 0 : pos->side == WHITE ? -1 : 1;
        game->reason = mate ? std::string(SIDE_NAME[pos->side]) + " is mated" : "stalemate";
        return true;
    }
    game->result = 0;
    if (pos->fifty >= FIFTY_MOVE_PLIES) game->reason = "fifty-move rule";
    else if (repetitions(pos) >= REPETITIONS_TO_DRAW) game->reason = "threefold repetition";
    else if (lacks_mating_material(pos)) game->reason = "insufficient material";
    else if (plies >= max_plies) {
        game->reason = "move limit";
        game->termination = "adjudication";
    } else return false;
    return true;
}

// The game lost by `side` through fault.
void forfeit(GameOutcome* game, int side, Fault fault, const std::string& why) {
    game->result = side == WHITE ? -1 : 1;
    game->fault = fault;
    game->termination = fault == Fault::TIME ? "time forfeit" : "rules infraction";
    game->reason = std::string(SIDE_NAME[side]) + " " + why;
}

std::string go_command(const int64_t clock[2], const MatchRules& rules) {
    char text[160];
    std::snprintf(text, sizeof text, "go wtime %" PRId64 " btime %" PRId64 " winc %" PRId64 " binc %" PRId64,
                  clock[WHITE], clock[BLACK], rules.increment_ms, rules.increment_ms);
    return text;
}

}  // namespace

const char* result_text(int result) { return result > 0 ? "1-0" : result < 0 ? "0-1" : "1/2-1/2"; }

GameOutcome play_match_game(const MatchEngineSetup& white, const MatchEngineSetup& black, const std::string& opening_fen,
                            const MatchRules& rules, const std::atomic<bool>& stop) {
    GameOutcome game;
    MatchEngine engines[2];
    const MatchEngineSetup* setups[2] = {&white, &black};
    for (int side : {WHITE, BLACK}) {
        std::string why;
        if (handshake(&engines[side], *setups[side], stop, &why, &game.stopped)) continue;
        if (!game.stopped) forfeit(&game, side, Fault::CRASH, "engine " + why);
        return game;  // the engines are killed as they go
    }

    Position pos;
    read_position(&pos, opening_fen.c_str());
    std::string position = "position fen " + opening_fen + " moves";
    int64_t clock[2] = {rules.base_ms, rules.base_ms};
    for (int plies = 0;; plies++) {
        if (game_over(&pos, plies, rules.max_plies, &game)) break;
        const int side = pos.side;
        MatchEngine& engine = engines[side];
        const int64_t sent = now_ms();
        std::string reply;
        LineStatus status = LineStatus::END;
        if (engine.send(position) && engine.send(go_command(clock, rules)))
            status = engine.read_until("bestmove", sent + clock[side] + rules.margin_ms, stop, &reply);
        const int64_t used = now_ms() - sent;
        if (status == LineStatus::STOPPED) {
            game.stopped = true;
            break;
        }
        if (status == LineStatus::END) {
            forfeit(&game, side, Fault::CRASH, "engine ended without a move");
            break;
        }
        if (status == LineStatus::TIMEOUT || used > clock[side] + rules.margin_ms) {
            forfeit(&game, side, Fault::TIME, "lost on time");
            break;
        }
        clock[side] = std::max<int64_t>(clock[side] - used, 0) + rules.increment_ms;

        char word[32] = "";
        std::sscanf(reply.c_str(), "bestmove %31s", word);
        MoveList list;
        gen_legal(&pos, &list, UNDERPROMOTIONS);
        const Move move = find_move(&list, word);
        if (move == 0) {
            forfeit(&game, side, Fault::ILLEGAL, "plays '" + std::string(word) + "', not a legal move");
            break;
        }
        play_game_move(&pos, move);
        game.moves.push_back(move_text(move).text);
        position += " " + game.moves.back();
    }
    // Both are killed when they go out of scope; a finished game lets them quit first.
    for (MatchEngine& engine : engines) {
        if (game.stopped) engine.kill_now();
        else engine.finish();
    }
    return game;
}

std::string game_pgn(const GameOutcome& game, const std::string& white, const std::string& black,
                     const std::string& opening_fen, int round) {
    std::string pgn;
    auto tag = [&](const char* name, const std::string& value) {
        pgn += std::string("[") + name + " \"" + value + "\"]\n";
    };
    Position pos;
    read_position(&pos, opening_fen.c_str());
    tag("Event", "corvinet-tools match");
    tag("Round", std::to_string(round));
    tag("White", white);
    tag("Black", black);
    tag("Result", result_text(game.result));
    tag("SetUp", "1");
    tag("FEN", opening_fen);
    tag("PlyCount", std::to_string(game.moves.size()));
    tag("Termination", game.termination);
    pgn += "\n";
    // Move numbers from the opening's side to move: "1... e5" when Black begins.
    int number = 1;
    int side = pos.side;
    std::string line;
    for (size_t i = 0; i < game.moves.size(); i++) {
        std::string word;
        if (side == WHITE) word = std::to_string(number) + ". ";
        else if (i == 0) word = std::to_string(number) + "... ";
        word += game.moves[i];
        if (side == BLACK) number++;
        side ^= 1;
        if (line.size() + word.size() > 79) {
            pgn += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    const std::string end = "{" + game.reason + "} " + result_text(game.result);
    if (line.size() + end.size() > 79) {
        pgn += line + "\n";
        line.clear();
    }
    pgn += line + (line.empty() ? "" : " ") + end + "\n\n";
    return pgn;
}
