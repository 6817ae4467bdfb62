// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures stored with the program: format, sizes, colour tables and the colours they use.
#include "assets/StoredAssets.h"
#include "pictures/Bitmap.h"
#include "pictures/ProgramIcon.h"
#include "platform/Exception.h"

#include <QBuffer>
#include <QImageReader>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace vantorel;

namespace {

uint32_t u32(const QByteArray& b, int at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t u16(const QByteArray& b, int at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

using Rgb = std::tuple<int, int, int>;
const Rgb black{0, 0, 0}, white{255, 255, 255}, red{255, 0, 0}, yellow{255, 255, 0}, lightYellow{255, 255, 153},
    lightRed{255, 51, 51};

struct Expected {
    QString name;
    int width, height;
    std::set<Rgb> colours;
    Rgb key;
    bool keyShows;  // the banners' black is left out by the key
};

std::vector<Expected> expectedPictures()
{
    std::vector<Expected> rows;
    for (char c = 'A'; c <= 'Z'; ++c) rows.push_back({QString(QChar(c)), 32, 32, {black, lightYellow}, white, false});
    rows.push_back({"Tama", 33, 32, {black, yellow}, white, false});
    rows.push_back({"Title", 288, 98, {black, red, yellow}, black, true});
    rows.push_back({"New", 288, 98, {black, yellow, lightRed}, black, true});
    rows.push_back({"End", 288, 98, {black, yellow}, black, true});
    return rows;
}

ColorTable cubeTable()
{
    ColorTable t{};
    for (int g = 0; g < 6; ++g)
        for (int r = 0; r < 6; ++r)
            for (int b = 0; b < 6; ++b)
                t[size_t(36 * g + 6 * r + b)] = RgbQuad{uint8_t(51 * b), uint8_t(51 * g), uint8_t(51 * r), 0};
    return t;
}

Rgb colourAt(const Bitmap& dib, int x, int y)
{
    const RgbQuad& q = dib.colorTable[dib.index(x, y)];
    return {q.red, q.green, q.blue};
}

}  // namespace

// Each picture is an uncompressed 8-bit DIB with a full 256-entry table and the header fields
// as stored with the main form.
TEST(StoredPictures, HeaderFields)
{
    for (const Expected& e : expectedPictures()) {
        SCOPED_TRACE(e.name.toStdString());
        const QByteArray file = storedAsset(e.name + ".bmp");
        const int stride = (e.width + 3) / 4 * 4;
        ASSERT_EQ(file.size(), 14 + 40 + 1024 + stride * e.height);
        EXPECT_EQ(u32(file, 10), 14u + 40 + 1024) << "pixels follow the table";
        EXPECT_EQ(u32(file, 14), 40u);
        EXPECT_EQ(int(u32(file, 18)), e.width);
        EXPECT_EQ(int(u32(file, 22)), e.height) << "bottom-up";
        EXPECT_EQ(u16(file, 26), 1);
        EXPECT_EQ(u16(file, 28), 8);
        EXPECT_EQ(u32(file, 30), 0u) << "no compression";
        EXPECT_EQ(u32(file, 38), 0u);
        EXPECT_EQ(u32(file, 42), 0u) << "resolution 0";
        EXPECT_EQ(u32(file, 46), 0u) << "colours used 0: a full table";
    }
    EXPECT_EQ(storedAsset("Tama.bmp").size(), 14 + 40 + 1024 + 36 * 32) << "33-pixel rows take 36 bytes";
}

// The tables share the cube layout ("Title" alone has pure blue at 216); each picture holds
// exactly its listed colours, no white, and no key-colour pixel except the banners' black.
TEST(StoredPictures, ColourTablesAndColours)
{
    for (const Expected& e : expectedPictures()) {
        SCOPED_TRACE(e.name.toStdString());
        const Bitmap dib = readBmpFile(storedAsset(e.name + ".bmp"));
        EXPECT_EQ(dib.width, e.width);
        EXPECT_EQ(dib.height, e.height);
        EXPECT_EQ(dib.bitCount, 8);
        ColorTable table = cubeTable();
        if (e.name == "Title") table[216] = RgbQuad{255, 0, 0, 0};
        EXPECT_EQ(dib.colorTable, table);

        std::map<Rgb, int> used;
        for (int y = 0; y < dib.height; ++y)
            for (int x = 0; x < dib.width; ++x) ++used[colourAt(dib, x, y)];
        std::set<Rgb> present;
        for (const auto& [c, n] : used) present.insert(c);
        EXPECT_EQ(present, e.colours);
        EXPECT_EQ(used.count(white), 0u);
        if (!e.keyShows) {
            EXPECT_EQ(used.count(e.key), 0u);
        }
        // Black always goes through table entry 0, so the stored indices are the cube's.
        for (uint8_t i : dib.pixels) EXPECT_LT(i, 216) << "index outside the cube";
    }
}

// Tiles are framed by one black pixel; inside the frame the border ring is background, so no
// letter touches the frame; and every letter tile is a different picture.
TEST(StoredPictures, TilesAreFramedAndDistinct)
{
    std::set<std::vector<uint8_t>> seen;
    for (const Expected& e : expectedPictures()) {
        if (e.width != 32 && e.width != 33) continue;
        SCOPED_TRACE(e.name.toStdString());
        const Bitmap dib = readBmpFile(storedAsset(e.name + ".bmp"));
        const Rgb ground = e.name == "Tama" ? yellow : lightYellow;
        for (int x = 0; x < dib.width; ++x)
            for (int y = 0; y < dib.height; ++y) {
                const bool edge = x == 0 || y == 0 || x == dib.width - 1 || y == dib.height - 1;
                const bool ring = !edge && (x == 1 || y == 1 || x == dib.width - 2 || y == dib.height - 2);
                if (edge) {
                    EXPECT_EQ(colourAt(dib, x, y), black) << x << "," << y;
                } else if (ring) {
                    EXPECT_EQ(colourAt(dib, x, y), ground) << x << "," << y;
                }
            }
        EXPECT_TRUE(seen.insert(dib.pixels).second);
    }
}

// The icon: one 32 x 32 picture of 16 colours; our decoder and Qt's agree on it.
TEST(ProgramIcon, StoredIconAndLargeRendering)
{
    const QByteArray ico = storedAsset("vantorel.ico");
    ASSERT_GE(ico.size(), 22 + 40);
    EXPECT_EQ(u16(ico, 4), 1) << "one picture";
    EXPECT_EQ(uint8_t(ico[6]), 32);
    EXPECT_EQ(uint8_t(ico[7]), 32);
    EXPECT_EQ(uint8_t(ico[8]), 16) << "16 colours";
    EXPECT_EQ(u16(ico, 22 + 14), 4) << "4 bits per pixel";

    const QImage ours = readIconFile(ico);
    ASSERT_EQ(ours.size(), QSize(32, 32));
    std::set<QRgb> colours;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) colours.insert(ours.pixel(x, y));
    EXPECT_LE(colours.size(), 16u);
    EXPECT_EQ(qAlpha(ours.pixel(16, 16)), 255);
    EXPECT_EQ(qAlpha(ours.pixel(0, 0)), 0) << "rounded corner";

    if (QImageReader::supportedImageFormats().contains("ico")) {
        QImage qt = QImage::fromData(ico, "ICO").convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(qt.isNull());
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const QRgb a = ours.pixel(x, y), b = qt.pixel(x, y);
                if (qAlpha(a) == 0) {
                    EXPECT_EQ(qAlpha(b), 0) << x << "," << y;
                } else {
                    EXPECT_EQ(a, b) << x << "," << y;
                }
            }
    }

