// SPDX-License-Identifier: GPL-3.0-or-later
// The drawable copies of the pictures and the colour-keyed blitter that draws them.
#include "pictures/PictureList.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VANTOREL_HAVE_AVX2_PATH 1
#endif

namespace vantorel {

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;  // RGB32 keeps its top byte at 0xFF

uint32_t pixelOf(const RgbQuad& c) { return kOpaque | (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue; }

// A colour value 0x00BBGGRR as the 32-bit surface stores it.
uint32_t pixelOfColor(uint32_t color)
{
    const uint32_t red = color & 0xFF, green = (color >> 8) & 0xFF, blue = (color >> 16) & 0xFF;
    return kOpaque | (red << 16) | (green << 8) | blue;
}

// One row: every source pixel that is not the key replaces the target pixel.
void keyedRowBasic(uint32_t* dst, const uint32_t* src, int count, uint32_t key)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i keys = _mm_set1_epi32(static_cast<int>(key));
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i isKey = _mm_cmpeq_epi32(s, keys);
        const __m128i out = _mm_or_si128(_mm_and_si128(isKey, d), _mm_andnot_si128(isKey, s));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
    }
#endif
    for (; i < count; ++i)
        if (src[i] != key) dst[i] = src[i];
}

#if VANTOREL_HAVE_AVX2_PATH
// The same with eight pixels a step, for processors that have AVX2.
__attribute__((target("avx2"))) void keyedRowAvx2(uint32_t* dst, const uint32_t* src, int count, uint32_t key)
{
    int i = 0;
    const __m256i keys = _mm256_set1_epi32(static_cast<int>(key));
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        const __m256i isKey = _mm256_cmpeq_epi32(s, keys);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_blendv_epi8(s, d, isKey));
    }
    keyedRowBasic(dst + i, src + i, count - i, key);
}
#endif

using KeyedRow = void (*)(uint32_t*, const uint32_t*, int, uint32_t);

KeyedRow pickKeyedRow()
{
#if VANTOREL_HAVE_AVX2_PATH
    __builtin_cpu_init();  // this runs among the static constructors
    if (__builtin_cpu_supports("avx2")) return keyedRowAvx2;
#endif
    return keyedRowBasic;
}

const KeyedRow keyedRow = pickKeyedRow();

}  // namespace

void Picture::makeDrawableCopy()
{
    copy_ = QImage();
    key_ = 0;
    if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.pixels.empty()) return;  // no picture data, no copy
    const size_t pixelCount = static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height);
    if (bitmap.pixels.size() < pixelCount) throw Exception(QStringLiteral("画像 '%1' の画素が足りません").arg(name));

    QImage copy(bitmap.width, bitmap.height, QImage::Format_RGB32);
    if (copy.isNull()) throw Exception(QStringLiteral("%1 を作成できません").arg(QStringLiteral("サーフェース")));

    std::array<uint32_t, 256> lookup;
    for (size_t i = 0; i < lookup.size(); ++i) lookup[i] = pixelOf(bitmap.colorTable[i]);
    const uint8_t* index = bitmap.pixels.data();
    for (int y = 0; y < bitmap.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(copy.scanLine(y));
        for (int x = 0; x < bitmap.width; ++x) row[x] = lookup[*index++];
    }
    // The key as this surface stores it; on a 32-bit surface the conversion is exact.
    key_ = pixelOfColor(transparentColor);
    copy_ = std::move(copy);
}

void Picture::dropDrawableCopy()
{
    copy_ = QImage();
    key_ = 0;
}

void Picture::draw(QImage& target, int x, int y) const
{
    if (copy_.isNull() || target.isNull() || target.depth() != 32) return;
    const int w = width(), h = height();
    if (w <= 0 || h <= 0 || w > copy_.width() || h > copy_.height()) return;

    // Cut at the target's edges (64-bit so far-away positions cannot overflow).
    const long long left = std::max<long long>(x, 0);
    const long long top = std::max<long long>(y, 0);
    const long long right = std::min<long long>(static_cast<long long>(x) + w, target.width());
    const long long bottom = std::min<long long>(static_cast<long long>(y) + h, target.height());
    if (left >= right || top >= bottom) return;
    const int count = static_cast<int>(right - left);
    const int srcX = static_cast<int>(left - x);
    const int srcY = static_cast<int>(top - y);

    const qsizetype srcStride = copy_.bytesPerLine();
    const qsizetype dstStride = target.bytesPerLine();
    const uchar* src = copy_.constBits() + srcY * srcStride + srcX * 4;
    uchar* dst = target.bits() + top * dstStride + left * 4;
    for (long long row = top; row < bottom; ++row, src += srcStride, dst += dstStride) {
        if (transparent)
            keyedRow(reinterpret_cast<uint32_t*>(dst), reinterpret_cast<const uint32_t*>(src), count, key_);
        else
            std::memcpy(dst, src, static_cast<size_t>(count) * 4);
    }
}

}  // namespace vantorel
