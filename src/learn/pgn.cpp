/*
 * Parses PGN text into games and converts each game into training records. PgnReader::next walks
 * the text with one cursor and line counter shared by its helpers, gathering tags, main-line moves
 * and their comments, and noting the first fault instead of stopping. convert_pgn_game then
 * settles the result, variant and start position, replays the moves on a board and reads each
 * move's score with comment_score. Every run of scored moves becomes a record, and the records
 * reach the caller only once the whole game has been accepted.
 */
#include "learn/pgn.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "board/draw.h"
#include "board/fen.h"
#include "movegen/legal.h"
#include "movegen/san.h"

namespace {

constexpr int RESULT_UNKNOWN = -1;
constexpr int MATE_PLIES_MAX = SCORE_INF - GAME_SCORE_MATE_BOUND;  // the longest mate the range holds
// Clamping plain scores one below the mate bound keeps a huge evaluation from being read back as a
// mate.
constexpr int CENTIPAWN_LIMIT = GAME_SCORE_MATE_BOUND - 1;         // the largest score that is no mate
constexpr int64_t PAWNS_MAX = 1000000;   // a score's pawns saturate here (clamped further anyway)
constexpr int64_t MOVE_NUMBER_MAX = 100000;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// The characters that end a move symbol.
bool is_delimiter(char c) { return is_blank(c) || std::strchr("{}()[];$", c) != nullptr; }

// Everything else is unknown, "*" included.
int result_of(const std::string& text) {
    if (text == "1-0") return RESULT_WHITE_WINS;
    if (text == "0-1") return RESULT_BLACK_WINS;
    if (text == "1/2-1/2") return RESULT_DRAW;
    return RESULT_UNKNOWN;
}

// "*" needs its own test: it ends a game although result_of calls it unknown.
bool is_result_token(const std::string& symbol) { return symbol == "*" || result_of(symbol) != RESULT_UNKNOWN; }

// A symbol without the move number glued to its front ("12.e4" -> "e4", "12..." -> "").
std::string without_move_number(const std::string& symbol) {
    // The caller filters out result tokens first, so "1-0" and "1/2-1/2" do not get here.
    size_t digits = 0;
    while (digits < symbol.size() && is_digit(symbol[digits])) digits++;
    if (digits == 0) return symbol;
    if (digits == symbol.size()) return "";  // a bare number
    if (symbol[digits] != '.') return symbol;  // "0-0" and the like
    size_t at = digits;
    while (at < symbol.size() && symbol[at] == '.') at++;
    return symbol.substr(at);
}

std::string lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Whether a Variant tag names Chess960 (true) or standard chess (false); false in *known for any
// other variant.
bool variant_is_chess960(const std::string& tag, bool* known) {
    static const char* const STANDARD[] = {"", "standard", "chess", "normal"};
    static const char* const CHESS960[] = {"fischerandom", "chess960", "chess 960", "fischer random",
                                           "fischerrandom", "960"};
    // Lowercasing makes the match independent of case: "Chess960" and "chess960" are the same
    // variant. An empty tag counts as standard chess.
    const std::string name = lower(tag);
    *known = true;
    for (const char* s : STANDARD)
        if (name == s) return false;
    for (const char* s : CHESS960)
        if (name == s) return true;
    *known = false;
    return false;
}

// The move number of a FEN's last field, 1 when it has none or an unusable one.
int move_number_of(const std::string& fen) {
    const size_t blank = fen.find_last_of(' ');
    if (blank == std::string::npos) return 1;
    int64_t number = 0;
    size_t at = blank + 1;
    if (at == fen.size()) return 1;
    for (; at < fen.size(); at++) {
        if (!is_digit(fen[at])) return 1;
        number = number * 10 + (fen[at] - '0');
        // Tested after every digit, so a long run of digits cannot overflow. A FEN ending in "0
        // 23" gives 23; one ending in "0 100001" gives 1.
        if (number > MOVE_NUMBER_MAX) return 1;
    }
    return number > 0 ? int(number) : 1;
}

std::string record_fen(const Position* pos, int move_number) { return write_fen_with_counters(pos, move_number).text; }

// The move a PGN move text names: SAN, or failing that long algebraic ("e2e4", "e7e8q").
Move pgn_move(const Position* pos, const std::string& text) {
    const Move move = move_from_san(pos, text.c_str());
    // Only texts of four or five characters can be a from-square, a to-square and an optional
    // promotion letter; other lengths keep SAN's failure.
    if (move || text.size() < 4 || text.size() > 5) return move;
    MoveList list;
    gen_legal(pos, &list, 1);
    return find_move(&list, text.c_str());
}

// Digits from text[*at] on as a number, saturating at limit; false when there is none.
bool read_number(std::string_view text, size_t* at, int64_t limit, int64_t* value) {
    const size_t start = *at;
    *value = 0;
    // Clamping at each step prevents overflow while the remaining digits are still consumed, so
    // *at ends behind the whole number even when it is too large.
    while (*at < text.size() && is_digit(text[*at])) {
        *value = std::min(limit, *value * 10 + (text[*at] - '0'));
        (*at)++;
    }
    return *at > start;
}

// The "/depth" that follows a score.
bool depth_follows(std::string_view text, size_t at) {
    return at + 1 < text.size() && text[at] == '/' && is_digit(text[at + 1]);
}

}  // namespace

