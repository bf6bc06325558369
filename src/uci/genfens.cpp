/*
 * Turns the words after "genfens" into printed opening positions. The line is parsed and the book
 * loaded before any engine is built, so a bad argument or book ends the command with a report and
 * no search. A separate engine then serves all the openings of the command. For opening number i a
 * random stream is made from the seed and i, draw_opening plays and checks a position with it, and
 * genfens_fen writes the line.
 */
#include "uci/genfens.h"

#include <cinttypes>
#include <cstring>
#include <vector>

#include "board/fen.h"
#include "book/opening_file.h"
#include "engine/engine.h"
#include "uci/opening.h"
#include "uci/uci.h"
#include "util/log.h"
#include "util/random.h"

namespace {

const char* const GENFENS_USAGE = "usage: genfens N seed S book <None|file>";
constexpr int MAX_DECIMAL_DIGITS = 20;  // 18446744073709551615, the largest 64-bit number

// The whole of text as an unsigned decimal number of 64 bits; false for anything else (a sign,
// other characters, no digits, a value beyond 64 bits).
bool parse_decimal(const std::string& text, uint64_t* value) {
    // Leading zeros count towards the 20 characters, so a longer text is refused even when its
    // value is small.
    if (text.empty() || text.size() > size_t(MAX_DECIMAL_DIGITS)) return false;
    uint64_t result = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const uint64_t digit = uint64_t(c - '0');
        // Tests before multiplying, as the product could wrap around. With result
        // 1844674407370955161 a digit 5 passes and gives the largest value; for a digit 6 the
        // bound drops to 1844674407370955160 and the text is refused.
        if (result > (UINT64_MAX - digit) / 10) return false;
        result = result * 10 + digit;
    }
    *value = result;
    return true;
}

// The blank-separated words of text.
std::vector<std::string> words_of(const char* text) {
    std::vector<std::string> words;
    const char* p = text;
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') p++;
        // Blanks are skipped before this test, so trailing blanks add no empty word and a blank
        // text gives an empty list.
        if (!*p) return words;
        const char* start = p;
        while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') p++;
        words.emplace_back(start, size_t(p - start));
    }
}

void report(const std::string& message) {
    // The colon after "genfens" tells these messages from the opening lines, which have a FEN
    // there.
    log_printf(LOG_CONSOLE | LOG_FILE, "info string genfens: %s\n", message.c_str());
}

// The engine genfens searches with: the options of the engine it is run from (its Hash size above
// all), searching on one thread at full strength, without the book, contempt or several lines.
EngineOptions genfens_options(const EngineOptions& options) {
    EngineOptions own = options;
    own.own_book = false;
    own.contempt = 0;
    own.multi_pv = 1;
    own.limit_strength = false;
    // Several threads would make a search's result depend on their timing, and with it which
    // openings are accepted.
    own.threads = 1;
    return own;
}

// The book's usable FENs, or false with the reason reported.
bool load_book(const std::string& path, bool chess960, std::vector<std::string>* fens) {
    std::string error;
    if (!read_opening_file(path.c_str(), fens, &error)) {
        report(error);
        return false;
    }
    const size_t refused = keep_usable_openings(fens, chess960);
    if (refused) report(std::to_string(refused) + " positions of " + path + " refused");
    // An empty list must stop here: draw_opening takes an empty book for no book and would start
    // from the start position instead.
    if (fens->empty()) {
        report(path + " holds no usable position");
        return false;
    }
    return true;
}

}  // namespace

// On false the request may already hold the count or the seed read before the error, so it is to
// be used on true alone.
bool parse_genfens(const char* text, GenfensRequest* request, std::string* error) {
    const std::vector<std::string> words = words_of(text);
    *request = GenfensRequest{};
    // The order matters: words[0] exists once the list is known not to be empty, and the range is
    // tested on a count that was parsed.
    if (words.empty() || !parse_decimal(words[0], &request->count) || request->count < 1 ||
        request->count > GENFENS_MAX_COUNT) {
        *error = "N must be a number 1.." + std::to_string(GENFENS_MAX_COUNT) + " (" + GENFENS_USAGE + ")";
        return false;
    }
    bool seen_seed = false, seen_book = false;
    // Steps over key and value together: in "100 seed 7 book a.epd" the keys are words 1 and 3.
    for (size_t i = 1; i < words.size(); i += 2) {
        const std::string& key = words[i];
        const bool has_value = i + 1 < words.size();
        // A second "seed" fails this test and ends in the last branch as an unexpected word;
        // "book" works the same way.
        if (key == "seed" && !seen_seed) {
            if (!has_value || !parse_decimal(words[i + 1], &request->seed)) {
                *error = "the seed must be a whole number 0.." + std::to_string(UINT64_MAX);
                return false;
            }
            seen_seed = true;
        } else if (key == "book" && !seen_book) {
            if (!has_value) {
                *error = std::string("book needs a file or None (") + GENFENS_USAGE + ")";
                return false;
            }
            const std::string& value = words[i + 1];
            // Just these two spellings mean no book; "NONE" would be taken as a path.
            request->book = value == "None" || value == "none" ? "" : value;
            seen_book = true;
        } else {
            *error = "unexpected '" + key + "' (" + GENFENS_USAGE + ")";
            return false;
        }
    }
    if (!seen_seed) {
        *error = std::string("a seed is needed (") + GENFENS_USAGE + ")";
        return false;
    }
    return true;
}

std::string genfens_fen(const Position* pos, int plies) {
    const int start_side = plies % 2 ? pos->side ^ 1 : pos->side;
    // Black moving first counts as one ply already gone. From White's move, 8 plies give 1 + 8 / 2
    // = 5; from Black's, 4 plies give 1 + 5 / 2 = 3.
    const int move_number = 1 + (plies + (start_side == BLACK ? 1 : 0)) / 2;
    return write_fen_with_counters(pos, move_number).text;
}

void genfens_command(const Engine& from, const char* text) {
    const EngineOptions& options = from.options();
    GenfensRequest request;
    std::string error;
    if (!parse_genfens(text, &request, &error)) {
        report(error);
        return;
    }
    const bool chess960 = options.chess960;
    std::vector<std::string> book;
    if (!request.book.empty() && !load_book(request.book, chess960, &book)) return;

    OpeningRecipe recipe;
    // The recipe holds a pointer, so the book has to outlive the loop below.
    recipe.book = &book;
    recipe.chess960 = chess960;
    recipe.random_plies = book.empty() ? GENFENS_RANDOM_PLIES : GENFENS_BOOK_RANDOM_PLIES;
    recipe.check_nodes = GENFENS_CHECK_NODES;
    Engine engine(genfens_options(options));  // new tables: the same openings whatever was searched before
    engine.evaluate_as(from);
    for (uint64_t i = 0; i < request.count; i++) {
        // A new stream for this index keeps its random numbers independent of how many attempts
        // the earlier openings took.
        GameRandom random(request.seed, i);
        Opening opening;
        bool drawn;
        {
            // The inner braces end this object's life before anything is reported or printed
            // below.
            ThreadConsoleOff quiet;  // the searches print nothing of their own
            drawn = draw_opening(engine, recipe, &random, &opening);
        }
        if (!drawn) {
            report("no playable opening found after " + std::to_string(i) +
                   " openings (every line of the book ends in the random plies)");
            return;
        }
        log_printf(LOG_CONSOLE | LOG_FILE, "info string genfens %s\n",
                   genfens_fen(&opening.pos, recipe.random_plies).c_str());
    }
}
