// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing uncompressed 1-, 4- and 8-bit device-independent bitmaps.
#include "pictures/Bitmap.h"

#include "platform/Exception.h"

#include <cstring>

namespace vantorel {

namespace {

// Converts 1-, 4- and 8-bit bitmaps into one byte per pixel with the top row first, and writes
// such pixels back as an 8-bit file. Both readers end in parseDib and differ only in how the start
// of the rows is found. Sizes are checked before the bytes they cover are read, and each fault
// leaves through fail as an Exception. Sizes and offsets are kept in 64 bits, so sums and products
// of 32-bit header fields do not overflow.
constexpr int64_t MaxDimension = 16384;
constexpr int64_t FileHeaderSize = 14;
constexpr int64_t InfoHeaderSize = 40;

[[noreturn]] void fail(const QString& fault) { throw Exception(QStringLiteral("bitmap: %1").arg(fault)); }

// Little-endian reads; callers have checked the bounds.
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened to unsigned before its shift, since a top byte of 0x80 or more shifted by
// 24 would not fit an int. The bytes 28 00 00 00 give 40.
uint32_t u32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
// Reinterprets the same 32 bits as signed, which the height needs: FF FF FF FF gives -1.
int32_t s32(const uint8_t* p) { return static_cast<int32_t>(u32(p)); }

void put16(QByteArray& out, uint16_t v)
{
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>(v >> 8));
}
void put32(QByteArray& out, uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8) out.append(static_cast<char>((v >> shift) & 0xFF));
}

// Bytes per stored row, rounded up to a multiple of four. Nine pixels of 4 bits are 36 bits: (36 +
// 31) / 32 is 2, so the row takes 8 bytes.
int64_t rowStride(int64_t width, int bitCount) { return (width * bitCount + 31) / 32 * 4; }

// Parses the info header at data[0..size). pixelOffset, when not negative, is where the rows
// start (counted from data); otherwise they follow the colour table.
Bitmap parseDib(const uint8_t* data, int64_t size, int64_t pixelOffset)
{
    // Enough for the size field alone; the other fields are read only after the whole header is
    // known to be there.
    if (size < 4) fail(QStringLiteral("truncated info header"));
    const int64_t headerSize = u32(data);
    // The later header versions only add fields after the first 40 bytes.
    if (headerSize != 40 && headerSize != 108 && headerSize != 124)
        fail(QStringLiteral("unsupported info header size %1").arg(headerSize));
    if (size < headerSize) fail(QStringLiteral("truncated info header"));

    const int64_t width = s32(data + 4);
    const int64_t rawHeight = s32(data + 8);
    const int planes = u16(data + 12);
    const int bitCount = u16(data + 14);
    const uint32_t compression = u32(data + 16);
    const int64_t colorsUsed = u32(data + 32);

    if (width <= 0) fail(QStringLiteral("width %1 is not positive").arg(width));
    if (rawHeight == 0) fail(QStringLiteral("height is zero"));
    // A negative height marks rows stored from the top down; a positive one means the bottom row
    // comes first.
    const bool topDown = rawHeight < 0;
    const int64_t height = topDown ? -rawHeight : rawHeight;  // 64-bit: INT32_MIN negates safely
    // Also bounds the allocation below: at most 16384 x 16384, or 268,435,456 pixels.
    if (width > MaxDimension || height > MaxDimension)
        fail(QStringLiteral("size %1 x %2 is too large").arg(width).arg(height));
    if (planes != 1) fail(QStringLiteral("%1 planes (must be 1)").arg(planes));
    if (bitCount != 1 && bitCount != 4 && bitCount != 8)
        fail(QStringLiteral("%1 bits per pixel not supported").arg(bitCount));
    if (compression != 0) fail(QStringLiteral("compression %1 not supported").arg(compression));
    // Keeps the loop that fills colorTable within 256 entries.
    if (colorsUsed > 256) fail(QStringLiteral("colour table of %1 entries").arg(colorsUsed));

    // Zero stands for the full table of the depth: 16 entries at 4 bits, which with a 40-byte
    // header puts tableEnd at 104.
    const int64_t tableEntries = colorsUsed == 0 ? (int64_t{1} << bitCount) : colorsUsed;
    const int64_t tableEnd = headerSize + tableEntries * 4;
    if (size < tableEnd) fail(QStringLiteral("truncated colour table"));

    Bitmap dib;
    dib.width = static_cast<int>(width);
    dib.height = static_cast<int>(height);
    dib.bitCount = bitCount;
    for (int64_t i = 0; i < tableEntries; ++i) {
        const uint8_t* q = data + headerSize + i * 4;
        // The file keeps each entry as blue, green, red, reserved, the order writeBmpFile uses
        // too.
        dib.colorTable[static_cast<size_t>(i)] = RgbQuad{q[0], q[1], q[2], q[3]};
    }

    const int64_t start = pixelOffset < 0 ? tableEnd : pixelOffset;
    if (start < tableEnd) fail(QStringLiteral("pixel data overlaps the colour table"));
    const int64_t stride = rowStride(width, bitCount);
    // Testing start against size first keeps the subtraction from going negative. The last row
    // must be present with its padding.
    if (start > size || size - start < stride * height) fail(QStringLiteral("truncated pixel data"));

    dib.pixels.resize(static_cast<size_t>(width * height));
    const int pixelsPerByte = 8 / bitCount;
    const int mask = (1 << bitCount) - 1;
    for (int64_t y = 0; y < height; ++y) {
        // Turns the rows so that the output starts at the top: in a bottom-up bitmap of height 3,
        // y 0 reads stored row 2.
        const int64_t fileRow = topDown ? y : height - 1 - y;
        const uint8_t* row = data + start + fileRow * stride;
        uint8_t* out = dib.pixels.data() + y * width;
        for (int64_t x = 0; x < width; ++x) {
            const uint8_t byte = row[x / pixelsPerByte];
            // The leftmost pixel sits in the highest bits. At 4 bits the shifts are 4 and then 0,
            // so the byte 0xA3 gives 10 and 3; at 8 bits the shift is 0.
            const int shift = 8 - bitCount * static_cast<int>(x % pixelsPerByte + 1);
            out[x] = static_cast<uint8_t>((byte >> shift) & mask);
        }
    }
    return dib;
}

