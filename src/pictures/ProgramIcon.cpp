// SPDX-License-Identifier: GPL-3.0-or-later
// The program icon, decoded from the stored .ico by our own bitmap reader.
#include "pictures/ProgramIcon.h"

#include "assets/StoredAssets.h"
#include "pictures/Bitmap.h"
#include "platform/Exception.h"

#include <QBuffer>
#include <QImageReader>

namespace vantorel {

namespace {

// Turns the stored .ico into an image with transparency and builds the program's icon from it and
// a larger PNG. readIconFile() takes the first directory entry, corrects the height in a copy of
// its DIB, lets readDib() decode the colours, then finds the mask behind them. Malformed icon data
// ends in an exception through fail().
[[noreturn]] void fail(const QString& fault) { throw Exception(QStringLiteral("icon: %1").arg(fault)); }

// Little-endian read without a bounds check; the caller makes sure that four bytes follow.
uint32_t u32(const QByteArray& b, qsizetype at)
{
    const auto* p = reinterpret_cast<const uint8_t*>(b.constData()) + at;
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t u16(const QByteArray& b, qsizetype at)
{
    const auto* p = reinterpret_cast<const uint8_t*>(b.constData()) + at;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

QImage readIconFile(const QByteArray& bytes)
{
    if (bytes.size() < 6 + 16) fail(QStringLiteral("truncated directory"));
    if (u16(bytes, 0) != 0 || u16(bytes, 2) != 1 || u16(bytes, 4) == 0) fail(QStringLiteral("not an icon file"));
    // The first entry starts at byte 6, after the directory header. Both fields are widened to 64
    // bits, so the range check below cannot wrap.
    const int64_t size = u32(bytes, 6 + 8);
    const int64_t offset = u32(bytes, 6 + 12);
    if (offset > bytes.size() || size > bytes.size() - offset || size < 40)
        fail(QStringLiteral("picture outside the file"));

    // The stored header counts the colour rows and the mask rows together.
    QByteArray dibBytes = bytes.mid(offset, size);
    const int32_t doubled = static_cast<int32_t>(u32(dibBytes, 8));
    if (doubled <= 0 || doubled % 2 != 0) fail(QStringLiteral("bad picture height %1").arg(doubled));
    const int32_t height = doubled / 2;
    // Puts the halved height back in little-endian order before readDib() sees it: a stored 64
    // becomes 32.
    for (int i = 0; i < 4; ++i) dibBytes[8 + i] = static_cast<char>((height >> (8 * i)) & 0xFF);
    const Bitmap dib = readDib(dibBytes);

    const int64_t headerSize = u32(dibBytes, 0);
    const int64_t colorsUsed = u32(dibBytes, 32);
    // Zero colours used means a full table: at 4 bits, 16 entries of 4 bytes, 64 in all.
    const int64_t tableSize = 4 * (colorsUsed == 0 ? (int64_t{1} << dib.bitCount) : colorsUsed);
    // Rows are padded to 32 bits: 32 pixels at 4 bits take 16 bytes, and their mask row takes 4.
    const int64_t colourStride = (int64_t{dib.width} * dib.bitCount + 31) / 32 * 4;
    const int64_t maskStride = (int64_t{dib.width} + 31) / 32 * 4;
    const int64_t maskStart = headerSize + tableSize + colourStride * dib.height;
    if (dibBytes.size() - maskStart < maskStride * dib.height) fail(QStringLiteral("truncated transparency mask"));

    QImage image(dib.width, dib.height, QImage::Format_ARGB32);
    for (int y = 0; y < dib.height; ++y) {
        // The mask is stored bottom-up while the decoded rows run top-down, hence the flipped row
        // number.
        const auto* maskRow =
            reinterpret_cast<const uint8_t*>(dibBytes.constData()) + maskStart + (dib.height - 1 - y) * maskStride;
        for (int x = 0; x < dib.width; ++x) {
            // The highest bit is the leftmost pixel: x = 10 reads bit 5 of byte 1. A set bit means
            // transparent.
            const bool clear = (maskRow[x / 8] >> (7 - x % 8)) & 1;
            const RgbQuad& c = dib.colorTable[dib.index(x, y)];
            image.setPixel(x, y, clear ? qRgba(0, 0, 0, 0) : qRgb(c.red, c.green, c.blue));
        }
    }
    return image;
}

QPixmap programIconPixmap() { return QPixmap::fromImage(readIconFile(storedAsset(QStringLiteral("vantorel.ico")))); }

QIcon programIcon()
{
    QIcon icon(programIconPixmap());
    for (const int size : kIconRenderings) {
        // Read as PNG only: a reader that may guess the format loads every image plug-in of the
        // system first to ask it, a few milliseconds of the program's start.
        QByteArray data = storedAsset(QStringLiteral("vantorel-%1.png").arg(size));
        QBuffer buffer(&data);
        QImageReader reader(&buffer, "png");
        reader.setAutoDetectImageFormat(false);
        const QImage rendering = reader.read();
        if (!rendering.isNull()) icon.addPixmap(QPixmap::fromImage(rendering));
    }
    return icon;
}

}  // namespace vantorel
