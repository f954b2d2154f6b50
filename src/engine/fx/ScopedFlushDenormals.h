#pragma once

#ifdef __SSE__
#include <pmmintrin.h>
#endif

namespace vorn {

/// Has this thread treat denormal numbers as zero for the scope. A dying reverb tail would otherwise linger among
/// them, at many times the cost.
class ScopedFlushDenormals {
public:
    ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;

#ifdef __SSE__
    ScopedFlushDenormals() {
        _mm_setcsr(previousMode | _MM_FLUSH_ZERO_ON | _MM_DENORMALS_ZERO_ON);
    }
    ~ScopedFlushDenormals() {
        _mm_setcsr(previousMode);
    }

private:
    const unsigned previousMode = _mm_getcsr();
#else
    ScopedFlushDenormals() {}
#endif
};

} // namespace vorn
