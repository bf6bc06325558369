#include "learn/selfplay.h"

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "board/bitboard.h"
#include "board/draw.h"
#include "board/fen.h"
#include "movegen/attacks.h"
#include "movegen/legal.h"
#include "search/root.h"
#include "uci/bench.h"
#include "uci/go.h"
#include "uci/uci.h"
#include "util/log.h"

namespace {

constexpr uint64_t SPLITMIX_INCREMENT = 0x9e3779b97f4a7c15ull;

uint64_t splitmix64(uint64_t* state) {
    uint64_t z = (*state += SPLITMIX_INCREMENT);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// What the search at the node budget says of a position: its move and its score for the side to
// move.
struct SearchOutcome {
    Move move;
    int score;
};

SearchOutcome search_with_limit(const Position* pos, int nodes, int depth) {
    GoParams params;
    std::memset(&params, 0, sizeof params);
    params.nodes = nodes;
    params.depth = depth;
    prepare_search(pos, &params, "");
    search_control.poll_input = nullptr;  // no input is read: the games are played alone
    search_thread.poll_interval = SELFPLAY_POLL_INTERVAL;
    iterative_deepening(&search_thread);
    const SearchResults& r = search_control.results;
    return {r.best_move, r.last_score};
}

// The move and score of the last iteration finished within the node budget; when the budget
// ends even the first iteration (a few checks and captures can take thousands of nodes), that
// first iteration's, searched to its end.
SearchOutcome search_position(const Position* pos, int nodes) {
    const SearchOutcome found = search_with_limit(pos, nodes, 0);
    if (found.score != -SCORE_INF) return found;
    return search_with_limit(pos, 0, 1);
}

// Plays up to `plies` random legal moves on pos; false when the game ended on the way.
bool play_random_plies(Position* pos, int plies, GameRandom* random) {
    for (int i = 0; i < plies; i++) {
        MoveList list;
        gen_legal(pos, &list, 0);
        if (list.count == 0) return false;
        play_game_move(pos, list.items[random->below(uint32_t(list.count))].move);
    }
    MoveList list;
    gen_legal(pos, &list, 0);
    return list.count > 0 && !is_draw_by_rule(pos);
}

// Counts plies in a row that meet a condition.
struct Streak {
    int length = 0;
    void update(bool holds) { length = holds ? length + 1 : 0; }
};

}  // namespace

void selfplay_init(int hash_mb) {
    static EngineOptions selfplay_options = {0, 0, 0, 0, 1};
    options = &selfplay_options;
    build_static_tables();
    log_set_console(0);
    allocate_bench_tables(uint64_t(hash_mb));
}

GameRandom::GameRandom(uint64_t seed, uint64_t stream) {
    uint64_t mix = seed;
    state_ = splitmix64(&mix) ^ (stream * SPLITMIX_INCREMENT);
    splitmix64(&state_);
}

uint64_t GameRandom::next() { return splitmix64(&state_); }

uint32_t GameRandom::below(uint32_t bound) { return uint32_t((next() >> 32) * bound >> 32); }

bool insufficient_material(const Position* pos) {
    if (pos->pawns | pos->rooks | pos->queens) return false;
    return popcount(pos->knights | pos->bishops) <= 1;
}

GameRecord play_selfplay_game(const SelfPlaySettings& settings, uint64_t index) {
    GameRandom random(settings.seed, index);
    clear_bench_tables();

    // The opening: random plies from the start position or a line of the opening file, drawn
    // again while the game would be over or decided before it began.
    Position pos;
    SearchOutcome first = {0, 0};
    for (int attempt = 0; attempt < OPENING_ATTEMPTS; attempt++) {
        const char* fen = settings.openings.empty()
                              ? START_FEN
                              : settings.openings[random.below(uint32_t(settings.openings.size()))].c_str();
        if (!read_fen(&pos, fen, settings.chess960)) continue;
        if (!play_random_plies(&pos, settings.random_plies, &random)) continue;
        first = search_position(&pos, settings.nodes);
        if (first.move != 0 && std::abs(first.score) <= OPENING_SCORE_LIMIT) break;
    }

    GameRecord game;
    game.chess960 = settings.chess960;
    game.fen = write_fen(&pos);
    game.fen += " ";
    game.fen += std::to_string(pos.fifty);
    game.fen += " 1";
    game.result = RESULT_DRAW;

    Streak white_ahead, black_ahead, level;
    SearchOutcome found = first;
    for (int ply = 0;; ply++) {
        MoveList list;
        gen_legal(&pos, &list, 0);
        if (list.count == 0) {
            if (in_check(&pos)) game.result = pos.side == WHITE ? RESULT_BLACK_WINS : RESULT_WHITE_WINS;
            break;
        }
        if (is_draw_by_rule(&pos) || insufficient_material(&pos) || ply >= SELFPLAY_MAX_PLIES) break;
        if (ply > 0) found = search_position(&pos, settings.nodes);
        if (found.move == 0) break;  // cannot happen with a legal move to play; ends the game safely
        const int white_score = pos.side == WHITE ? found.score : -found.score;
        game.plies.push_back(GamePly{encode_game_move(found.move), int16_t(white_score)});

        white_ahead.update(white_score >= WIN_ADJUDICATION_SCORE);
        black_ahead.update(white_score <= -WIN_ADJUDICATION_SCORE);
        level.update(ply >= DRAW_ADJUDICATION_START_PLY && std::abs(white_score) <= DRAW_ADJUDICATION_SCORE);
        if (white_ahead.length >= WIN_ADJUDICATION_PLIES) {
            game.result = RESULT_WHITE_WINS;
            break;
        }
        if (black_ahead.length >= WIN_ADJUDICATION_PLIES) {
            game.result = RESULT_BLACK_WINS;
            break;
        }
        if (level.length >= DRAW_ADJUDICATION_PLIES) break;
        play_game_move(&pos, found.move);
    }
    return game;
}

bool read_opening_file(const char* path, std::vector<std::string>* fens) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "cannot read the opening file %s\n", path);
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        // The first four fields: board, side, castling, en passant.
        std::string fen;
        size_t at = 0;
        for (int field = 0; field < 4; field++) {
            at = line.find_first_not_of(" \t\r", at);
            if (at == std::string::npos) break;
            const size_t end = line.find_first_of(" \t\r;", at);
            if (field) fen += ' ';
            fen += line.substr(at, end == std::string::npos ? std::string::npos : end - at);
            at = end;
            if (field == 3) fens->push_back(fen);
            if (at == std::string::npos) break;
        }
    }
    if (fens->empty()) {
        std::fprintf(stderr, "the opening file %s holds no position\n", path);
        return false;
    }
    return true;
}
