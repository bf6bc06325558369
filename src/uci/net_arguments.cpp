/*
 * Takes the net options out of a command line in place, and in a second step loads the file they
 * name; the file is not opened before that.
 */
#include "uci/net_arguments.h"

#include <cstdio>
#include <cstring>


bool take_net_arguments(const char* command, int* argc, char** argv, NetArguments* net) {
    int kept = 0;
    for (int i = 0; i < *argc; i++) {
        if (std::strcmp(argv[i], "--nnue") == 0) {
            net->use_nnue = true;
        } else if (std::strcmp(argv[i], "--net") == 0) {
            if (i + 1 >= *argc) {
                std::fprintf(stderr, "%s: --net needs a net file\n", command);
                return false;
            }
            net->use_nnue = true;
            // Steps past the file name, whatever it looks like; a later "--net" replaces an
            // earlier one.
            net->net_file = argv[++i];
        } else {
            // kept never exceeds i, so no unread argument is overwritten.
            argv[kept++] = argv[i];
        }
    }
    *argc = kept;
    return true;
}

bool load_net_arguments(const char* command, const NetArguments& arguments, ActiveNet* net) {
    if (arguments.net_file.empty()) return true;
    std::string error;
    if (net->load_file(arguments.net_file, &error)) return true;
    std::fprintf(stderr, "%s: the net %s was refused (%s)\n", command, arguments.net_file.c_str(), error.c_str());
    return false;
}
