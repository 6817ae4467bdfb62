// The picture list: lookup by name, the stored order and keys, and the shared colour table.
#include "pictures/PictureList.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <set>

using namespace vantorel;

namespace {

RgbQuad rgb(int r, int g, int b) { return RgbQuad{uint8_t(b), uint8_t(g), uint8_t(r), 0}; }

PictureList& storedList()
{
    static PictureList list = [] {
        PictureList l;
        l.loadStoredPictures();
        l.buildColorTable();
        return l;
    }();
    return list;
}

}  // namespace

// Names are looked up without regard to case; an unknown name raises the list's error.
TEST(FindImage, IgnoresCaseAndNamesTheMissingPicture)
{
    PictureList& list = storedList();
    struct Row {
        const char* asked;
        const char* found;
    };
    const Row rows[] = {{"Tama", "Tama"}, {"tama", "Tama"}, {"TITLE", "Title"}, {"a", "A"},
                        {"z", "Z"},       {"eNd", "End"},   {"new", "New"}};
    for (const Row& row : rows) EXPECT_EQ(list.find(row.asked)->name, QString(row.found)) << row.asked;

    for (const char* missing : {"Ball", "", "Tama ", "AA"}) {
        try {
            list.find(missing);
            ADD_FAILURE() << "found '" << missing << "'";
        } catch (const PictureListError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("画像 '%1' が見つかりません").arg(missing));
        }
    }
}

// The thirty pictures in stored order ("E" before "D"), white keys for the tiles, black for the banners.
TEST(StoredList, OrderKeysAndSizes)
{
    PictureList& list = storedList();
    QStringList names;
    for (const char* n : {"A", "B", "C", "E", "D"}) names << n;
    for (char c = 'F'; c <= 'Z'; ++c) names << QString(QChar(c));
    names << "Tama"
          << "New"
          << "End"
          << "Title";
    ASSERT_EQ(list.count(), 30);
    for (int i = 0; i < 30; ++i) {
        const Picture& item = list.at(i);
        EXPECT_EQ(item.name, names[i]) << i;
        EXPECT_TRUE(item.transparent);
        const bool banner = i >= 27;
        EXPECT_EQ(item.transparentColor, banner ? kColorBlack : kColorWhite) << names[i].toStdString();
        const int w = banner ? 288 : (names[i] == "Tama" ? 33 : 32);
        const int h = banner ? 98 : 32;
        EXPECT_EQ(item.width(), w) << names[i].toStdString();
        EXPECT_EQ(item.height(), h) << names[i].toStdString();
    }
}

// The build puts the 16 fixed colours first, then each offered colour once, into the lowest free
// entry. With the stored pictures: 224 entries, the 208 remaining cube colours in 8..215.
TEST(buildColorTable, FromTheStoredPictures)
{
    const ColorTable& t = storedList().colorTable;
    struct Fixed {
        int index;
        RgbQuad colour;
    };
    const Fixed fixed[] = {
        {0, rgb(0, 0, 0)},         {1, rgb(128, 0, 0)},     {2, rgb(0, 128, 0)},     {3, rgb(128, 128, 0)},
        {4, rgb(0, 0, 128)},       {5, rgb(128, 0, 128)},   {6, rgb(0, 128, 128)},   {7, rgb(192, 192, 192)},
        {248, rgb(128, 128, 128)}, {249, rgb(255, 0, 0)},   {250, rgb(0, 255, 0)},   {251, rgb(255, 255, 0)},
        {252, rgb(0, 0, 255)},     {253, rgb(255, 0, 255)}, {254, rgb(0, 255, 255)}, {255, rgb(255, 255, 255)},
    };
    for (const Fixed& f : fixed) EXPECT_EQ(t[size_t(f.index)], f.colour) << f.index;

    // The colours the pictures use.
    EXPECT_EQ(t[71], rgb(255, 51, 51)) << "light red";
    EXPECT_EQ(t[214], rgb(255, 255, 153)) << "light yellow";

    // 8..215: the cube in table order, without the eight cube colours that are fixed colours.
    std::vector<RgbQuad> cube;
    for (int g = 0; g < 6; ++g)
        for (int r = 0; r < 6; ++r)
            for (int b = 0; b < 6; ++b)
                if (r % 5 || g % 5 || b % 5) cube.push_back(rgb(51 * r, 51 * g, 51 * b));
    ASSERT_EQ(cube.size(), 208u);
    for (size_t i = 0; i < 208; ++i) EXPECT_EQ(t[8 + i], cube[i]) << 8 + i;

    for (size_t i = 216; i <= 247; ++i) EXPECT_EQ(t[i], RgbQuad{}) << i << " stays free";

    // 224 used entries, all different: black and the Title's blue entered once only.
    std::set<uint32_t> distinct;
    for (size_t i = 0; i < 256; ++i)
        if (i < 216 || i > 247) distinct.insert(uint32_t(t[i].red) << 16 | uint32_t(t[i].green) << 8 | t[i].blue);
    EXPECT_EQ(distinct.size(), 224u);
}

// Small lists that show the rules the stored pictures cannot: the lowest free entry, dropping
// when full, items without picture data and deeper pictures offering nothing.
TEST(buildColorTable, OfferRules)
{
    auto picture = [](int bitCount, const std::vector<RgbQuad>& colours) {
        Bitmap dib;
        dib.width = dib.height = 1;
        dib.bitCount = bitCount;
        dib.pixels = {0};
        for (size_t i = 0; i < colours.size(); ++i) dib.colorTable[i] = colours[i];
        return dib;
    };
    std::vector<RgbQuad> many;  // 256 colours, none of them fixed
    for (int i = 0; i < 256; ++i) many.push_back(rgb(1 + i % 16, 3, 1 + i / 16));

    PictureList list;
    list.add();                                       // no picture data: passed over
    list.add().bitmap = picture(24, {rgb(9, 9, 9)});  // more than 8 bits: offers nothing
    list.add().bitmap = picture(8, many);
    list.add().bitmap = picture(8, {rgb(7, 7, 7)});  // the table is full: never visited
    list.buildColorTable();

    EXPECT_EQ(list.colorTable[7], rgb(192, 192, 192));
    for (size_t i = 8; i <= 247; ++i) EXPECT_EQ(list.colorTable[i], many[i - 8]) << i;
    EXPECT_EQ(list.colorTable[248], rgb(128, 128, 128));
    for (const RgbQuad& q : list.colorTable) {
        EXPECT_NE(q, rgb(9, 9, 9));
        EXPECT_NE(q, rgb(7, 7, 7));
    }

    // The reserved byte is part of the colour: a nonzero one makes a new entry.
    PictureList odd;
    odd.add().bitmap = picture(8, {RgbQuad{0, 0, 255, 1}, rgb(255, 0, 0)});
    odd.buildColorTable();
    EXPECT_EQ(odd.colorTable[8], (RgbQuad{0, 0, 255, 1}));
    EXPECT_EQ(odd.colorTable[9], RgbQuad{}) << "red is fixed, black (the rest) is fixed";
}
