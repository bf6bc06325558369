// The text of a move word, as the protocol and the diagnostic files write it.
#pragma once

#include "board/types.h"

// Long algebraic text of a move ("0000" for 0); static buffer, overwritten by the next call.
const char* move_to_text(Move move);
