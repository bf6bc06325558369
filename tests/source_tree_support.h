// Facts kept once in files of the source tree, read by the tests that check the programs and the
// documents against them.
#pragma once

#include <string>

// The whole text of a file of the source tree, by its path from the top ("doc/corvinet.6"); empty
// when it cannot be read.
std::string source_file_text(const std::string& path);

// The engine's version, the first line of the file VERSION ("1.2"); empty when it cannot be read.
std::string engine_version();
