#pragma once

#include <QImage>
#include <QRgb>

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Internal to the drawing layer: premultiplied ARGB pixel arithmetic,
// rounded as Qt's compositing rounds.
namespace Canvas::Pixels {

// x * a / 255 on all four channels at once.
inline QRgb byteMul(QRgb x, unsigned a)
{
    unsigned t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return x | t;
}

// Source-over of one premultiplied pixel.
inline void blendOne(QRgb &d, QRgb s)
{
    const unsigned a = qAlpha(s);
    if (a == 255)
        d = s;
    else if (a != 0)
        d = s + byteMul(d, 255 - a);
}

// Source-over of one colour over n pixels.
inline void blend(QRgb *d, int n, QRgb s)
{
    const unsigned rest = 255 - qAlpha(s);
    int i = 0;
#if defined(__SSE2__)
    // byteMul on four pixels at once, in 16-bit lanes.
    const __m128i source = _mm_set1_epi32(int(s));
    const __m128i factor = _mm_set1_epi16(short(rest));
    const __m128i half = _mm_set1_epi16(0x80);
    const __m128i zero = _mm_setzero_si128();
    const auto mul = [&](__m128i v) {
        v = _mm_mullo_epi16(v, factor);
        v = _mm_add_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), half);
        return _mm_srli_epi16(v, 8);
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + i));
        const __m128i lo = mul(_mm_unpacklo_epi8(v, zero));
        const __m128i hi = mul(_mm_unpackhi_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i), _mm_add_epi8(_mm_packus_epi16(lo, hi), source));
    }
#endif
    for (; i < n; ++i)
        d[i] = s + byteMul(d[i], rest);
}

inline void fill(QRgb *d, int n, QRgb v)
{
#if defined(__SSE2__)
    const __m128i v4 = _mm_set1_epi32(int(v));
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i), v4);
    for (; i < n; ++i)
        d[i] = v;
#else
    std::fill(d, d + n, v);
#endif
}

// Pixel x of row y of an image a painter may be drawing into. The painter
// took the image's buffer when it began; writing there (rather than through
// scanLine(), which would detach a shared image) keeps every write in that
// one buffer.
inline QRgb *writable(QImage &image, int x, int y)
{
    return reinterpret_cast<QRgb *>(const_cast<uchar *>(image.constScanLine(y))) + x;
}

} // namespace Canvas::Pixels