const uint8_t* bytesOf(const QByteArray& bytes) { return reinterpret_cast<const uint8_t*>(bytes.constData()); }

}  // namespace

// For a bitmap without a file header: -1 tells parseDib that the rows follow the colour table
// directly.
Bitmap readDib(const QByteArray& bytes) { return parseDib(bytesOf(bytes), bytes.size(), -1); }

Bitmap readBmpFile(const QByteArray& bytes)
{
    if (bytes.size() < FileHeaderSize) fail(QStringLiteral("truncated file header"));
    const uint8_t* data = bytesOf(bytes);
    if (data[0] != 'B' || data[1] != 'M') fail(QStringLiteral("not a BM file"));
    const int64_t offBits = u32(data + 10);
    // A first bound that keeps the offset passed on from being negative; parseDib then checks it
    // against the real end of the colour table.
    if (offBits < FileHeaderSize + InfoHeaderSize)
        fail(QStringLiteral("pixel offset %1 is inside the headers").arg(offBits));
    // The file counts the offset from its first byte, parseDib from the info header, so 14 is
    // taken off both offset and size: 1078 becomes 1064.
    return parseDib(data + FileHeaderSize, bytes.size() - FileHeaderSize, offBits - FileHeaderSize);
}

// Writes 8 bits per pixel with a full colour table whatever dib.bitCount says, as the pixels are
// already one byte each.
QByteArray writeBmpFile(const Bitmap& dib)
{
    const int64_t width = dib.width;
    const int64_t height = dib.height;
    if (width <= 0 || height <= 0 || width > MaxDimension || height > MaxDimension)
        fail(QStringLiteral("cannot write a %1 x %2 bitmap").arg(width).arg(height));
    // The row loop below reads width bytes for each of height rows straight from this vector, so
    // the count has to match exactly.
    if (static_cast<int64_t>(dib.pixels.size()) != width * height)
        fail(QStringLiteral("pixel count does not match the size"));

    const int64_t stride = rowStride(width, 8);
    const int64_t imageSize = stride * height;
    // 14 + 40 + 1024 = 1078. The headers and table appended below must add up to exactly this, or
    // the rows would not start where the header says.
    const int64_t offBits = FileHeaderSize + InfoHeaderSize + 256 * 4;

    QByteArray out;
    out.reserve(static_cast<qsizetype>(offBits + imageSize));
    out.append("BM", 2);
    put32(out, static_cast<uint32_t>(offBits + imageSize));
    put32(out, 0);
    put32(out, static_cast<uint32_t>(offBits));

    put32(out, InfoHeaderSize);
    put32(out, static_cast<uint32_t>(width));
    // Written as a positive height, which commits the rows to bottom-up order.
    put32(out, static_cast<uint32_t>(height));
    put16(out, 1);  // planes
    put16(out, 8);  // bits per pixel
    put32(out, 0);  // no compression
    put32(out, static_cast<uint32_t>(imageSize));
    put32(out, 0);  // resolution
    put32(out, 0);
    put32(out, 0);  // colours used: the full table
    put32(out, 0);  // colours important

    for (const RgbQuad& q : dib.colorTable) {
        out.append(static_cast<char>(q.blue));
        out.append(static_cast<char>(q.green));
        out.append(static_cast<char>(q.red));
        out.append(static_cast<char>(q.reserved));
    }
    // Zero bytes that fill a row up to its stride: a width of 10 has a stride of 12 and gets two,
    // a width of 12 gets none.
    const QByteArray padding(static_cast<qsizetype>(stride - width), '\0');
    // Counts down from the last row to match the positive height, undoing the turn parseDib makes.
    for (int64_t y = height - 1; y >= 0; --y) {
        out.append(reinterpret_cast<const char*>(dib.pixels.data() + y * width), static_cast<qsizetype>(width));
        out.append(padding);
    }
    return out;
}

}  // namespace vantorel
