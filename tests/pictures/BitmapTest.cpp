// SPDX-License-Identifier: GPL-3.0-or-later
// Our bitmap reader and writer: what they accept, and the faults they name instead of crashing.
#include "pictures/Bitmap.h"

#include "platform/Exception.h"

#include <QByteArray>
#include <functional>
#include <gtest/gtest.h>

using namespace vantorel;

namespace {

// A 3 x 2 picture: odd width, so each row carries one byte of padding.
Bitmap smallPicture()
{
    Bitmap dib;
    dib.width = 3;
    dib.height = 2;
    dib.colorTable[1] = RgbQuad{10, 20, 30, 0};
    dib.colorTable[255] = RgbQuad{255, 255, 255, 0};
    dib.pixels = {0, 1, 2, 253, 254, 255};
    return dib;
}

void set32(QByteArray& b, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void set16(QByteArray& b, int at, uint16_t v)
{
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}

// Offsets in a .bmp file: the 14-byte file header, then the info header.
constexpr int Info = 14;

QString faultOf(const std::function<void()>& read)
{
    try {
        read();
    } catch (const Exception& e) {
        return e.message();
    }
    return QStringLiteral("(accepted)");
}

}  // namespace

// What the writer stores is exactly what the reader gives back, padding and row order included.
TEST(DibFormat, WriteThenReadGivesThePictureBack)
{
    const Bitmap original = smallPicture();
    const QByteArray file = writeBmpFile(original);
    ASSERT_EQ(file.size(), 14 + 40 + 1024 + 2 * 4);
    EXPECT_EQ(file.left(2), QByteArray("BM"));
    // Bottom-up: the file's first row is the picture's last.
    EXPECT_EQ(static_cast<uint8_t>(file[14 + 40 + 1024]), 253);

    const Bitmap back = readBmpFile(file);
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.bitCount, 8);
    EXPECT_EQ(back.pixels, original.pixels);
    EXPECT_EQ(back.colorTable, original.colorTable);
    EXPECT_EQ(readDib(file.mid(14)).pixels, original.pixels);
}

// Accepted variants: top-down rows, short colour tables, 1 and 4 bits per pixel.
TEST(DibFormat, AcceptsTopDownShortTablesAndPackedPixels)
{
    QByteArray topDown = writeBmpFile(smallPicture());
    set32(topDown, Info + 8, static_cast<uint32_t>(-2));
    EXPECT_EQ(readBmpFile(topDown).pixels, (std::vector<uint8_t>{253, 254, 255, 0, 1, 2}));

    // Two stored colours, then the pixels; indices beyond the table read as black.
    QByteArray shortTable = writeBmpFile(smallPicture()).left(Info + 40 + 8);
    set32(shortTable, Info + 32, 2);
    set32(shortTable, 10, Info + 40 + 8);
    shortTable.append(QByteArray("\xFD\xFE\xFF\0\0\x01\x02\0", 8));
    const Bitmap s = readBmpFile(shortTable);
    EXPECT_EQ(s.pixels, (std::vector<uint8_t>{0, 1, 2, 253, 254, 255}));
    EXPECT_EQ(s.colorTable[1], (RgbQuad{10, 20, 30, 0}));
    EXPECT_EQ(s.colorTable[255], RgbQuad{}) << "entries the bitmap does not store are black";

    // 10 x 1 at 1 bit: bits 1011001110 then padding; 4 bits: nibbles high first.
    QByteArray mono = writeBmpFile(smallPicture()).mid(Info, 40);
    set32(mono, 4, 10);
    set32(mono, 8, 1);
    set16(mono, 14, 1);
    set32(mono, 32, 0);
    mono.append(QByteArray(8, '\0'));
    mono.append(QByteArray("\xB3\x80\0\0", 4));
    const Bitmap m = readDib(mono);
    EXPECT_EQ(m.bitCount, 1);
    EXPECT_EQ(m.pixels, (std::vector<uint8_t>{1, 0, 1, 1, 0, 0, 1, 1, 1, 0}));

    QByteArray nibbles = mono.left(40);
    set32(nibbles, 4, 3);
    set16(nibbles, 14, 4);
    nibbles.append(QByteArray(64, '\0'));
    nibbles.append(QByteArray("\x5A\xF0\0\0", 4));
    EXPECT_EQ(readDib(nibbles).pixels, (std::vector<uint8_t>{5, 10, 15}));
}

