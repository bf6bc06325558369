#include "tools/match_game.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/draw.h"
#include "board/types.h"
#include "movegen/attacks.h"
#include "movegen/legal.h"
#include "movegen/san.h"
#include "tools/match_engine.h"
#include "util/clock.h"

namespace {

constexpr int64_t HANDSHAKE_MS = 10000;  // time an engine has for each of uciok and readyok
constexpr int FIFTY_MOVE_PLIES = 100;
constexpr int REPETITIONS_TO_DRAW = 3;
constexpr int UNDERPROMOTIONS = 1;        // the engines may promote to any piece
const char* const SIDE_NAME[2] = {"White", "Black"};

// The text after "word " in an engine's line, up to the next blank ("" when the word is absent).
std::string word_after(const std::string& line, const char* word) {
    const std::string key = std::string(" ") + word + " ";
    const size_t at = (" " + line).find(key);
    if (at == std::string::npos) return "";
    const size_t begin = at + key.size() - 1;
    return line.substr(begin, line.find(' ', begin) - begin);
}

// What an "info" line says of the mover's score and its depth: true when it holds a score (of
// the first line, when the engine shows several).
bool read_info_score(const std::string& line, PlayedMove* move) {
    const std::string multipv = word_after(line, "multipv");
    if (!multipv.empty() && multipv != "1") return false;
    const size_t score = line.find(" score ");
    if (score == std::string::npos) return false;
    const std::string rest = line.substr(score + 7);
    int value = 0;
    if (std::sscanf(rest.c_str(), "cp %d", &value) == 1) {
        move->score_cp = value;
        move->mate = 0;
    } else if (std::sscanf(rest.c_str(), "mate %d", &value) == 1 && value != 0) {
        move->mate = value;
        move->score_cp = 0;
    } else {
        return false;
    }
    move->scored = true;
    move->depth = std::atoi(word_after(line, "depth").c_str());
    return true;
}

// The engine's answers up to readyok after the options; false when it failed on the way, with
// the reason in *why. A stop request leaves *stopped set. Its "id" lines fill *identity.
bool handshake(MatchEngine* engine, const MatchEngineSetup& setup, const std::atomic<bool>& stop,
               EngineIdentity* identity, std::string* why, bool* stopped) {
    if (!engine->start(setup.command)) {
        *why = "could not be started";
        return false;
    }
    auto failed = [&](LineStatus status, const char* word) {
        if (status == LineStatus::STOPPED) *stopped = true;
        *why = std::string(status == LineStatus::TIMEOUT ? "gave no " : "ended before ") + word;
        return false;
    };
    if (!engine->send("uci")) return failed(LineStatus::END, "uciok");
    const int64_t deadline = now_ms() + HANDSHAKE_MS;
    for (std::string line;;) {
        const LineStatus status = engine->read_line(deadline, stop, &line);
        if (status != LineStatus::LINE) return failed(status, "uciok");
        if (line.rfind("uciok", 0) == 0) break;
        if (line.rfind("id name ", 0) == 0) identity->name = line.substr(8);
        if (line.rfind("id author ", 0) == 0) identity->author = line.substr(10);
    }
    auto wait_for_ready = [&] {
        const LineStatus status = engine->read_until("readyok", now_ms() + HANDSHAKE_MS, stop);
        return status == LineStatus::LINE || failed(status, "readyok");
    };
    for (const std::string& option : setup.options) {
        const size_t equals = option.find('=');
        engine->send("setoption name " + option.substr(0, equals) + " value " + option.substr(equals + 1));
    }
    if (!engine->send("isready") || !wait_for_ready()) return false;
    if (!engine->send("ucinewgame") || !engine->send("isready") || !wait_for_ready()) return false;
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

// Waits for the engine's "bestmove" until deadline_ms, keeping the score of its last "info" line
// with one in *move: the status, with the "bestmove" line in *reply.
LineStatus read_move(MatchEngine* engine, int64_t deadline_ms, const std::atomic<bool>& stop, PlayedMove* move,
                     std::string* reply) {
    for (;;) {
        const LineStatus status = engine->read_line(deadline_ms, stop, reply);
        if (status != LineStatus::LINE) return status;
        if (reply->rfind("bestmove", 0) == 0) return status;
        if (reply->rfind("info", 0) == 0) read_info_score(*reply, move);
    }
}

}  // namespace

const char* result_text(int result) { return result > 0 ? "1-0" : result < 0 ? "0-1" : "1/2-1/2"; }

GameOutcome play_match_game(const MatchEngineSetup& white, const MatchEngineSetup& black, const std::string& opening_fen,
                            const MatchRules& rules, const std::atomic<bool>& stop) {
    GameOutcome game;
    game.start = std::chrono::system_clock::now();
    MatchEngine engines[2];
    const MatchEngineSetup* setups[2] = {&white, &black};
    for (int side : {WHITE, BLACK}) {
        std::string why;
        if (handshake(&engines[side], *setups[side], stop, &game.identity[side], &why, &game.stopped)) continue;
        if (!game.stopped) forfeit(&game, side, Fault::CRASH, "engine " + why);
        game.end = std::chrono::system_clock::now();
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
        PlayedMove played{};
        std::string reply;
        LineStatus status = LineStatus::END;
        if (engine.send(position) && engine.send(go_command(clock, rules)))
            status = read_move(&engine, sent + clock[side] + rules.margin_ms, stop, &played, &reply);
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
        played.uci = move_text(move).text;
        played.san = move_to_san(&pos, move);
        played.ms = used;
        play_game_move(&pos, move);
        game.moves.push_back(played);
        position += " " + played.uci;
    }
    // Both are killed when they go out of scope; a finished game lets them quit first.
    for (MatchEngine& engine : engines) {
        if (game.stopped) engine.kill_now();
        else engine.finish();
    }
    game.end = std::chrono::system_clock::now();
    return game;
}
