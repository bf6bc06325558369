#include "tb/syzygy.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include <tbprobe.h>

#include "board/makemove.h"
#include "movegen/legal.h"
#include "util/platform.h"

namespace {

// Every Syzygy file starts with four magic bytes, one set for each kind of table, and is
// padded so that its size is 16 more than a multiple of 64.
constexpr unsigned char WDL_MAGIC[4] = {0x71, 0xE8, 0x23, 0x5D};
constexpr unsigned char DTZ_MAGIC[4] = {0xD7, 0x66, 0x0C, 0xA5};
constexpr long long TABLE_SIZE_STEP = 64;
constexpr long long TABLE_SIZE_REMAINDER = 16;
constexpr long long SMALLEST_TABLE = 80;  // the smallest files that exist (KBvK and the like)

constexpr const char* WDL_SUFFIX = ".rtbw";
constexpr const char* DTZ_SUFFIX = ".rtbz";
constexpr const char* EMPTY_PATH = "<empty>";
constexpr const char* LINK_FOLDER_PREFIX = "corvinet-syzygy-";

// The folder of links to the accepted files that the library is given, "" when none.
std::string link_folder;
int largest_pieces = 0;

// Held while the library's root probe runs (probe_root_raw).
std::mutex root_probe_mutex;

int ends_with(const std::string& text, const char* suffix) {
    size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// Piece count of a table name without its suffix ("KRvK" -> 3), 0 when the name is not one of
// a table: two sides joined by 'v', each a king followed by queens, rooks, bishops, knights and
// pawns, at most TB_MAX_PIECES pieces in all.
int table_name_pieces(const std::string& stem) {
    size_t v = stem.find('v');
    if (v == std::string::npos || stem.find('v', v + 1) != std::string::npos) return 0;
    const std::string sides[2] = {stem.substr(0, v), stem.substr(v + 1)};
    int pieces = 0;
    for (const std::string& side : sides) {
        if (side.empty() || side[0] != 'K') return 0;
        for (size_t i = 1; i < side.size(); i++)
            if (!std::strchr("QRBNP", side[i])) return 0;
        pieces += int(side.size());
    }
    return pieces <= TB_MAX_PIECES ? pieces : 0;
}

// Why the table file cannot be used, or "" when its size and header are those of a table of
// its kind. The contents past the header are not checked.
std::string table_file_fault(const std::string& file, int dtz) {
    int64_t file_size = 0;
    if (platform_path_kind(file, &file_size) != PathKind::REGULAR_FILE) return "not a regular file";
    long long size = (long long)file_size;
    if (size < SMALLEST_TABLE || size % TABLE_SIZE_STEP != TABLE_SIZE_REMAINDER)
        return "truncated or not a table (" + std::to_string(size) + " bytes)";
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return "cannot be read";
    unsigned char magic[4];
    size_t got = std::fread(magic, 1, sizeof magic, f);
    std::fclose(f);
    if (got != sizeof magic) return "cannot be read";
    if (std::memcmp(magic, dtz ? DTZ_MAGIC : WDL_MAGIC, sizeof magic) != 0) return "not a table (wrong header)";
    return "";
}

void remove_link_folder() {
    if (link_folder.empty()) return;
    std::vector<std::string> names;
    platform_list_folder(link_folder, &names);
    for (const std::string& name : names) platform_remove_file(platform_join_path(link_folder, name));
    platform_remove_folder(link_folder);
    link_folder.clear();
}

struct Accepted {
    std::map<std::string, std::string> files;  // file name -> full path, the first folder's wins
    int wdl_count = 0;
    int dtz_count = 0;
    int largest = 0;
};

// Looks through one folder of the path, adding its usable tables to accepted and a line to
// notes for everything that is not as it should be.
void scan_folder(const std::string& folder, Accepted* accepted, std::vector<std::string>* notes) {
    const PathKind kind = platform_path_kind(folder, nullptr);
    if (kind == PathKind::MISSING) {
        notes->push_back("Syzygy folder " + folder + " does not exist");
        return;
    }
    if (kind != PathKind::FOLDER) {
        notes->push_back("Syzygy path " + folder + " is a file, not a folder");
        return;
    }
    std::vector<std::string> names;
    if (!platform_list_folder(folder, &names)) {
        notes->push_back("Syzygy folder " + folder + " cannot be read");
        return;
    }
    int found = 0;
    for (const std::string& name : names) {
        int dtz = ends_with(name, DTZ_SUFFIX);
        if (!dtz && !ends_with(name, WDL_SUFFIX)) continue;
        int pieces = table_name_pieces(name.substr(0, name.size() - std::strlen(WDL_SUFFIX)));
        if (pieces == 0) continue;
        found++;
        std::string full = platform_join_path(folder, name);
        std::string fault = table_file_fault(full, dtz);
        if (!fault.empty()) {
            notes->push_back("Syzygy table " + full + " skipped: " + fault);
            continue;
        }
        if (!accepted->files.emplace(name, full).second) continue;
        if (dtz) {
            accepted->dtz_count++;
        } else {
            accepted->wdl_count++;
            if (pieces > accepted->largest) accepted->largest = pieces;
        }
    }
    if (found == 0) notes->push_back("Syzygy folder " + folder + " holds no tables");
}

// Links the accepted files into a fresh temporary folder, so that the library sees those and
// no others. Returns 1 on success.
int make_link_folder(const Accepted& accepted) {
    link_folder = platform_make_temp_folder(LINK_FOLDER_PREFIX);
    if (link_folder.empty()) return 0;
    for (const auto& [name, full] : accepted.files)
        if (!platform_link_file(platform_absolute_path(full), platform_join_path(link_folder, name))) return 0;
    return 1;
}

// Library promotion codes to piece types.
int promoted_piece(unsigned code) {
    switch (code) {
    case TB_PROMOTES_QUEEN: return QUEEN;
    case TB_PROMOTES_ROOK: return ROOK;
    case TB_PROMOTES_BISHOP: return BISHOP;
    case TB_PROMOTES_KNIGHT: return KNIGHT;
    default: return 0;
    }
}

unsigned ep_square(const Position* pos) { return pos->ep >= 0 && pos->ep < 64 ? unsigned(pos->ep) : 0; }

unsigned probe_wdl_raw(const Position* pos) {
    return tb_probe_wdl(pos->colors[WHITE], pos->colors[BLACK], pos->kings, pos->queens, pos->rooks,
                        pos->bishops, pos->knights, pos->pawns, 0, 0, ep_square(pos), pos->side == WHITE);
}

// The library's root probe: the result of pos and, in results, of each legal move. It is not safe
// for threads, so one caller at a time makes it.
unsigned probe_root_raw(const Position* pos, unsigned fifty, unsigned* results) {
    std::lock_guard<std::mutex> lock(root_probe_mutex);
    return tb_probe_root(pos->colors[WHITE], pos->colors[BLACK], pos->kings, pos->queens, pos->rooks,
                         pos->bishops, pos->knights, pos->pawns, fifty, 0, ep_square(pos), pos->side == WHITE,
                         results);
}

int in_reach(const Position* pos) {
    return largest_pieces > 0 && pos->castle == 0 && popcount(pos->occupied) <= largest_pieces;
}

// The verdict after each legal move from the win/draw/loss tables, for tables without their
// distance companions.
int probe_root_by_wdl(const Position* pos, TbRootWork* work, TbRootProbe* out) {
    const MoveList* legal = &work->legal;
    Position* child = &work->child;
    out->count = 0;
    out->verdict = TB_VERDICT_NONE;
    for (int i = 0; i < legal->count && out->count < TB_ROOT_CAPACITY; i++) {
        *child = *pos;
        UndoRecord undo;
        make_move(child, &undo, legal->items[i].move);
        unsigned r = probe_wdl_raw(child);
        if (r == TB_RESULT_FAILED) return 0;
        int verdict = TB_VERDICT_WIN - int(r);
        out->moves[out->count++] = {legal->items[i].move, verdict, 0};
        if (verdict > out->verdict) out->verdict = verdict;
    }
    out->dtz = 0;
    out->has_dtz = 0;
    return out->count > 0;
}

}  // namespace

void tb_unload() {
    largest_pieces = 0;
    remove_link_folder();
}

std::vector<std::string> tb_load(const std::string& path) {
    tb_unload();
    std::vector<std::string> notes;
    if (path.empty() || path == EMPTY_PATH) return notes;

    Accepted accepted;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(PLATFORM_PATH_LIST_SEPARATOR, start);
        if (end == std::string::npos) end = path.size();
        std::string folder = path.substr(start, end - start);
        if (!folder.empty()) scan_folder(folder, &accepted, &notes);
        start = end + 1;
    }

