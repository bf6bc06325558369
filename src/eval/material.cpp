// Material table construction.
#include "eval/material.h"

MaterialTable material_table;

int material_phase(int minors, int rooks, int queens) {
    int missing_queens = 2 - queens;
    int missing_heavies = missing_queens + 4 - rooks;
    int missing_pieces = missing_heavies + 8 - minors;
    int phase = 32 - missing_pieces - (missing_pieces > 6 ? missing_pieces - 6 : 0) -
                2 * missing_heavies - 2 * missing_queens;
    if (phase < 0) phase = 0;
    if (phase > 32) phase = 32;
    return phase;
}

int drawishness(int, int, int, int, int, int, int, int, int, int) {
    return 0;
}

void material_init() {
}