    const QImage large = QImage::fromData(storedAsset("vantorel-256.png"), "PNG");
    EXPECT_EQ(large.size(), QSize(256, 256));
    const QIcon icon = programIcon();
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(programIconPixmap().size(), QSize(32, 32));
    // Every size a desktop asks for, each a picture of its own (none scaled from another), the
    // design's black ground at its corner's inside and its key cap's light yellow in the middle.
    const QList<QSize> sizes = icon.availableSizes();
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(sizes.contains(QSize(size, size)));
        const QImage picture = icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(picture.size(), QSize(size, size));
        EXPECT_LT(qAlpha(picture.pixel(0, 0)), 128) << "the rounded corner is clear";
        const QRgb middle = picture.pixel(size * 13 / 32, size * 4 / 32);
        EXPECT_GT(qRed(middle), 200);
        EXPECT_GT(qGreen(middle), 200);
    }
}

// Malformed icon files are refused with a clear error.
TEST(ProgramIcon, RejectsMalformedIcons)
{
    const QByteArray good = storedAsset("vantorel.ico");
    struct Row {
        const char* name;
        QByteArray bytes;
    };
    auto with = [&](int at, char v) {
        QByteArray b = good;
        b[at] = v;
        return b;
    };
    const Row rows[] = {
        {"empty", QByteArray()},
        {"cursor file", with(2, 2)},
        {"picture offset past the end", with(6 + 15, char(0x7F))},
        {"odd doubled height", with(22 + 8, 63)},
        {"mask cut off", good.left(good.size() - 1)},
        {"colour rows cut off", good.left(22 + 40 + 64 + 100)},
    };
    for (const Row& row : rows) EXPECT_THROW(readIconFile(row.bytes), Exception) << row.name;
}
