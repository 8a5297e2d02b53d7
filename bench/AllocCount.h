#pragma once
// Counts the process's heap allocations, so a benchmark can report them per operation. Include it
// in exactly one file of a benchmark program: it replaces the global operator new.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace BenchAlloc {
inline std::atomic<uint64_t> allocations{0};
inline uint64_t Count() { return allocations.load(std::memory_order_relaxed); }
}  // namespace BenchAlloc

// Not inlined, so the compiler does not pair the malloc and free inside them with new and delete.
[[gnu::noinline]] void* operator new(std::size_t n) {
    BenchAlloc::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
