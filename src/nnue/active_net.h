// The net the learned evaluation uses: the default net built into the program, or one read from
// a file (the EvalFile option). It is changed only between searches; every search thread reads
// the same parameters.
#pragma once

#include <string>

#include "nnue/net_file.h"

// The text of EvalFile that names the built-in net.
constexpr const char* NNUE_BUILT_IN_NAME = "<built-in>";

// The parameters in use: the built-in net until a file has been loaded.
const NetParameters& nnue_active_net();

// Reads the net file at path and makes it the one in use. False, with the reason in *error,
// when the file is missing, not a regular file, unreadable, or not a net of a shape this engine
// runs (wrong size, header, checksum or weights); the net in use then stays.
bool nnue_load_net_file(const std::string& path, std::string* error);

// Makes the built-in net the one in use again.
void nnue_use_built_in_net();

// What is in use, for messages: "built-in net <id>" or "<path> (net <id>)", the latter with the
// net's shape for a shape other than the built-in net's ("<path> (net <id>, 512 hidden, mirrored)").
const std::string& nnue_active_net_name();
