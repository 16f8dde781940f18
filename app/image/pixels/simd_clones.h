#pragma once
// Hot pixel loops are compiled twice on x86-64, for the baseline and for
// AVX2, and the better one is picked when the program starts. Elsewhere the
// attribute is empty. ThreadSanitizer cannot run the clone resolvers, which
// are called before it is set up, so its builds keep the baseline loop.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__linux__) &&       \
    !defined(__SANITIZE_THREAD__)
#define R57_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define R57_VECTOR_CLONES
#endif
