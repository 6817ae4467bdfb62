// 8-bit device-independent bitmaps: the picture format stored with the program.
#pragma once

#include "surface/DrawingSurface.h"

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace vantorel {

// A decoded bitmap: rows top-down, one palette index per pixel.
struct TDIB {
    int Width = 0;
    int Height = 0;
    int BitCount = 8;
    TColorTable ColorTable{};  // entries the bitmap does not store are black
    std::vector<uint8_t> Pixels;  // Width * Height indices, top row first

    uint8_t index(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
};

// Parses a BITMAPINFOHEADER DIB (without the 14-byte file header). Rejects malformed data
// with an Exception naming what is wrong; never reads out of bounds.
TDIB readDib(const QByteArray& bytes);
// Parses a .bmp file: "BM" file header, then the DIB.
TDIB readBmpFile(const QByteArray& bytes);
// Writes a .bmp file (file header, 40-byte info header, 256-entry table, bottom-up rows).
QByteArray writeBmpFile(const TDIB& dib);

} // namespace vantorel
