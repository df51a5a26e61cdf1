// Counts every heap allocation of the program through the global operator new. Include it in
// exactly one source file of a program (a benchmark, or a test program of its own): it replaces
// the program's operator new and delete. Read the count around what is measured.
#pragma once
#include <atomic>
#include <cstdlib>
#include <new>

namespace sk::test {
inline std::atomic<long> gAllocations{0};
inline long allocationCount() { return gAllocations.load(std::memory_order_relaxed); }
}  // namespace sk::test

// GCC sees malloc and free behind new and delete once they inline and calls that a mismatch;
// here it is the point. The nothrow forms are replaced too, so that under AddressSanitizer no
// block made by its own operator new comes back through this free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  sk::test::gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  sk::test::gAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return ::operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop
