// SPDX-License-Identifier: GPL-3.0-or-later
// The picture list: lookup by name, the stored order and keys.
#include "pictures/PictureList.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace vantorel;

namespace {

PictureList& storedList()
{
    static PictureList list = [] {
        PictureList l;
        l.loadStoredPictures();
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
