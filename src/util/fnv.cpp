// FNV-1a over bytes.
#include "util/fnv.h"

uint64_t fnv1a_bytes(const void* data, size_t size, uint64_t hash) {
    // Unsigned, so that byte 0x80 widens to 128, not to 0xffffffffffffff80, before mixing.
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; i++) hash = fnv1a_mix(hash, bytes[i]);
    return hash;
}
