// SPDX-License-Identifier: GPL-3.0-or-later
// 8-bit device-independent bitmaps: the picture format stored with the program.
#pragma once

#include "pictures/ColorTable.h"

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace vantorel {

// A decoded bitmap: rows top-down, one palette index per pixel.
struct Bitmap {
    int width = 0;
    int height = 0;
    int bitCount = 8;
    ColorTable colorTable{};      // entries the bitmap does not store are black
    std::vector<uint8_t> pixels;  // width * height indices, top row first

    uint8_t index(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Parses a BITMAPINFOHEADER DIB (without the 14-byte file header). Rejects malformed data
// with an Exception naming what is wrong; never reads out of bounds.
Bitmap readDib(const QByteArray& bytes);
// Parses a .bmp file: "BM" file header, then the DIB.
Bitmap readBmpFile(const QByteArray& bytes);
// Writes a .bmp file (file header, 40-byte info header, 256-entry table, bottom-up rows).
QByteArray writeBmpFile(const Bitmap& dib);

}  // namespace vantorel
