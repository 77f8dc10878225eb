#pragma once
// ORV_VECTOR_CLONES marks a hot loop to be built twice, for AVX2 and for any x86-64, with the
// processor's choice made when the program loads. The same operations either way (no fused
// multiply-adds), so both give the same results. ThreadSanitizer cannot run the load-time
// choice (it runs before the sanitizer starts), and clang cannot clone function templates:
// those builds take the plain version.
#if defined(__clang__)
#define ORV_VECTOR_CLONES
#elif defined(__SANITIZE_THREAD__)
#define ORV_VECTOR_CLONES
#endif
#ifndef ORV_VECTOR_CLONES
#define ORV_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
// The same builds (and the plain version elsewhere) where a function picks its own instruction
// set at the call (__builtin_cpu_supports), as the FFT does.
#define ORV_CPU_DISPATCH 1
#else
#define ORV_CPU_DISPATCH 0
#endif

namespace orv {

// Four lanes of doubles and of 64-bit integers (GCC vector extension): lane by lane the scalar
// arithmetic, so loops written on them give the scalar loops' results.
typedef double v4d __attribute__((vector_size(32)));
typedef long long v4i __attribute__((vector_size(32)));

}  // namespace orv
