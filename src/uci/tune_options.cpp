// The tuning build's options and its "spsa" command.
#include "uci/tune_options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/engine.h"
#include "search/tuned_params.h"
#include "util/log.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// The option name of a "setoption" line: the text up to " value" (or the end), blanks around it
// left out.
std::string option_name(const char* name) {
    // The name ends at the first " value", so "Foo  value 12" gives "Foo " here and "Foo" once the
    // blanks are trimmed.
    const char* end = std::strstr(name, " value");
    std::string text = end ? std::string(name, size_t(end - name)) : std::string(name);
    size_t first = 0;
    while (first < text.size() && is_blank(text[first])) first++;
    size_t last = text.size();
    while (last > first && is_blank(text[last - 1])) last--;
    return text.substr(first, last - first);
}

// A whole decimal number (blanks around it allowed) within the int range: true with *value.
bool read_whole_number(const char* text, int32_t* value) {
    // strtoll sets errno on overflow but never clears it, so an old ERANGE would make a good
    // number look refused.
    errno = 0;
    char* end = nullptr;
    const long long n = std::strtoll(text, &end, 10);
    // end == text means no digits were read; the int bounds are tested apart because long long may
    // be wider.
    if (end == text || errno == ERANGE || n < INT_MIN || n > INT_MAX) return false;
    while (is_blank(*end)) end++;
    // Text left after the digits refuses the whole value: "1.5" stops at the point and is not
    // taken as 1.
    if (*end != '\0') return false;
    *value = int32_t(n);
    return true;
}

}  // namespace

void print_tune_options() {
    for (size_t i = 0; i < TUNED_PARAM_COUNT; i++) {
        const TunedParam& param = TUNED_PARAMS[i];
        log_printf(LOG_CONSOLE | LOG_FILE, "option name %s type spin min %d max %d default %d\n", param.name,
                   int(param.min), int(param.max), int(NET_PARAMS.*param.field));
    }
}

bool tune_setoption(Engine& engine, const char* name, const char* value) {
    const TunedParam* param = find_tuned_param(option_name(name).c_str());
    if (!param) return false;
    // True although nothing changes: the name was recognised, and false would mean it is unknown.
    if (!value) return true;
    // A working copy of the whole set: one field is replaced below and the rest go back with their
    // current values.
    SearchParams values = engine.param_set(true);
    int32_t number = 0;
    if (!read_whole_number(value, &number) || number < param->min || number > param->max) {
        log_printf(LOG_CONSOLE | LOG_FILE, "info string %s must be %d to %d: it stays %d\n", param->name,
                   int(param->min), int(param->max), int(values.*param->field));
        return true;
    }
    values.*param->field = number;
    engine.set_net_params(values);
    return true;
}

void spsa_command(const Engine& engine) {
    const SearchParams& values = engine.param_set(true);
    // Console only, unlike the option lines, which also go to the log file.
    for (size_t i = 0; i < TUNED_PARAM_COUNT; i++)
        if (TUNED_PARAMS[i].spsa) log_printf(LOG_CONSOLE, "%s\n", spsa_line(TUNED_PARAMS[i], values).c_str());
}
