// SPDX-License-Identifier: GPL-3.0-or-later
// The picture list: named pictures, lookup by name and the shared colour table.
#include "pictures/PictureList.h"

#include "assets/StoredAssets.h"

#include <array>

namespace vantorel {

Picture& PictureList::add()
{
    pictures_.push_back(std::make_unique<Picture>());
    return *pictures_.back();
}

Picture* PictureList::find(const QString& name)
{
    // The scan runs in list order, so the first of two equal names wins. A miss throws and never
    // returns null.
    for (const auto& picture : pictures_)
        if (picture->name.compare(name, Qt::CaseInsensitive) == 0) return picture.get();
    throw PictureListError(QStringLiteral("画像 '%1' が見つかりません").arg(name));
}

void PictureList::makeDrawableCopies()
{
    // An exception from one picture ends the loop; the pictures before it keep their new copies.
    for (const auto& picture : pictures_) picture->makeDrawableCopy();
}

void PictureList::dropDrawableCopies()
{
    for (const auto& picture : pictures_) picture->dropDrawableCopy();
}

void PictureList::loadStoredPictures()
{
    struct Stored {
        const char* name;
        uint32_t key;
    };
    // Stored order; "E" before "D" is how the list was first put together and is kept.
    static const std::array<Stored, 30> stored = {{
        {"A", kColorWhite}, {"B", kColorWhite},    {"C", kColorWhite},   {"E", kColorWhite},   {"D", kColorWhite},
        {"F", kColorWhite}, {"G", kColorWhite},    {"H", kColorWhite},   {"I", kColorWhite},   {"J", kColorWhite},
        {"K", kColorWhite}, {"L", kColorWhite},    {"M", kColorWhite},   {"N", kColorWhite},   {"O", kColorWhite},
        {"P", kColorWhite}, {"Q", kColorWhite},    {"R", kColorWhite},   {"S", kColorWhite},   {"T", kColorWhite},
        {"U", kColorWhite}, {"V", kColorWhite},    {"W", kColorWhite},   {"X", kColorWhite},   {"Y", kColorWhite},
        {"Z", kColorWhite}, {"Tama", kColorWhite}, {"New", kColorBlack}, {"End", kColorBlack}, {"Title", kColorBlack},
    }};
    for (const Stored& s : stored) {
        const QString name = QString::fromLatin1(s.name);
        // Decoding comes before add(), so a bitmap that throws leaves no half-filled entry behind.
        Bitmap picture = readBmpFile(storedAsset(name + QStringLiteral(".bmp")));
        Picture& item = add();
        item.name = name;
        item.bitmap = std::move(picture);
        item.transparent = true;
        item.transparentColor = s.key;
    }
}

}  // namespace vantorel
