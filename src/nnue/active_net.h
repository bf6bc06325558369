// The net an engine's learned evaluation uses: the default net built into the program, or one read
// from a file (the EvalFile option). Every engine holds its own (engine/engine.h) and changes it
// only between its searches, so two engines of one process may evaluate with two nets at once.
// The built-in net is read once, at its first use, and shared read-only by every engine; a file's
// net is shared read-only by the copies of the ActiveNet that read it (the engines of a datagen
// run, say), and freed with the last of them.
#pragma once

#include <memory>
#include <string>

#include "nnue/net_file.h"

// The text of EvalFile that names the built-in net.
constexpr const char* NNUE_BUILT_IN_NAME = "<built-in>";

// The net built into the program, read at the first call; the build embeds a net that the loader
// accepts, which the tests check.
const NetParameters& nnue_built_in_net();

class ActiveNet {
public:
    // The built-in net.
    ActiveNet() = default;

    // The parameters in use.
    const NetParameters& parameters() const { return file_net_ ? *file_net_ : nnue_built_in_net(); }

    // What is in use, for messages: "built-in net <id>" or "<path> (net <id>)", the latter with the
    // net's shape for a shape other than the built-in net's ("<path> (net <id>, 512 hidden,
    // mirrored)").
    const std::string& name() const;

    // Reads the net file at path and makes it the one in use. False, with the reason in *error,
    // when the file is missing, not a regular file, unreadable, or not a net of a shape this engine
    // runs (wrong size, header, checksum or weights); the net in use then stays.
    bool load_file(const std::string& path, std::string* error);

    // Makes the built-in net the one in use again.
    void use_built_in();

private:
    std::shared_ptr<const NetParameters> file_net_;  // null: the built-in net
    std::string file_name_;                          // name() of the file's net
};
