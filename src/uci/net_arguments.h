// The evaluation a command line asks for, read the same way by the engine's bench and every tool:
// "--nnue" (the learned evaluation with the built-in net), "--net FILE" (the learned evaluation
// with a net file), or neither (the hand-tuned evaluation).
#pragma once

#include <string>

#include "nnue/active_net.h"

struct NetArguments {
    bool use_nnue = false;  // the learned evaluation
    std::string net_file;   // its net file; empty: the built-in net
};

// Takes every "--nnue" and "--net FILE" out of argv[0..*argc), wherever they stand (the other
// arguments keep their order, and *argc counts them). True with *net set; false when "--net" ends
// the arguments, with "<command>: --net needs a net file" on standard error.
bool take_net_arguments(const char* command, int* argc, char** argv, NetArguments* net);

// Makes the net file of arguments the net in *net when it names one (*net is left as it was
// otherwise: the built-in net of a new ActiveNet). False, with "<command>: the net FILE was
// refused (<reason>)" on standard error, when the file is not a net.
bool load_net_arguments(const char* command, const NetArguments& arguments, ActiveNet* net);
