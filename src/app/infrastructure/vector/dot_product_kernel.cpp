#include "infrastructure/vector/dot_product_kernel.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KAVREN_X86_KERNELS 1
#include <immintrin.h>
#endif

namespace kavren {

namespace {

constexpr std::size_t groupSize = 8;

// The reference order; `Other` is float for two stored vectors, double for a widened query.
template <typename Other>
double orderedDot(const float* a, const Other* b, std::size_t length)
{
    double total = 0.0;
    std::size_t i = 0;
    for (; i + groupSize <= length; i += groupSize) {
        double group = 0.0;
        for (std::size_t j = 0; j < groupSize; ++j)
            group += static_cast<double>(a[i + j]) * static_cast<double>(b[i + j]);
        total += group;
    }
    for (; i < length; ++i)
        total += static_cast<double>(a[i]) * static_cast<double>(b[i]);
    return total;
}

void scoreScalar(const float* const* rows, const double* query, std::size_t length, double* out)
{
    for (std::size_t r = 0; r < DotProductKernel::rowsPerCall; ++r)
        out[r] = orderedDot(rows[r], query, length);
}

#ifdef KAVREN_X86_KERNELS

// Components i … i + 7 of the eight rows as eight columns: column j holds component i + j of
// every row, row r in lane r.
__attribute__((target("avx2"))) inline void loadColumns(const float* const* rows, std::size_t i, __m256 (&out)[8])
{
    __m256 in[8];
    for (int r = 0; r < 8; ++r)
        in[r] = _mm256_loadu_ps(rows[r] + i);
    const __m256 t0 = _mm256_unpacklo_ps(in[0], in[1]);
    const __m256 t1 = _mm256_unpackhi_ps(in[0], in[1]);
    const __m256 t2 = _mm256_unpacklo_ps(in[2], in[3]);
    const __m256 t3 = _mm256_unpackhi_ps(in[2], in[3]);
    const __m256 t4 = _mm256_unpacklo_ps(in[4], in[5]);
    const __m256 t5 = _mm256_unpackhi_ps(in[4], in[5]);
    const __m256 t6 = _mm256_unpacklo_ps(in[6], in[7]);
    const __m256 t7 = _mm256_unpackhi_ps(in[6], in[7]);
    const __m256 s0 = _mm256_shuffle_ps(t0, t2, 0x44);
    const __m256 s1 = _mm256_shuffle_ps(t0, t2, 0xEE);
    const __m256 s2 = _mm256_shuffle_ps(t1, t3, 0x44);
    const __m256 s3 = _mm256_shuffle_ps(t1, t3, 0xEE);
    const __m256 s4 = _mm256_shuffle_ps(t4, t6, 0x44);
    const __m256 s5 = _mm256_shuffle_ps(t4, t6, 0xEE);
    const __m256 s6 = _mm256_shuffle_ps(t5, t7, 0x44);
    const __m256 s7 = _mm256_shuffle_ps(t5, t7, 0xEE);
    out[0] = _mm256_permute2f128_ps(s0, s4, 0x20);
    out[1] = _mm256_permute2f128_ps(s1, s5, 0x20);
    out[2] = _mm256_permute2f128_ps(s2, s6, 0x20);
    out[3] = _mm256_permute2f128_ps(s3, s7, 0x20);
    out[4] = _mm256_permute2f128_ps(s0, s4, 0x31);
    out[5] = _mm256_permute2f128_ps(s1, s5, 0x31);
    out[6] = _mm256_permute2f128_ps(s2, s6, 0x31);
    out[7] = _mm256_permute2f128_ps(s3, s7, 0x31);
}

// The zero-masking form, because GCC 12 warns about the undefined source of the plain one.
__attribute__((target("avx512f"))) inline __m512d widen(__m256 values)
{
    return _mm512_maskz_cvtps_pd(__mmask8(0xFF), values);
}

__attribute__((target("avx512f,avx2,fma")))
void scoreAvx512(const float* const* rows, const double* query, std::size_t length, double* out)
{
    __m512d total = _mm512_setzero_pd();
    std::size_t i = 0;
    for (; i + groupSize <= length; i += groupSize) {
        __m256 column[8];
        loadColumns(rows, i, column);
        __m512d group = _mm512_setzero_pd();
        for (int j = 0; j < 8; ++j)
            group = _mm512_fmadd_pd(widen(column[j]), _mm512_set1_pd(query[i + j]), group);
        total = _mm512_add_pd(total, group);
    }
    for (; i < length; ++i) {
        const __m512d values = _mm512_set_pd(rows[7][i], rows[6][i], rows[5][i], rows[4][i],
                                             rows[3][i], rows[2][i], rows[1][i], rows[0][i]);
        total = _mm512_fmadd_pd(values, _mm512_set1_pd(query[i]), total);
    }
    _mm512_storeu_pd(out, total);
}

__attribute__((target("avx2,fma")))
void scoreAvx2(const float* const* rows, const double* query, std::size_t length, double* out)
{
    // Rows 0–3 in the low lanes' accumulator, rows 4–7 in the high one.
    __m256d totalLow = _mm256_setzero_pd();
    __m256d totalHigh = _mm256_setzero_pd();
    std::size_t i = 0;
    for (; i + groupSize <= length; i += groupSize) {
        __m256 column[8];
        loadColumns(rows, i, column);
        __m256d groupLow = _mm256_setzero_pd();
        __m256d groupHigh = _mm256_setzero_pd();
        for (int j = 0; j < 8; ++j) {
            const __m256d q = _mm256_set1_pd(query[i + j]);
            groupLow = _mm256_fmadd_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(column[j])), q, groupLow);
            groupHigh = _mm256_fmadd_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(column[j], 1)), q, groupHigh);
        }
        totalLow = _mm256_add_pd(totalLow, groupLow);
        totalHigh = _mm256_add_pd(totalHigh, groupHigh);
    }
    for (; i < length; ++i) {
        const __m256d q = _mm256_set1_pd(query[i]);
        totalLow = _mm256_fmadd_pd(_mm256_set_pd(rows[3][i], rows[2][i], rows[1][i], rows[0][i]), q, totalLow);
        totalHigh = _mm256_fmadd_pd(_mm256_set_pd(rows[7][i], rows[6][i], rows[5][i], rows[4][i]), q, totalHigh);
    }
    _mm256_storeu_pd(out, totalLow);
    _mm256_storeu_pd(out + 4, totalHigh);
}

#endif

} // namespace

double DotProductKernel::dot(const float* a, const float* b, std::size_t length)
{
    return orderedDot(a, b, length);
}

bool DotProductKernel::supported(Level level)
{
    switch (level) {
    case Level::scalar:
        return true;
#ifdef KAVREN_X86_KERNELS
    case Level::avx2:
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    case Level::avx512:
        return __builtin_cpu_supports("avx512f") && supported(Level::avx2);
#endif
    default:
        return false;
    }
}

DotProductKernel DotProductKernel::forLevel(Level level)
{
    switch (level) {
#ifdef KAVREN_X86_KERNELS
    case Level::avx512:
        return DotProductKernel(level, scoreAvx512);
    case Level::avx2:
        return DotProductKernel(level, scoreAvx2);
#endif
    default:
        return DotProductKernel(Level::scalar, scoreScalar);
    }
}

const DotProductKernel& DotProductKernel::best()
{
    static const DotProductKernel chosen = [] {
        for (Level level : {Level::avx512, Level::avx2}) {
            if (supported(level))
                return forLevel(level);
        }
        return forLevel(Level::scalar);
    }();
    return chosen;
}

} // namespace kavren
