// FNV-1a, 64 bits: the hash the net's file ends with (its checksum and its name) and the trainer's
// record of the data a run trains on.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint64_t FNV_OFFSET_BASIS = 0xcbf29ce484222325ull;  // the hash of no bytes
constexpr uint64_t FNV_PRIME = 0x100000001b3ull;

// The hash after one more value: the value exclusive-or'ed in, then multiplied by the prime. A
// byte at a time is FNV-1a proper; the trainer mixes in whole 64-bit words.
constexpr uint64_t fnv1a_mix(uint64_t hash, uint64_t value) { return (hash ^ value) * FNV_PRIME; }

// The hash of size bytes, continuing from hash (by default the hash of these bytes alone).
uint64_t fnv1a_bytes(const void* data, size_t size, uint64_t hash = FNV_OFFSET_BASIS);
