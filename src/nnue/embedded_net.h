// The default net's file, built into the program (cmake/embed_net.cmake writes its bytes from
// nets/default.nnue when the engine is built).
#pragma once

#include <cstddef>

extern const unsigned char NNUE_EMBEDDED_NET[];
extern const size_t NNUE_EMBEDDED_NET_SIZE;
