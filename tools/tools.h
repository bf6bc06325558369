// Developer tools: each subcommand takes the arguments after its name and returns the exit code.
#pragma once

#include <string>

int tool_key(int argc, char** argv);
int tool_fen(int argc, char** argv);
int tool_perft(int argc, char** argv);
int tool_eval(int argc, char** argv);
int tool_bench(int argc, char** argv);
int tool_evalbench(int argc, char** argv);
int tool_tb(int argc, char** argv);  // in builds with tablebase support only
int tool_datagen(int argc, char** argv);
int tool_data(int argc, char** argv);
int tool_train(int argc, char** argv);
int tool_match(int argc, char** argv);

// Joins argv[0..argc) with blanks, so a FEN may be passed quoted or as separate words.
std::string tools_join(int argc, char** argv);
