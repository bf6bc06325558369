// A net file as the EvalFile option reads it: the data is written to a file and loaded into an
// engine's net (ActiveNet::load_file). A refused file must say why and leave the net in use as it was; a loaded
// one must be the net in use and evaluate, with the accumulators the search's move steps keep,
// exactly as the plain reference computes it, in a few positions and after each of their legal
// moves. Every input is loaded a second time with its last eight bytes replaced by the checksum
// of the rest, so that the fuzzer also reaches the checks behind the checksum and the inference
// on the weights it makes up.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/fen.h"
#include "fuzz/fuzz_common.h"
#include "movegen/legal.h"
#include "nnue/accumulator.h"
#include "nnue/active_net.h"
#include "nnue/evaluate.h"
#include "nnue/net_file.h"
#include "nnue/reference.h"
#include "search/move_step.h"
#include "search/thread.h"
#include "search/tt.h"

namespace {

constexpr size_t CHECKSUM_BYTES = 8;
// One byte beyond the largest net file the engine runs, which the loader refuses unread.
constexpr size_t NET_INPUT_MAX = NNUE_MAX_FILE_BYTES + 1;

// Positions the loaded net is tried on, by their index in FUZZ_POSITIONS: castling both ways,
// promotions with and without capture, en passant.
constexpr int EVAL_POSITIONS[] = {1, 3, 5, 6};

// A thread record of its own table (the move steps prefetch from it).
SearchThread& eval_thread() {
    static TransTable* table = new TransTable();
    static SearchThread* thread = [] {
        SearchThread* t = new SearchThread();  // too large for the stack
        t->tt = table;
        return t;
    }();
    return *thread;
}

// The net's score where t stands, from the accumulators the move steps keep, must be the
// reference's.
void check_evaluation(SearchThread* t) {
    if (nnue_evaluate(*t->net, &t->nnue, &t->pos) != nnue_reference_evaluate(*t->net, &t->pos)) std::abort();
}

// The net the file is loaded into, as an engine holds it (the built-in one between inputs).
ActiveNet& loaded_net() {
    static ActiveNet* net = new ActiveNet();
    return *net;
}

// The net in use, evaluated incrementally along every legal move of the positions, against the
// reference.
void check_net_in_use() {
    SearchThread& t = eval_thread();
    t.net = &loaded_net().parameters();
    for (int index : EVAL_POSITIONS) {
        if (!read_fen(&t.pos, FUZZ_POSITIONS[index])) std::abort();
        t.line.made = 0;
        nnue_reset(&t.nnue);
        check_evaluation(&t);
        MoveList legal;
        gen_legal(&t.pos, &legal, 1);
        for (int i = 0; i < legal.count; i++) {
            do_move(&t, legal.items[i].move);
            check_evaluation(&t);
            undo_move(&t, legal.items[i].move);
        }
        check_evaluation(&t);
    }
    t.net = nullptr;
}

// Loads the net file at path and checks what the loader did with it.
void load_and_check(const std::string& path) {
    ActiveNet& net = loaded_net();
    const std::string name_before = net.name();
    const NetParameters* net_before = &net.parameters();
    std::string error;
    if (!net.load_file(path, &error)) {
        if (error.empty()) std::abort();
        if (net.name() != name_before || &net.parameters() != net_before) std::abort();
        return;
    }
    if (!error.empty()) std::abort();
    if (net.name().rfind(path, 0) != 0) std::abort();
    check_net_in_use();
    net.use_built_in();
}

// Writes the bytes as a net file, loads and checks it, and removes the file.
void load_bytes_and_check(const uint8_t* data, size_t size) {
    const std::string path = fuzz_write_file("net", data, size);
    if (path.empty()) return;
    load_and_check(path);
    std::remove(path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > NET_INPUT_MAX) return 0;
    fuzz_engine_init();
    load_bytes_and_check(data, size);
    if (size < CHECKSUM_BYTES) return 0;
    std::vector<uint8_t> sealed(data, data + size);
    const uint64_t checksum = nnue_checksum(sealed.data(), size - CHECKSUM_BYTES);
    for (size_t i = 0; i < CHECKSUM_BYTES; i++) sealed[size - CHECKSUM_BYTES + i] = uint8_t(checksum >> (8 * i));
    if (std::memcmp(sealed.data(), data, size) != 0) load_bytes_and_check(sealed.data(), size);
    return 0;
}