    if (!accepted.files.empty()) {
        if (!make_link_folder(accepted) || !tb_init(link_folder.c_str())) {
            notes.push_back("Syzygy tables could not be opened");
            remove_link_folder();
            accepted = Accepted();
        } else {
            // The library's own count of the largest tables it holds; tables with no win/draw/
            // loss file are not probed.
            largest_pieces = int(TB_LARGEST) < accepted.largest ? int(TB_LARGEST) : accepted.largest;
        }
    }
    notes.push_back("Syzygy tablebases: " + std::to_string(accepted.wdl_count) + " WDL and " +
                    std::to_string(accepted.dtz_count) + " DTZ tables, largest " + std::to_string(largest_pieces) +
                    " pieces");
    return notes;
}

int tb_largest() { return largest_pieces; }

int tb_probe_pieces(int probe_limit) {
    const int limit = probe_limit < 0 ? 0 : (probe_limit > TB_MAX_PIECES ? TB_MAX_PIECES : probe_limit);
    return largest_pieces < limit ? largest_pieces : limit;
}

int tb_wdl(const Position* pos) {
    if (!in_reach(pos)) return TB_VERDICT_NONE;
    unsigned r = probe_wdl_raw(pos);
    return r == TB_RESULT_FAILED ? TB_VERDICT_NONE : int(r);
}

