// CRC-32 by carry-less multiply: four 128-bit registers fold 512 bits a step, then one folds
// the rest, and a Barrett reduction ends it (the method of Intel's "Fast CRC Computation for
// Generic Polynomials Using PCLMULQDQ"). In a build of a gigabyte zlib's crc32 (1.2.13) took
// 30 % of the samples, more than the kernel's copy of the bytes to the program; this one takes
// 8 %, less than that copy, at about 16 GB/s to zlib's 7. A second thread beside the copy could
// hide no more than those 8 %, for a thread, a join a MiB and a core of its own that a machine
// of two would rather give the disk's writeback.
#include "crc32_folding.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define CORE_CRC32_FOLDING 1
#endif

namespace core {
namespace {

#ifdef CORE_CRC32_FOLDING

// The polynomial with its x^32 term, in the usual (not reflected) order.
constexpr std::uint64_t kPolynomial = 0x104C11DB7;

constexpr std::uint64_t Reflect(std::uint64_t value, int bits) {
    std::uint64_t reflected = 0;
    for (int i = 0; i < bits; ++i) {
        reflected |= ((value >> i) & 1) << (bits - 1 - i);
    }
    return reflected;
}

// x^n mod P, reflected as the CRC's bits are, and shifted by one: the multiplier that moves a
// 64-bit half of the register n - 32 bits on.
constexpr std::uint64_t FoldConstant(int n) {
    std::uint64_t remainder = 1;
    for (int i = 0; i < n; ++i) {
        remainder <<= 1;
        if ((remainder >> 32) != 0) {
            remainder ^= kPolynomial;
        }
    }
    return Reflect(remainder, 32) << 1;
}

// floor(x^64 / P), for the last step's Barrett reduction, reflected over its 33 bits.
constexpr std::uint64_t BarrettQuotient() {
    // The first step of the long division takes x^32 * P from x^64, which cancels its top bit;
    // what remains, and every later step, fits in 64 bits.
    std::uint64_t quotient = std::uint64_t{1} << 32;
    std::uint64_t remainder = (kPolynomial & 0xFFFFFFFF) << 32;
    for (int bit = 31; bit >= 0; --bit) {
        if (((remainder >> (32 + bit)) & 1) != 0) {
            quotient |= std::uint64_t{1} << bit;
            remainder ^= kPolynomial << bit;
        }
    }
    return Reflect(quotient, 33);
}

// Four registers of 128 bits fold 512 bits at a time; one folds 128.
constexpr std::uint64_t kFold512Low = FoldConstant(4 * 128 + 32);
constexpr std::uint64_t kFold512High = FoldConstant(4 * 128 - 32);
constexpr std::uint64_t kFold128Low = FoldConstant(128 + 32);
constexpr std::uint64_t kFold128High = FoldConstant(128 - 32);
constexpr std::uint64_t kFold64 = FoldConstant(64);
constexpr std::uint64_t kReflectedPolynomial = Reflect(kPolynomial, 33);
constexpr std::uint64_t kReflectedQuotient = BarrettQuotient();

static_assert(kFold512Low == 0x154442bd4 && kFold128High == 0xccaa009e);
static_assert(kReflectedPolynomial == 0x1db710641 && kReflectedQuotient == 0x1f7011641);

// Below this the setup of the folding costs more than it saves.
constexpr std::size_t kFoldingMinimum = 256;

#define CORE_CRC32_TARGET __attribute__((target("pclmul,sse4.1")))

CORE_CRC32_TARGET inline __m128i Load(const std::uint8_t* bytes) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

// The register moved on by the constants' distance, with the next 128 bits added in.
CORE_CRC32_TARGET inline __m128i Fold(__m128i value, __m128i constants, __m128i next) {
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(value, constants, 0x00),
                                       _mm_clmulepi64_si128(value, constants, 0x11)),
                         next);
}

// The CRC register (not inverted) after length bytes, a multiple of 16 and at least 64.
CORE_CRC32_TARGET std::uint32_t FoldBytes(const std::uint8_t* bytes, std::size_t length,
                                          std::uint32_t crc) {
    __m128i x0 = _mm_xor_si128(Load(bytes), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x1 = Load(bytes + 16);
    __m128i x2 = Load(bytes + 32);
    __m128i x3 = Load(bytes + 48);
    bytes += 64;
    length -= 64;
    const __m128i fold512 =
        _mm_set_epi64x(static_cast<long long>(kFold512High), static_cast<long long>(kFold512Low));
    for (; length >= 64; bytes += 64, length -= 64) {
        x0 = Fold(x0, fold512, Load(bytes));
        x1 = Fold(x1, fold512, Load(bytes + 16));
        x2 = Fold(x2, fold512, Load(bytes + 32));
        x3 = Fold(x3, fold512, Load(bytes + 48));
    }
    const __m128i fold128 =
        _mm_set_epi64x(static_cast<long long>(kFold128High), static_cast<long long>(kFold128Low));
    x0 = Fold(x0, fold128, x1);
    x0 = Fold(x0, fold128, x2);
    x0 = Fold(x0, fold128, x3);
    for (; length >= 16; bytes += 16, length -= 16) {
        x0 = Fold(x0, fold128, Load(bytes));
    }
    // 128 bits to 64, with 32 zero bits appended, then to 32 by Barrett reduction.
    x0 = _mm_xor_si128(_mm_srli_si128(x0, 8), _mm_clmulepi64_si128(fold128, x0, 0x01));
    const __m128i low32 = _mm_set_epi32(0, 0, 0, -1);
    x0 = _mm_xor_si128(
        _mm_srli_si128(x0, 4),
        _mm_clmulepi64_si128(_mm_and_si128(x0, low32),
                             _mm_cvtsi64_si128(static_cast<long long>(kFold64)), 0x00));
    const __m128i barrett = _mm_set_epi64x(static_cast<long long>(kReflectedQuotient),
                                           static_cast<long long>(kReflectedPolynomial));
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x0, low32), barrett, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), barrett, 0x00);
    return static_cast<std::uint32_t>(_mm_extract_epi32(_mm_xor_si128(x0, t), 1));
}

bool HasFolding() {
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return has;
}

#endif

}  // namespace

std::optional<FoldedCrc> FoldCrc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
#ifdef CORE_CRC32_FOLDING
    if (bytes.size() >= kFoldingMinimum && HasFolding()) {
        const std::size_t folded = bytes.size() & ~std::size_t{15};
        // The usual CRC inverts the register on the way in and out; the folding works on the
        // register as it stands.
        return FoldedCrc{~FoldBytes(bytes.data(), folded, ~crc), folded};
    }
#else
    (void)bytes;
    (void)crc;
#endif
    return std::nullopt;
}

}  // namespace core
