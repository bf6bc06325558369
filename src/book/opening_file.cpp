/*
 * Turns a text file of positions into four-field strings, and weeds out those that do not parse as
 * positions. Reading splits lines without checking any chess rule, so read_opening_file can
 * succeed with strings that keep_usable_openings then drops. Only that second step depends on the
 * Chess960 setting.
 */
#include "book/opening_file.h"

#include <filesystem>
#include <fstream>

#include "movegen/legal.h"

bool opening_position_usable(const char* text, bool chess960) {
    Position pos;
    return read_position(&pos, text, chess960);
}

size_t keep_usable_openings(std::vector<std::string>* fens, bool chess960) {
    const size_t had = fens->size();
    std::erase_if(*fens, [&](const std::string& fen) { return !opening_position_usable(fen.c_str(), chess960); });
    return had - fens->size();
}

bool read_opening_file(const char* path, std::vector<std::string>* fens, std::string* error) {
    // The overloads taking an error code report failure through it instead of throwing; a path
    // whose status cannot be read then counts as not existing.
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored)) {
        *error = std::string("the opening file ") + path + " does not exist";
        return false;
    }
    if (!std::filesystem::is_regular_file(path, ignored)) {
        // A device or a pipe could be endless.
        *error = std::string("cannot read the opening file ") + path + " (not a regular file)";
        return false;
    }
    std::ifstream in(path);
    if (!in) {
        *error = std::string("cannot read the opening file ") + path;
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        // The first four fields: board, side, castling, en passant.
        std::string fen;
        size_t at = 0;
        for (int field = 0; field < 4; field++) {
            at = line.find_first_not_of(" \t\r", at);
            if (at == std::string::npos) break;
            // A semicolon ends a field as a blank does, so "w - -; id" gives "-" as its last
            // field, not "-;".
            const size_t end = line.find_first_of(" \t\r;", at);
            if (field) fen += ' ';
            fen += line.substr(at, end == std::string::npos ? std::string::npos : end - at);
            at = end;
            // Stored only once the fourth field is reached, so blank or shorter lines add nothing.
            if (field == 3) fens->push_back(fen);
            if (at == std::string::npos) break;
        }
    }
    if (fens->empty()) {
        *error = std::string("the opening file ") + path + " holds no position";
        return false;
    }
    return true;
}