const std::string* PgnGame::tag(const char* name) const {
    for (const auto& [key, value] : tags)
        if (key == name) return &value;
    return nullptr;
}

void PgnReader::skip_blanks() {
    // Newlines are counted wherever they are consumed. Code that moves at_ past one without
    // raising line_ would make later fault messages name the wrong line.
    while (!at_end() && is_blank(peek())) {
        if (peek() == '\n') line_++;
        at_++;
    }
}

// Stops in front of the newline, leaving it for skip_blanks or skip_variation to count.
void PgnReader::skip_line() {
    while (!at_end() && peek() != '\n') at_++;
}

// A tag pair: [Name "value"], with \" and \\ escapes in the value. A malformed one is a fault,
// and the rest of its line is skipped.
bool PgnReader::read_tag(PgnGame* game) {
    at_++;  // '['
    while (!at_end() && (peek() == ' ' || peek() == '\t')) at_++;
    const size_t name_start = at_;
    while (!at_end() && (std::isalnum(static_cast<unsigned char>(peek())) || peek() == '_')) at_++;
    std::string name(text_.substr(name_start, at_ - name_start));
    while (!at_end() && (peek() == ' ' || peek() == '\t')) at_++;
    bool good = !name.empty() && !at_end() && peek() == '"';
    std::string value;
    if (good) {
        at_++;
        // The value has to close on its own line. The newline is left unread, so a missing quote
        // costs one line and not the tags after it.
        for (;;) {
            if (at_end() || peek() == '\n') {
                good = false;
                break;
            }
            char c = text_[at_++];
            if (c == '"') break;
            if (c == '\\' && !at_end() && (peek() == '"' || peek() == '\\')) c = text_[at_++];
            value += c;
        }
    }
    while (good && !at_end() && (peek() == ' ' || peek() == '\t')) at_++;
    good = good && !at_end() && peek() == ']';
    if (!good) {
        // The first fault is kept, since later ones may only follow from it.
        if (game->fault.empty()) game->fault = "malformed tag on line " + std::to_string(line_);
        skip_line();
        return false;
    }
    at_++;
    game->tags.emplace_back(std::move(name), std::move(value));
    return true;
}

// A {comment}: the comment of the last move when that has none yet.
void PgnReader::read_comment(PgnGame* game) {
    const uint64_t first_line = line_;
    at_++;  // '{'
    const size_t start = at_;
    while (!at_end() && peek() != '}') {
        if (peek() == '\n') line_++;
        at_++;
    }
    const std::string_view comment = text_.substr(start, at_ - start);
    if (at_end()) {
        if (game->fault.empty()) game->fault = "comment from line " + std::to_string(first_line) + " not closed";
    } else {
        at_++;  // '}'
    }
    // A comment before the first move is dropped. One that follows a variation still belongs to
    // the last main-line move, because variations add no moves.
    if (!game->moves.empty() && game->moves.back().comment.empty()) game->moves.back().comment = comment;
}

