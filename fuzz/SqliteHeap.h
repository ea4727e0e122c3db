// SQLite set up for a fuzz process: one thread, no memory statistics, databases served from memory
// read in place (memory-mapped reads, no page copies), and a heap of its own.
//
// SQLite is built without lookaside here, so every parse, prepare and row is a run of small
// allocations; through the sanitizer's allocator (quarantine, a stack trace per block, filled bytes)
// they were a large share of an input's time. This heap keeps freed blocks on lists by size class
// and hands them out again. Under ASan it still guards what SQLite hands to our code: the bytes
// past a request and every free block are poisoned, so a read past a column's text, or of a row
// after it went, is still reported.
#pragma once
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEL_FUZZ_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(QUORVEL_FUZZ_ASAN)
#define QUORVEL_FUZZ_ASAN 1
#endif
#ifdef QUORVEL_FUZZ_ASAN
#include <sanitizer/asan_interface.h>
#define QUORVEL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define QUORVEL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define QUORVEL_POISON(p, n) ((void)(p), (void)(n))
#define QUORVEL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace fuzzing::sqliteheap {

// The heap is not what a run explores: its branches are left out of the coverage map.
#if defined(__clang__)
#define QUORVEL_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#endif
#ifndef QUORVEL_NO_COVERAGE
#define QUORVEL_NO_COVERAGE
#endif

// A block: a 16-byte header (class, requested size), then the caller's bytes. Classes are powers
// of two from 32 bytes up to 4 MiB. A larger request fails as out of memory: a damaged record can
// claim gigabytes of overflow pages, which this SQLite allocates and clears before it finds the
// chain broken, and no database the fuzzer hands over (512 KiB at most) needs a block that size.
//
// Poisoning, one call per malloc and free: a class block's payload is poisoned whole when the
// block is made, a malloc unpoisons the bytes asked for, a free poisons them again, so the slack
// past a request and a free block's bytes are always poisoned. The header is left readable.
struct Header {
    uint32_t sizeClass;
    uint32_t requested;
    Header* next;  // the next free block of the class, while this one is free
};
static_assert(sizeof(Header) == 16, "payloads stay 16-byte aligned");

constexpr int kMinShift = 5;
constexpr int kClasses = 18;  // 32 B .. 4 MiB, header included

// Free blocks by class, linked through their headers (which stay readable, so the leak checker
// follows the links; it does not look into poisoned bytes). Plain pointers, never destroyed: the
// leak check at exit runs after static destructors.
inline Header* freeLists[kClasses] = {};

QUORVEL_NO_COVERAGE inline int classOf(size_t total) {
    if (total <= (size_t{1} << kMinShift)) return 0;
    return (64 - __builtin_clzll(static_cast<unsigned long long>(total - 1))) - kMinShift;
}

inline size_t classBytes(uint32_t c) {
    return size_t{1} << (c + kMinShift);
}
inline void* payload(Header* h) {
    return h + 1;
}
inline Header* headerOf(void* p) {
    return static_cast<Header*>(p) - 1;
}

QUORVEL_NO_COVERAGE inline void* xMalloc(int n) {
    if (n <= 0) return nullptr;
    const size_t total = sizeof(Header) + static_cast<size_t>(n);
    const int c = classOf(total);
    if (c >= kClasses) return nullptr;
    Header* h = freeLists[c];
    if (h) {
        freeLists[c] = h->next;
    } else {
        h = static_cast<Header*>(std::malloc(classBytes(c)));
        if (!h) return nullptr;
        QUORVEL_POISON(payload(h), classBytes(c) - sizeof(Header));
    }
    h->sizeClass = static_cast<uint32_t>(c);
    h->next = nullptr;
    QUORVEL_UNPOISON(payload(h), static_cast<size_t>(n));
    h->requested = static_cast<uint32_t>(n);
    return payload(h);
}

QUORVEL_NO_COVERAGE inline void xFree(void* p) {
    if (!p) return;
    Header* h = headerOf(p);
    QUORVEL_POISON(p, h->requested);
    h->next = freeLists[h->sizeClass];
    freeLists[h->sizeClass] = h;
}

QUORVEL_NO_COVERAGE inline int xSize(void* p) {
    return p ? static_cast<int>(headerOf(p)->requested) : 0;
}

QUORVEL_NO_COVERAGE inline void* xRealloc(void* p, int n) {
    if (!p) return xMalloc(n);
    Header* h = headerOf(p);
    const int old = static_cast<int>(h->requested);
    if (n <= old) {
        // Shrinking in place: the bytes let go are poisoned like any block's slack.
        QUORVEL_POISON(static_cast<char*>(p) + n, static_cast<size_t>(old - n));
        h->requested = static_cast<uint32_t>(n);
        return p;
    }
    if (sizeof(Header) + static_cast<size_t>(n) <= classBytes(h->sizeClass)) {
        // Growing within the block.
        QUORVEL_UNPOISON(p, static_cast<size_t>(n));
        h->requested = static_cast<uint32_t>(n);
        return p;
    }
    void* q = xMalloc(n);
    if (!q) return nullptr;
    std::memcpy(q, p, static_cast<size_t>(old));
    xFree(p);
    return q;
}

inline int xRoundup(int n) {
    return (n + 7) & ~7;
}
inline int xInit(void*) {
    return SQLITE_OK;
}
inline void xShutdown(void*) {}

// Before SQLite's first use in the process; a second call does nothing.
inline void install() {
    static bool done = false;
    if (done) return;
    done = true;
    static const sqlite3_mem_methods methods = {xMalloc,  xFree, xRealloc,  xSize,
                                                xRoundup, xInit, xShutdown, nullptr};
    const int rc[] = {
        sqlite3_config(SQLITE_CONFIG_SINGLETHREAD),
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0),
        sqlite3_config(SQLITE_CONFIG_MALLOC, &methods),
        // Up to 1 GiB of a served image is read in place.
        sqlite3_config(SQLITE_CONFIG_MMAP_SIZE, sqlite3_int64{1} << 30, sqlite3_int64{1} << 30),
    };
    for (int r : rc)
        if (r != SQLITE_OK) std::fprintf(stderr, "fuzz: SQLite set-up refused (%s)\n", sqlite3_errstr(r));
}

}  // namespace fuzzing::sqliteheap