int tb_root_moves(const Position* pos, TbRootProbe* out, TbRootWork* work, bool rule50) {
    if (!in_reach(pos)) return 0;
    const MoveList& legal = work->legal;
    gen_legal(pos, &work->legal, 1);
    if (legal.count == 0) return 0;

    static_assert(TB_ROOT_RESULTS >= TB_MAX_MOVES, "the library fills TB_MAX_MOVES results");
    const unsigned* results = work->results;
    unsigned fifty = rule50 && pos->fifty > 0 ? unsigned(pos->fifty) : 0;
    unsigned root = probe_root_raw(pos, fifty, work->results);
    if (root == TB_RESULT_FAILED) return probe_root_by_wdl(pos, work, out);

    out->count = 0;
    out->verdict = TB_VERDICT_NONE;
    for (int i = 0; i < TB_MAX_MOVES && results[i] != TB_RESULT_FAILED; i++) {
        int from = int(TB_GET_FROM(results[i]));
        int to = int(TB_GET_TO(results[i]));
        int promoted = promoted_piece(TB_GET_PROMOTES(results[i]));
        for (int j = 0; j < legal.count; j++) {
            Move m = legal.items[j].move;
            if (move_from(m) != from || move_to(m) != to || move_promoted(m) != promoted) continue;
            if (out->count >= TB_ROOT_CAPACITY) break;
            int verdict = int(TB_GET_WDL(results[i]));
            out->moves[out->count++] = {m, verdict, int(TB_GET_DTZ(results[i]))};
            if (verdict > out->verdict) out->verdict = verdict;
            break;
        }
    }
    // Every legal move must have its result, or the ranking could miss the best one.
    if (out->count != legal.count) return probe_root_by_wdl(pos, work, out);
    out->dtz = int(TB_GET_DTZ(root));
    out->has_dtz = 1;
    return 1;
}

const TbMoveResult* tb_find_result(const TbRootProbe* probe, Move move) {
    for (int i = 0; i < probe->count; i++)
        if (probe->moves[i].move == move) return &probe->moves[i];
    return nullptr;
}

const char* tb_verdict_name(int verdict) {
    switch (verdict) {
    case TB_VERDICT_LOSS: return "loss";
    case TB_VERDICT_BLESSED_LOSS: return "blessed-loss";
    case TB_VERDICT_DRAW: return "draw";
    case TB_VERDICT_CURSED_WIN: return "cursed-win";
    case TB_VERDICT_WIN: return "win";
    default: return "none";
    }
}