// A (variation), nested ones and their comments included: skipped.
void PgnReader::skip_variation(PgnGame* game) {
    const uint64_t first_line = line_;
    // The cursor is still on the opening parenthesis, so the first pass raises depth to 1. In "(a
    // (b) c)" depth runs 1, 2, 1, 0 and the last parenthesis returns.
    int depth = 0;
    while (!at_end()) {
        const char c = text_[at_++];
        if (c == '\n') line_++;
        else if (c == '(') depth++;
        else if (c == ')' && --depth == 0) return;
        else if (c == '{') {
            // Parentheses inside a comment must not change depth, so the comment is skipped whole.
            while (!at_end() && peek() != '}') {
                if (peek() == '\n') line_++;
                at_++;
            }
            if (!at_end()) at_++;
        } else if (c == ';') {
            skip_line();
        }
    }
    if (game->fault.empty()) game->fault = "variation from line " + std::to_string(first_line) + " not closed";
}

std::string PgnReader::read_symbol() {
    const size_t start = at_;
    while (!at_end() && !is_delimiter(peek())) at_++;
    return std::string(text_.substr(start, at_ - start));
}

bool PgnReader::next(PgnGame* game) {
    *game = PgnGame{};
    bool started = false;      // a tag or movetext of this game read
    bool in_movetext = false;  // a move, variation or result read
    // Records the line of the first tag, variation or symbol. Comments do not call it, so a
    // comment left over after a result token does not begin a game by itself.
    auto start = [&]() {
        if (!started) game->line = line_;
        started = true;
    };
    for (;;) {
        skip_blanks();
        if (at_end()) break;
        const char c = peek();
        if (c == '%' && (at_ == 0 || text_[at_ - 1] == '\n')) {
            skip_line();  // an escape line
        } else if (c == ';') {
            skip_line();
        } else if (c == '[') {
            // The bracket stays unread, so the following call begins with this tag. This is how a
            // game without a result token ends.
            if (in_movetext) break;  // the tags of the next game
            start();
            read_tag(game);
        } else if (c == '{') {
            read_comment(game);
        } else if (c == '(') {
            start();
            in_movetext = true;
            skip_variation(game);
        } else if (c == '$') {
            at_++;
            while (!at_end() && is_digit(peek())) at_++;
        } else if (is_delimiter(c)) {
            // Consuming the character keeps the loop moving. Before a game has begun it is
            // ignored, not held against the next one.
            at_++;  // a stray ')', '}' or ']'
            if (started && game->fault.empty()) game->fault = std::string("stray '") + c + "' on line " + std::to_string(line_);
        } else {
            start();
            in_movetext = true;
            // The symbol has at least one character, because c is no delimiter; the cursor
            // therefore advances on every pass.
            const std::string symbol = read_symbol();
            if (is_result_token(symbol)) {
                // Reading stops right behind the token, and whatever follows it is left to the
                // next call.
                game->termination = symbol;
                break;
            }
            const std::string move = without_move_number(symbol);
            // Bare numbers such as "12" or "12..." come back empty and add no move.
            if (!move.empty()) game->moves.push_back(PgnMove{move, ""});
        }
    }
    // False means only blanks, comments or other ignored text were left. A faulty game still
    // returns true, so callers have to look at its fault.
    return started;
}

bool comment_score(std::string_view comment, int* score) {
    size_t at = 0;
    while (at < comment.size() && is_blank(comment[at])) at++;
    int sign = 1;
    if (at < comment.size() && (comment[at] == '+' || comment[at] == '-')) sign = comment[at++] == '-' ? -1 : 1;
    int64_t whole = 0;
    if (at < comment.size() && comment[at] == 'M') {
        at++;
        // A distance of 0 is refused, and a distance too long is cut to MATE_PLIES_MAX, which puts
        // the score exactly on the mate bound. "-M2/20" gives -(SCORE_INF - 2).
        if (!read_number(comment, &at, MATE_PLIES_MAX, &whole) || whole == 0 || !depth_follows(comment, at))
            return false;
        *score = sign * (SCORE_INF - int(whole));
        return true;
    }
    // Text such as "book" or "/0" has no digits here and so counts as unscored.
    if (!read_number(comment, &at, PAWNS_MAX, &whole)) return false;
    int64_t centipawns = whole * 100;
    if (at < comment.size() && comment[at] == '.') {
        // The fraction: its first two digits are the centipawns, the third rounds them.
        at++;
        // "1.995/10" starts at 100, adds 90 and 9, and the third digit rounds it up to 200.
        // "0.3/8" gives 30. Further digits are read but change nothing.
        int digits = 0;
        for (; at < comment.size() && is_digit(comment[at]); at++, digits++) {
            const int digit = comment[at] - '0';
            if (digits == 0) centipawns += digit * 10;
            else if (digits == 1) centipawns += digit;
            else if (digits == 2 && digit >= 5) centipawns++;
        }
        if (digits == 0) return false;
    }
    // Requiring the depth keeps an ordinary comment that starts with a number, such as "2 pawns
    // up", from passing as a score.
    if (!depth_follows(comment, at)) return false;
    *score = sign * int(std::min<int64_t>(centipawns, CENTIPAWN_LIMIT));
    return true;
}

