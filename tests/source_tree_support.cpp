// Reading the facts kept once in files of the source tree.
#include "source_tree_support.h"

#include <fstream>
#include <sstream>

std::string source_file_text(const std::string& path) {
    std::ifstream in(std::string(CORVINET_SOURCE_DIR) + "/" + path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return in ? text.str() : std::string();
}

std::string engine_version() {
    const std::string text = source_file_text("VERSION");
    return text.substr(0, text.find('\n'));
}
