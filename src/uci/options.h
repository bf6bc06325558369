// The engine's UCI options. One table gives each option's name, type, range, default and what
// puts a new value into effect; the "uci" reply is printed from it and "setoption" is dispatched
// by it. Every option's value is kept in one place, the engine's options (engine/options.h); a
// search reads the part it needs from the snapshot that "go" takes of it (SearchOptions,
// search/state.h).
#pragma once

#include <cstdint>
#include <string>

#include "engine/options.h"

class Engine;

// Every option's default value, as the table gives it.
EngineOptions option_defaults();

// Prints the "uci" reply's option lines, one per option of the table, in its order; a tuning
// build then adds the net's parameter set (uci/tune_options.h).
void print_options();

// Handles "setoption" for engine (text: the words after "setoption"): the option whose name the
// text after "name " starts with, compared without regard to case, takes the value after "value "
// (a check option's "true" or "false" also in any case) and is put into effect. An unknown name is
// ignored, and so is a line without a value for an option that needs one. A value the option
// cannot take is answered with an "info string" and changes nothing. A tuning build then tries the
// values of the engine's net parameter set (tune_setoption).
void setoption_command(Engine& engine, const char* text);