// Malformed data is refused with an Exception naming the fault.
TEST(DibFormat, RejectsMalformedData)
{
    const QByteArray good = writeBmpFile(smallPicture());
    struct Row {
        const char* name;
        std::function<void(QByteArray&)> spoil;
        const char* fault;
    };
    const Row rows[] = {
        {"empty", [](QByteArray& b) { b.clear(); }, "truncated file header"},
        {"not BM", [](QByteArray& b) { b[0] = 'X'; }, "not a BM file"},
        {"file header only", [](QByteArray& b) { b.truncate(14); }, "truncated info header"},
        {"half an info header", [](QByteArray& b) { b.truncate(Info + 20); }, "truncated info header"},
        {"old 12-byte header", [](QByteArray& b) { set32(b, Info, 12); }, "unsupported info header size 12"},
        {"width 0", [](QByteArray& b) { set32(b, Info + 4, 0); }, "width 0 is not positive"},
        {"negative width", [](QByteArray& b) { set32(b, Info + 4, static_cast<uint32_t>(-3)); },
         "width -3 is not positive"},
        {"height 0", [](QByteArray& b) { set32(b, Info + 8, 0); }, "height is zero"},
        {"wide beyond the cap", [](QByteArray& b) { set32(b, Info + 4, 16385); }, "too large"},
        {"most negative height", [](QByteArray& b) { set32(b, Info + 8, 0x80000000u); }, "too large"},
        {"width x height overflows 32 bits",
         [](QByteArray& b) {
             set32(b, Info + 4, 0x7FFFFFFF);
             set32(b, Info + 8, 0x7FFFFFFF);
         },
         "too large"},
        {"two planes", [](QByteArray& b) { set16(b, Info + 12, 2); }, "2 planes"},
        {"24 bits per pixel", [](QByteArray& b) { set16(b, Info + 14, 24); }, "24 bits per pixel not supported"},
        {"RLE8 compression", [](QByteArray& b) { set32(b, Info + 16, 1); }, "compression 1 not supported"},
        {"257 colours", [](QByteArray& b) { set32(b, Info + 32, 257); }, "colour table of 257 entries"},
        {"table cut short", [](QByteArray& b) { b.truncate(Info + 40 + 100); }, "truncated colour table"},
        {"last pixel byte missing", [](QByteArray& b) { b.chop(1); }, "truncated pixel data"},
        {"taller than its pixels", [](QByteArray& b) { set32(b, Info + 8, 3); }, "truncated pixel data"},
        {"pixel offset past the end", [](QByteArray& b) { set32(b, 10, 0xFFFFFFF0u); }, "truncated pixel data"},
        {"pixel offset inside the table", [](QByteArray& b) { set32(b, 10, Info + 40 + 4); },
         "overlaps the colour table"},
        {"pixel offset inside the headers", [](QByteArray& b) { set32(b, 10, 20); }, "inside the headers"},
    };
    for (const Row& row : rows) {
        QByteArray bytes = good;
        row.spoil(bytes);
        const QString fault = faultOf([&] { readBmpFile(bytes); });
        EXPECT_TRUE(fault.contains(QString::fromUtf8(row.fault))) << row.name << ": " << fault.toStdString();
    }
}

// Every cut of a valid file is either read whole or refused; none reads past the end.
TEST(DibFormat, EveryTruncationIsRefused)
{
    const QByteArray good = writeBmpFile(smallPicture());
    for (qsizetype n = 0; n < good.size(); ++n) {
        const QByteArray cut = good.left(n);  // a copy of its own, so a sanitizer sees overruns
        EXPECT_THROW(readBmpFile(cut), Exception) << n << " bytes";
    }
}

TEST(DibFormat, WriterRefusesInconsistentPictures)
{
    Bitmap dib = smallPicture();
    dib.pixels.pop_back();
    EXPECT_THROW(writeBmpFile(dib), Exception);
    dib = smallPicture();
    dib.width = 0;
    EXPECT_THROW(writeBmpFile(dib), Exception);
}
