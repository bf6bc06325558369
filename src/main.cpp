// Corvinet: a UCI chess engine. Takes no arguments; everything is set through UCI options.
#include "uci/uci.h"

int main() {
    engine_startup();
    command_loop();
}
