// The option table, the "uci" reply's option lines and "setoption".
#include "uci/options.h"

#include <climits>
#include <cstring>
#include <vector>

#include "book/book.h"
#include "eval/pawns.h"
#include "engine/engine.h"
#include "nnue/active_net.h"
#include "search/pool.h"
#include "search/strength.h"
#include "search/thread.h"
#include "search/tuned_params.h"
#include "search/tt.h"
#include "tb/syzygy.h"
#include "uci/tune_options.h"
#include "util/log.h"

namespace {

constexpr int32_t HASH_MB_MIN = 1;
constexpr int32_t HASH_MB_MAX = 4096;  // announced; a larger size is tried all the same
constexpr int32_t HASH_MB_DEFAULT = 32;
constexpr int32_t PAWN_HASH_MB_MIN = 1;
constexpr int32_t PAWN_HASH_MB_MAX = 128;
constexpr int32_t BOOK_MOVE_LIMIT_MAX = 256;
constexpr int32_t BOOK_MOVE_LIMIT_DEFAULT = 128;
constexpr int32_t TIME_BUFFER_MAX = 10000;
constexpr int32_t TIME_BUFFER_DEFAULT = 1000;
constexpr int32_t CONTEMPT_LIMIT = 100;  // the range is -this..this
constexpr int32_t SYZYGY_DEPTH_MIN = 1;
constexpr int32_t SYZYGY_DEPTH_MAX = 100;
constexpr const char* SYZYGY_PATH_EMPTY = "<empty>";
// Use NNUE's default: false, the hand-tuned evaluation. A build configured with
// -DCORVINET_DEFAULT_NNUE=ON (make NNUE=1), for test rigs whose option fields cannot carry a name
// with a space, defines the macro to 1 for this file alone: its default is the learned evaluation.
#ifndef CORVINET_DEFAULT_NNUE
#define CORVINET_DEFAULT_NNUE 0
#endif
constexpr bool USE_NNUE_DEFAULT = CORVINET_DEFAULT_NNUE != 0;

enum class OptionType { CHECK, SPIN, BUTTON, STRING };

// What a spin option does with a value outside its range, or with a value that is no number.
enum class OutOfRange {
    TAKEN,             // stored as read (no number reads as 0): whatever uses it takes any value
    CLAMPED,           // taken as the nearest end of the range, silently
    CLAMPED_REPORTED,  // taken as the nearest end of the range, with an "info string"
    REFUSED,           // an "info string", and the value stays
    REFUSED_BELOW,     // below the range (or no number): an "info string", the value stays; above
                       // it, tried all the same
};

// Puts the value just stored in the engine's options into effect (tables, book, threads, ...);
// false when that could not be done, and the previous value is put back.
using ApplyOption = bool (*)(Engine& engine);

// One option: what the "uci" reply announces, where its value is kept, and what applies it. An
// option without a field (Ponder) is announced and its "setoption" ignored; one without an apply
// function is only stored, for the next "go" to read.
struct UciOption {
    const char* name;
    OptionType type;
    int32_t min = 0;  // SPIN: the range announced
    int32_t max = 0;
    OutOfRange out_of_range = OutOfRange::TAKEN;  // SPIN
    int32_t default_number = 0;                   // SPIN; CHECK: 1 true, 0 false
    const char* default_text = "";                // STRING
    int32_t EngineOptions::*number = nullptr;     // SPIN
    bool EngineOptions::*flag = nullptr;          // CHECK
    std::string EngineOptions::*text = nullptr;   // STRING
    bool empty_without_value = false;             // STRING: a line without a value sets ""
    ApplyOption apply = nullptr;
    bool syzygy = false;  // a tablebase option
};

constexpr UciOption spin(const char* name, int32_t min, int32_t max, int32_t default_value,
                         int32_t EngineOptions::*field, OutOfRange out_of_range, ApplyOption apply = nullptr) {
    UciOption o{name, OptionType::SPIN};
    o.min = min;
    o.max = max;
    o.out_of_range = out_of_range;
    o.default_number = default_value;
    o.number = field;
    o.apply = apply;
    return o;
}

constexpr UciOption check(const char* name, bool default_value, bool EngineOptions::*field,
                          ApplyOption apply = nullptr) {
    UciOption o{name, OptionType::CHECK};
    o.default_number = default_value ? 1 : 0;
    o.flag = field;
    o.apply = apply;
    return o;
}

constexpr bool EMPTY_WITHOUT_VALUE = true;

constexpr UciOption string(const char* name, const char* default_value, std::string EngineOptions::*field,
                           ApplyOption apply, bool empty_without_value = false) {
    UciOption o{name, OptionType::STRING};
    o.default_text = default_value;
    o.text = field;
    o.apply = apply;
    o.empty_without_value = empty_without_value;
    return o;
}

constexpr UciOption button(const char* name, ApplyOption apply) {
    UciOption o{name, OptionType::BUTTON};
    o.apply = apply;
    return o;
}

constexpr UciOption syzygy(UciOption o) {
    o.syzygy = true;
    return o;
}

bool apply_hash(Engine& engine) {
    const int32_t mb = engine.options().hash_mb;
    if (mb < int32_t(TT_MIN_MB))
        log_printf(LOG_CONSOLE | LOG_FILE, "info string Hash %d is below the smallest table: using %d MB\n", mb,
                   int(TT_MIN_MB));
    return engine.set_hash(uint64_t(mb));
}

bool apply_pawn_hash(Engine& engine) {
    engine.set_pawn_hash(engine.options().pawn_hash_mb);
    return true;
}

bool clear_hash(Engine& engine) {
    engine.new_game();
    return true;
}

// The helpers there are stay when their number does not change, as when a controller sends its
// options before every game.
bool apply_threads(Engine& engine) {
    engine.set_threads(engine.options().threads);
    return true;
}

bool apply_book_file(Engine& engine) {
    engine.open_book(engine.options().book_file);
    return true;
}

// The log files are the process's: every engine of it writes the same ones.
bool apply_log_files(Engine& engine) {
    log_set_files(engine.options().log_files);
    return true;
}

// Loads the tables of the folder list (or, for "" and "<empty>", turns probing off) and reports
// what was found.
// The tables are the process's: every engine of it probes the same ones.
bool apply_syzygy_path(Engine& engine) {
    const bool had_tables = tb_largest() > 0;
    const std::vector<std::string> notes = tb_load(engine.options().syzygy_path);
    for (const std::string& note : notes) log_printf(LOG_CONSOLE | LOG_FILE, "info string %s\n", note.c_str());
    if (notes.empty() && had_tables) log_printf(LOG_CONSOLE | LOG_FILE, "info string Syzygy tablebases off\n");
    return true;
}

// Turning the learned evaluation on says which net it uses.
bool apply_use_nnue(Engine& engine) {
    if (engine.options().use_nnue)
        log_printf(LOG_CONSOLE | LOG_FILE, "info string Learned evaluation on: %s\n",
                   engine.net().name().c_str());
    return true;
}

// Reads the net file named (or, for "" and "<built-in>", takes the built-in net again) into the
// engine's net. A file that is missing or not a net is refused with the reason, and the net in use
// stays. The net is the engine's own: other engines of the process keep theirs.
bool apply_eval_file(Engine& engine) {
    ActiveNet& net = engine.net();
    const std::string& path = engine.options().eval_file;
    if (path.empty() || path == NNUE_BUILT_IN_NAME) {
        net.use_built_in();
    } else {
        std::string error;
        if (!net.load_file(path, &error)) {
            log_printf(LOG_CONSOLE | LOG_FILE, "info string EvalFile %s refused (%s): using %s\n", path.c_str(),
                       error.c_str(), net.name().c_str());
            return false;
        }
    }
    log_printf(LOG_CONSOLE | LOG_FILE, "info string EvalFile: %s\n", net.name().c_str());
    return true;
}

// The options in the order the "uci" reply gives them; "setoption" tries them in this order too.
constexpr UciOption OPTIONS[] = {
    spin("Hash", HASH_MB_MIN, HASH_MB_MAX, HASH_MB_DEFAULT, &EngineOptions::hash_mb, OutOfRange::REFUSED_BELOW,
         apply_hash),
    spin("Pawn Hash", PAWN_HASH_MB_MIN, PAWN_HASH_MB_MAX, PAWN_HASH_DEFAULT_MB, &EngineOptions::pawn_hash_mb,
         OutOfRange::TAKEN, apply_pawn_hash),
    button("Clear Hash", clear_hash),
    spin("Threads", 1, MAX_SEARCH_THREADS, 1, &EngineOptions::threads, OutOfRange::CLAMPED_REPORTED,
         apply_threads),
    // For the GUI: the engine ponders whenever it is sent "go ponder".
    check("Ponder", false, nullptr),
    check("OwnBook", false, &EngineOptions::own_book),
    string("Book File", DEFAULT_BOOK_FILE, &EngineOptions::book_file, apply_book_file),
    spin("Book Move Limit", 0, BOOK_MOVE_LIMIT_MAX, BOOK_MOVE_LIMIT_DEFAULT, &EngineOptions::book_move_limit,
         OutOfRange::TAKEN),
    spin("Time Buffer", 0, TIME_BUFFER_MAX, TIME_BUFFER_DEFAULT, &EngineOptions::time_buffer, OutOfRange::TAKEN),
    spin("Contempt", -CONTEMPT_LIMIT, CONTEMPT_LIMIT, 0, &EngineOptions::contempt, OutOfRange::TAKEN),
    check("Log Files", true, &EngineOptions::log_files, apply_log_files),
    syzygy(string("SyzygyPath", SYZYGY_PATH_EMPTY, &EngineOptions::syzygy_path, apply_syzygy_path,
                  EMPTY_WITHOUT_VALUE)),
    syzygy(spin("SyzygyProbeDepth", SYZYGY_DEPTH_MIN, SYZYGY_DEPTH_MAX, SYZYGY_DEPTH_MIN,
                &EngineOptions::syzygy_probe_depth, OutOfRange::CLAMPED)),
    syzygy(check("Syzygy50MoveRule", true, &EngineOptions::syzygy_rule50)),
    syzygy(spin("SyzygyProbeLimit", 0, TB_MAX_PIECES, TB_MAX_PIECES, &EngineOptions::syzygy_probe_limit,
                OutOfRange::CLAMPED)),
    spin("MultiPV", 1, MAX_MULTI_PV, 1, &EngineOptions::multi_pv, OutOfRange::REFUSED),
    check("UCI_Chess960", false, &EngineOptions::chess960),
    check("UCI_LimitStrength", false, &EngineOptions::limit_strength),
    spin("UCI_Elo", STRENGTH_ELO_MIN, STRENGTH_ELO_MAX, STRENGTH_ELO_DEFAULT, &EngineOptions::elo,
         OutOfRange::CLAMPED_REPORTED),
    check("Use NNUE", USE_NNUE_DEFAULT, &EngineOptions::use_nnue, apply_use_nnue),
    string("EvalFile", NNUE_BUILT_IN_NAME, &EngineOptions::eval_file, apply_eval_file),
};

// True when the option exists in this build.
bool in_build(const UciOption& option) { return !option.syzygy || SYZYGY_IN_BUILD; }

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// True when text starts with prefix, letters compared without regard to case.
bool starts_with_any_case(const char* text, const char* prefix) {
    for (; *prefix; text++, prefix++)
        if (lower(*text) != lower(*prefix)) return false;
    return true;
}

// Decimal text to int like atoi (leading blanks, optional sign, digits), saturating at the int
// range instead of overflowing. False, with *value 0, when no digit follows.
bool read_number(const char* text, int32_t* value) {
    const char* p = text;
    while (is_blank(*p)) p++;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    const bool digits = *p >= '0' && *p <= '9';
    long long n = 0;
    for (; *p >= '0' && *p <= '9'; p++)
        if (n <= INT_MAX) n = n * 10 + (*p - '0');
    if (negative) n = -n;
    *value = n > INT_MAX ? INT_MAX : (n < INT_MIN ? INT_MIN : int32_t(n));
    return digits;
}

// "true" or "false" in any case, blanks around it allowed; false for anything else.
bool read_check(const char* text, bool* value) {
    const char* begin = text;
    while (is_blank(*begin)) begin++;
    const char* end = begin + std::strlen(begin);
    while (end > begin && is_blank(end[-1])) end--;
    const size_t length = size_t(end - begin);
    for (bool candidate : {true, false}) {
        const char* word = candidate ? "true" : "false";
        if (length == std::strlen(word) && starts_with_any_case(begin, word)) {
            *value = candidate;
            return true;
        }
    }
    return false;
}

// Stores value in field and puts it into effect; the previous value comes back when that fails.
template <typename T>
void store(Engine& engine, const UciOption& option, T& field, const T& value) {
    const T previous = field;
    field = value;
    if (option.apply && !option.apply(engine)) field = previous;
}

void set_spin(Engine& engine, const UciOption& option, const char* text) {
    int32_t value = 0;
    const bool number = read_number(text, &value);
    int32_t& field = engine.options().*option.number;
    const bool outside = !number || value < option.min || value > option.max;
    const int32_t nearest = value < option.min ? option.min : (value > option.max ? option.max : value);
    switch (option.out_of_range) {
    case OutOfRange::TAKEN: break;
    case OutOfRange::CLAMPED: value = nearest; break;
    case OutOfRange::CLAMPED_REPORTED:
        if (nearest != value)
            log_printf(LOG_CONSOLE | LOG_FILE, "info string %s %d is outside %d..%d: using %d\n", option.name, value,
                       option.min, option.max, nearest);
        value = nearest;
        break;
    case OutOfRange::REFUSED:
        if (outside) {
            log_printf(LOG_CONSOLE | LOG_FILE, "info string %s must be %d to %d: it stays %d\n", option.name,
                       option.min, option.max, field);
            return;
        }
        break;
    case OutOfRange::REFUSED_BELOW:
        if (!number || value < option.min) {
            log_printf(LOG_CONSOLE | LOG_FILE, "info string %s must be %d or more: it stays %d\n", option.name,
                       option.min, field);
            return;
        }
        break;
    }
    store(engine, option, field, value);
}

void set_check(Engine& engine, const UciOption& option, const char* text) {
    if (!option.flag) return;  // announced for the GUI only
    bool value = false;
    if (!read_check(text, &value)) {
        log_printf(LOG_CONSOLE | LOG_FILE, "info string %s takes true or false, not \"%s\"\n", option.name, text);
        return;
    }
    store(engine, option, engine.options().*option.flag, value);
}

// The option's "setoption" with the text after "value " (null when the line has none).
void set_option(Engine& engine, const UciOption& option, const char* value) {
    if (option.type == OptionType::BUTTON) {
        option.apply(engine);
        return;
    }
    if (!value) {
        if (option.type != OptionType::STRING || !option.empty_without_value) return;
        value = "";
    }
    switch (option.type) {
    case OptionType::SPIN: set_spin(engine, option, value); break;
    case OptionType::CHECK: set_check(engine, option, value); break;
    case OptionType::STRING: store(engine, option, engine.options().*option.text, std::string(value)); break;
    case OptionType::BUTTON: break;
    }
}

void print_option(const UciOption& option) {
    switch (option.type) {
    case OptionType::SPIN:
        log_printf(LOG_CONSOLE | LOG_FILE, "option name %s type spin min %d max %d default %d\n", option.name,
                   option.min, option.max, option.default_number);
        break;
    case OptionType::CHECK:
        log_printf(LOG_CONSOLE | LOG_FILE, "option name %s type check default %s\n", option.name,
                   option.default_number ? "true" : "false");
        break;
    case OptionType::BUTTON: log_printf(LOG_CONSOLE | LOG_FILE, "option name %s type button\n", option.name); break;
    case OptionType::STRING:
        log_printf(LOG_CONSOLE | LOG_FILE, "option name %s type string default %s\n", option.name,
                   option.default_text);
        break;
    }
}

}  // namespace

EngineOptions option_defaults() {
    EngineOptions defaults{};
    for (const UciOption& option : OPTIONS) {
        if (option.number) defaults.*option.number = option.default_number;
        if (option.flag) defaults.*option.flag = option.default_number != 0;
        if (option.text) defaults.*option.text = option.default_text;
    }
    return defaults;
}

void print_options() {
    for (const UciOption& option : OPTIONS)
        if (in_build(option)) print_option(option);
    if (TUNING_IN_BUILD) print_tune_options();
}

void setoption_command(Engine& engine, const char* text) {
    const char* name = std::strstr(text, "name ");
    if (!name) return;
    name += 5;
    const char* value = std::strstr(text, "value ");
    if (value) value += 6;
    for (const UciOption& option : OPTIONS) {
        if (!in_build(option) || !starts_with_any_case(name, option.name)) continue;
        set_option(engine, option, value);
        return;
    }
    if (TUNING_IN_BUILD && tune_setoption(engine, name, value)) return;
    // Any other name is ignored.
}
