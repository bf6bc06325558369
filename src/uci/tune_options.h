// The tuning build's options: the net's parameter set (search/tuned_params.h) as UCI spin options,
// and the "spsa" command that prints the SPSA input line of each value a tuner moves. The set is
// the engine's (Engine::param_set): other engines of the process keep theirs. A build without
// tuning (TUNING_IN_BUILD false, every release) has neither.
#pragma once

class Engine;

// Prints the "uci" reply's line of every value of the net's set: "option name <name> type spin
// min <min> max <max> default <the set's starting value>".
void print_tune_options();

// The "setoption" of a value of the engine's net set: name is the text after "name ", value the text
// after "value " (null when the line has none). The name is the whole option name up to
// " value" (or the end), in any case. Returns false when it names no value of the set. A value
// outside the range, or no number, is answered with an "info string" and the set stays; a
// line without a value changes nothing. Never while a search runs.
bool tune_setoption(Engine& engine, const char* name, const char* value);

// Handles "spsa": one line "name, int, value, min, max, c_end, r_end" for every value of the
// engine's net set that SPSA tunes, with the set's value now.
void spsa_command(const Engine& engine);