PgnSkip convert_pgn_game(const PgnGame& game, std::vector<GameRecord>* records, uint64_t* unscored) {
    if (!game.fault.empty()) return {"malformed text", game.fault};

    const std::string* result_tag = game.tag("Result");
    const int tag_result = result_tag ? result_of(*result_tag) : RESULT_UNKNOWN;
    const int movetext_result = result_of(game.termination);
    // Two known results must agree. If only one is known, it is used, so a "*" on either side does
    // not reject the game.
    if (tag_result != RESULT_UNKNOWN && movetext_result != RESULT_UNKNOWN && tag_result != movetext_result)
        return {"results disagree", "Result \"" + *result_tag + "\" but the moves end in " + game.termination};
    const int result = tag_result != RESULT_UNKNOWN ? tag_result : movetext_result;
    if (result == RESULT_UNKNOWN)
        return {"unknown result", result_tag ? "Result \"" + *result_tag + "\"" : "no Result tag"};

    bool chess960 = false;
    if (const std::string* variant = game.tag("Variant")) {
        bool known = false;
        chess960 = variant_is_chess960(*variant, &known);
        if (!known) return {"unsupported variant", *variant};
    }
    const std::string* fen_tag = game.tag("FEN");
    const std::string start = fen_tag ? *fen_tag : START_FEN;
    Position pos;
    if (!read_position(&pos, start.c_str(), chess960))
        return {"bad FEN", start};
    // Counted here from the start FEN's last field, so that each record's FEN gets the right move
    // number.
    int move_number = move_number_of(start);

    // Records gather here first: an illegal move late in the game returns without having touched
    // the caller's vector or counter.
    std::vector<GameRecord> made;
    bool open = false;  // made.back() takes the next scored ply
    uint64_t plies_unscored = 0;
    for (size_t ply = 0; ply < game.moves.size(); ply++) {
        const PgnMove& text = game.moves[ply];
        const Move move = pgn_move(&pos, text.text);
        if (!move)
            return {"illegal move", "'" + text.text + "' at ply " + std::to_string(ply + 1) + " in " + write_fen(&pos).text};
        int score = 0;
        if (comment_score(text.comment, &score)) {
            // A new record starts after a gap or when the current one is full, as its ply count is
            // stored in 16 bits. With plies 1 to 3 and 5 scored, the second record starts from the
            // position before ply 5.
            if (!open || made.back().plies.size() >= size_t(GAME_MAX_PLIES)) {
                made.emplace_back();
                made.back().result = uint8_t(result);
                made.back().chess960 = chess960;
                made.back().fen = record_fen(&pos, move_number);
                if (made.back().fen.size() >= size_t(GAME_FEN_CAPACITY)) return {"bad FEN", made.back().fen};
                open = true;
            }
            // The comment gives the mover's view, so Black's scores change sign: +0.35 by Black is
            // stored as -35.
            const int white_score = pos.side == WHITE ? score : -score;
            made.back().plies.push_back(GamePly{encode_game_move(move), int16_t(white_score)});
        } else {
            plies_unscored++;
            // Closing the record is essential: its plies are replayed in sequence from its FEN, so
            // a missing move would put the later ones on the wrong position.
            open = false;
        }
        // The move number rises after Black's move, and the side is read before the move is played
        // because playing it passes the turn.
        if (pos.side == BLACK) move_number++;
        play_game_move(&pos, move);
    }
    if (made.empty()) return {"no scored move", std::to_string(game.moves.size()) + " moves"};
    // Nothing can reject the game from here on, so the records and the count are handed over
    // together.
    for (GameRecord& record : made) records->push_back(std::move(record));
    *unscored += plies_unscored;
    return {};
}
