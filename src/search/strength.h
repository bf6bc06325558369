// Playing strength to choose (UCI_LimitStrength, UCI_Elo): a search limited in depth and nodes by
// the rating, which scores every root move that might be played, and a choice among those moves
// with a rating-scaled random preference, so that weaker levels make plausible mistakes.
#pragma once

#include <cstdint>
#include <functional>

#include "board/types.h"
#include "search/thread.h"

constexpr int STRENGTH_ELO_MIN = 1320;
constexpr int STRENGTH_ELO_MAX = 2850;
constexpr int STRENGTH_ELO_DEFAULT = STRENGTH_ELO_MAX;

// What one rating means for the search.
struct StrengthLevel {
    int32_t max_depth;   // iterations searched at most
    int64_t max_nodes;   // node budget of one search
    int32_t spread_cp;   // the largest loss, in centipawns, that a random preference can outweigh
};

// True when the options ask for limited play (limit_strength) at a rating (elo) below full
// strength, where the search of "go" is strength_search; at the top ratings, and with limited
// play off, the full search plays.
bool strength_search_wanted(const SearchOptions& options);

// The search parameters of a rating (clamped to the range): depth and nodes grow and the spread
// narrows with the rating.
StrengthLevel strength_level(int elo);

// Chooses the index of the move to play among count root moves, given each move's score (side to
// move's view) and whether that score is exact (1) or only an upper bound of a move too weak to be
// chosen (0). Moves scoring more than spread_cp below the best exact score are never chosen, a move
// that is mated is never chosen when another is not, a mate found is always played, and with every
// move mated the longest defence is. Among the rest, the highest score plus a random preference in
// 0..spread_cp wins; random_word draws it.
int strength_choose(const int* scores, const int* exact, int count, int spread_cp,
                    const std::function<uint64_t()>& random_word);

// The limited search of "go" over the root list (legal moves, or the "searchmoves" ones) when
// limited play is on, at the level of the limits' rating (options.elo): iterations up to the
// level's depth within the level's node budget and the clock, every plausible root move scored,
// then one chosen by strength_choose. Leaves the played move and its reply in the results'
// best_move / ponder_move, and prints the progress line of each iteration and, last, that of the
// move played; the status is ABORTED when the limits ended the
// search, and otherwise left for the caller to wait for "stop" or "ponderhit".
void strength_search(SearchThread* t, MoveList* list);
