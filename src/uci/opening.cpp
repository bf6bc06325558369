#include "uci/opening.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "board/draw.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "movegen/legal.h"
#include "engine/engine.h"
#include "uci/go.h"

namespace {

constexpr uint64_t SPLITMIX_INCREMENT = 0x9e3779b97f4a7c15ull;

uint64_t splitmix64(uint64_t* state) {
    uint64_t z = (*state += SPLITMIX_INCREMENT);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// One search of pos within nodes (0: no node limit) and depth (0: no depth limit).
SearchOutcome search_with_limit(Engine& engine, const Position* pos, int nodes, int depth) {
    GoParams params;
    std::memset(&params, 0, sizeof params);
    params.nodes = nodes;
    params.depth = depth;
    prepare_search(engine, pos, &params, "");  // no input is read: the position is searched alone
    engine.main_thread().poll_interval = NODE_BUDGET_POLL_INTERVAL;
    engine.search();
    const SearchResults& r = engine.results();
    return {r.best_move, r.last_score};
}

// Plays up to `plies` random legal moves on pos; false when the game ended on the way or at the
// end.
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

}  // namespace

GameRandom::GameRandom(uint64_t seed, uint64_t stream) {
    uint64_t mix = seed;
    state_ = splitmix64(&mix) ^ (stream * SPLITMIX_INCREMENT);
    splitmix64(&state_);
}

uint64_t GameRandom::next() { return splitmix64(&state_); }

uint32_t GameRandom::below(uint32_t bound) { return uint32_t((next() >> 32) * bound >> 32); }

SearchOutcome search_at_node_budget(Engine& engine, const Position* pos, int nodes) {
    const SearchOutcome found = search_with_limit(engine, pos, nodes, 0);
    if (found.score != -SCORE_INF) return found;
    return search_with_limit(engine, pos, 0, 1);
}

void play_game_move(Position* pos, Move move) {
    UndoRecord undo;
    make_move(pos, &undo, move);
    if (pos->fifty == 0) {
        // An irreversible move: no earlier position can repeat.
        pos->key_count = 0;
        pos->key_history[0] = pos->key;
    }
}

bool draw_opening(Engine& engine, const OpeningRecipe& recipe, GameRandom* random, Opening* opening) {
    const bool from_book = recipe.book && !recipe.book->empty();
    bool found = false;
    for (int attempt = 0; attempt < OPENING_ATTEMPTS; attempt++) {
        const char* fen =
            from_book ? (*recipe.book)[random->below(uint32_t(recipe.book->size()))].c_str() : START_FEN;
        Position pos;
        if (!read_position(&pos, fen, recipe.chess960)) continue;
        if (!play_random_plies(&pos, recipe.random_plies, random)) continue;
        const SearchOutcome check = search_at_node_budget(engine, &pos, recipe.check_nodes);
        if (check.move == 0) continue;
        opening->pos = pos;
        opening->check = check;
        found = true;
        if (std::abs(check.score) <= OPENING_SCORE_LIMIT) break;
    }
    return found;
}

bool opening_position_usable(const char* text, bool chess960) {
    Position pos;
    return read_position(&pos, text, chess960);
}

size_t keep_usable_openings(std::vector<std::string>* fens, bool chess960) {
    const size_t had = fens->size();
    std::erase_if(*fens, [&](const std::string& fen) { return !opening_position_usable(fen.c_str(), chess960); });
    return had - fens->size();
}

bool read_opening_file(const char* path, std::vector<std::string>* fens, std::string* error) {
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored)) {
        *error = std::string("the opening file ") + path + " does not exist";
        return false;
    }
    if (!std::filesystem::is_regular_file(path, ignored)) {
        // A device or a pipe could be endless.
        *error = std::string("cannot read the opening file ") + path + " (not a regular file)";
        return false;
    }
    std::ifstream in(path);
    if (!in) {
        *error = std::string("cannot read the opening file ") + path;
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
        *error = std::string("the opening file ") + path + " holds no position";
        return false;
    }
    return true;
}
