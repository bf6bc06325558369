/*
 * Renders a game as PGN text: the tags, a blank line, then the moves wrapped to a fixed width.
 * game_pgn() writes the tags directly and hands each move, with its number and comment, to
 * PgnLines as a single word, so lines break only between moves. The helpers above it turn times
 * and scores into text, and no state is kept between calls.
 */
#include "tools/match_pgn.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/types.h"
#include "movegen/legal.h"

namespace {

constexpr size_t PGN_LINE_WIDTH = 79;
constexpr double CENTIPAWNS_PER_PAWN = 100.0;
constexpr double MS_PER_SECOND = 1000.0;

// The plies to mate of a "score mate" in moves: a mate in n moves is 2n - 1 plies away, being
// mated in n moves 2n.
int mate_plies(int mate) { return mate > 0 ? 2 * mate - 1 : -2 * mate; }

// "2027.01.03" and "2027-01-03T12:04:35 +0000" of a time, in UTC.
std::string calendar_text(std::chrono::system_clock::time_point time, bool with_clock) {
    // floor, unlike a plain cast, rounds towards the past even for times before 1970, so time -
    // day is never negative and the clock fields stay in range.
    const auto day = std::chrono::floor<std::chrono::days>(time);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss<std::chrono::seconds> clock{std::chrono::floor<std::chrono::seconds>(time - day)};
    char text[48];
    if (with_clock)
        std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d +0000", int(date.year()),
                      unsigned(date.month()), unsigned(date.day()), int(clock.hours().count()),
                      int(clock.minutes().count()), int(clock.seconds().count()));
    else
        std::snprintf(text, sizeof text, "%04d.%02u.%02u", int(date.year()), unsigned(date.month()),
                      unsigned(date.day()));
    return text;
}

// "hh:mm:ss" of a duration.
std::string duration_text(std::chrono::system_clock::duration duration) {
    // The fraction of a second is dropped: 3725.9 s counts as 3725 and gives "01:02:05". Hours are
    // not wrapped into days, so a long game can show more than 24.
    const long long s = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return text;
}

// Seconds as the shortest decimal ("5", "0.05").
std::string seconds_text(int64_t ms) {
    char text[32];
    // %g leaves out trailing zeros and a bare decimal point, so 5000 ms gives "5" and not "5.000".
    std::snprintf(text, sizeof text, "%g", double(ms) / MS_PER_SECOND);
    return text;
}

// Words joined by blanks into lines of at most PGN_LINE_WIDTH characters (a longer word alone).
class PgnLines {
public:
    void add(const std::string& word) {
        // The 1 is the blank that would join the word on: a line of 70 characters still takes a
        // word of 8 (79 in all), but a word of 9 starts a new line. An empty line takes a word of
        // any length.
        if (!line_.empty() && line_.size() + 1 + word.size() > PGN_LINE_WIDTH) {
            text_ += line_ + "\n";
            line_.clear();
        }
        line_ += (line_.empty() ? "" : " ") + word;
    }
    // Adds the unfinished last line without moving it into text_, so calling this changes nothing.
    std::string text() const { return text_ + line_ + "\n"; }

private:
    std::string text_;
    std::string line_;
};

}  // namespace

std::string move_comment(const PlayedMove& move) {
    char score[32] = "";
    // Mate is tested first because a mate score carries a score_cp of 0, which would otherwise
    // print as "+0.00". A mate of 3 gives "+M5".
    if (move.scored && move.mate != 0)
        std::snprintf(score, sizeof score, "%sM%d", move.mate > 0 ? "+" : "-", mate_plies(move.mate));
    else if (move.scored)
        std::snprintf(score, sizeof score, "%+.2f", double(move.score_cp) / CENTIPAWNS_PER_PAWN);
    char text[64];
    // An unscored move leaves score empty and gets depth 0, so the slash is there in either case.
    std::snprintf(text, sizeof text, "%s/%d %.3fs", score, move.scored ? move.depth : 0,
                  double(move.ms) / MS_PER_SECOND);
    return text;
}

std::string time_control_text(const MatchRules& rules) {
    return seconds_text(rules.base_ms) + "+" + seconds_text(rules.increment_ms);
}

std::string game_pgn(const GameOutcome& game, const std::string& white, const std::string& black,
                     const std::string& opening_fen, int round, const MatchRules& rules) {
    std::string pgn;
    auto tag = [&](const char* name, const std::string& value) {
        std::string escaped;
        for (char c : value) {
            // A bare quote would end the tag's value early, so it and the backslash get a
            // backslash in front: a"b is written a\"b.
            if (c == '"' || c == '\\') escaped += '\\';
            escaped += c;
        }
        pgn += std::string("[") + name + " \"" + escaped + "\"]\n";
    };
    tag("Event", "corvinet-tools match");
    tag("Site", "?");
    tag("Date", calendar_text(game.start, false));
    tag("Round", std::to_string(round));
    tag("White", white);
    tag("Black", black);
    tag("Result", result_text(game.result));
    const char* const side_tag[2][2] = {{"EngineWhiteName", "EngineWhiteAuthor"}, {"EngineBlackName", "EngineBlackAuthor"}};
    for (int side : {WHITE, BLACK}) {
        // An engine that sent no id line, perhaps because it failed to start, gets no tag rather
        // than an empty one.
        if (!game.identity[side].name.empty()) tag(side_tag[side][0], game.identity[side].name);
        if (!game.identity[side].author.empty()) tag(side_tag[side][1], game.identity[side].author);
    }
    tag("SetUp", "1");
    tag("FEN", opening_fen);
    tag("GameDuration", duration_text(game.end - game.start));
    tag("GameStartTime", calendar_text(game.start, true));
    tag("GameEndTime", calendar_text(game.end, true));
    tag("PlyCount", std::to_string(game.moves.size()));
    tag("Termination", game.termination);
    tag("TimeControl", time_control_text(rules));
    pgn += "\n";

    // Move numbers from the opening's: "9. Bg5", and "9... exd4" when Black begins.
    Position pos;
    read_position(&pos, opening_fen.c_str());
    // The full move number is the last field of a FEN, hence the search for the last blank. If
    // that field is not a number, as in a FEN ending in "-", atoi gives 0 and the check below
    // raises it to 1.
    const char* number_field = std::strrchr(opening_fen.c_str(), ' ');
    int number = number_field ? std::atoi(number_field + 1) : 1;
    if (number < 1) number = 1;
    // The position itself is never advanced: the SAN was stored when each move was played, so only
    // the side to move has to be tracked.
    int side = pos.side;
    PgnLines text;
    for (size_t i = 0; i < game.moves.size(); i++) {
        // The move number, the move and its comment stay on one line.
        std::string word;
        // White's moves always carry the number, Black's only when it opens the text. From Black
        // to move at 9 this gives "9... ", then "10. " for White, as the number rises after
        // Black's move.
        if (side == WHITE) word = std::to_string(number) + ". ";
        else if (i == 0) word = std::to_string(number) + "... ";
        word += game.moves[i].san + " {" + move_comment(game.moves[i]);
        // The closing brace is added only below, so the reason lands inside the last move's
        // comment.
        if (i + 1 == game.moves.size()) word += ", " + game.reason;
        text.add(word + "}");
        if (side == BLACK) number++;
        // Works because WHITE and BLACK are 0 and 1, as the arrays indexed by side also require.
        side ^= 1;
    }
    // Without moves there is no last comment to hold the reason, so it stands alone before the
    // result.
    if (game.moves.empty()) text.add("{" + game.reason + "}");
    text.add(result_text(game.result));
    return pgn + text.text() + "\n";
}
