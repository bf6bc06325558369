// Vectors whose storage starts on a cache line, for arrays that vector code walks through.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

constexpr size_t CACHE_LINE_BYTES = 64;

template <typename T>
struct CacheAlignedAllocator {
    using value_type = T;
    CacheAlignedAllocator() = default;
    template <typename U>
    CacheAlignedAllocator(const CacheAlignedAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(CACHE_LINE_BYTES))); }
    void deallocate(T* p, size_t) { ::operator delete(p, std::align_val_t(CACHE_LINE_BYTES)); }
    bool operator==(const CacheAlignedAllocator&) const { return true; }
};

template <typename T>
using AlignedVector = std::vector<T, CacheAlignedAllocator<T>>;
