// The test tables (tests/data/syzygy, copied from the full set) and the facts the tablebase
// tests share about them.
#pragma once

#include <string>

// The folder of the test tables: 3- and 4-piece tables of seven materials.
inline const std::string TABLES = std::string(CORVINET_TEST_DATA_DIR) + "/syzygy";
// The engine's report when it has loaded them.
inline const std::string TABLES_FOUND =
    "info string Syzygy tablebases: 7 WDL and 7 DTZ tables, largest 4 pieces";
// A won rook ending: a1a4 is the only move to dtz 21.
constexpr const char* KRVK_WIN = "8/8/8/8/8/2k5/8/R3K3 w - - 0 1";
