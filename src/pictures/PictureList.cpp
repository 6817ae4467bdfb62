// The picture list: named pictures, lookup by name and the shared colour table.
#include "pictures/PictureList.h"

#include "assets/StoredAssets.h"

#include <QCoreApplication>
#include <array>
#include <unordered_set>

namespace vantorel {

Picture& PictureList::add()
{
    pictures_.push_back(std::make_unique<Picture>());
    return *pictures_.back();
}

Picture* PictureList::find(const QString& name)
{
    for (const auto& picture : pictures_)
        if (picture->name.compare(name, Qt::CaseInsensitive) == 0) return picture.get();
    throw PictureListError(QCoreApplication::translate("PictureList", "画像 '%1' が見つかりません").arg(name));
}

void PictureList::makeDrawableCopies()
{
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
        Bitmap picture = readBmpFile(storedAsset(name + QStringLiteral(".bmp")));
        Picture& item = add();
        item.name = name;
        item.bitmap = std::move(picture);
        item.transparent = true;
        item.transparentColor = s.key;
    }
}

void PictureList::buildColorTable()
{
    static constexpr std::array<std::pair<int, RgbQuad>, 16> fixed = {{
        {0, {0, 0, 0, 0}},
        {1, {0, 0, 128, 0}},
        {2, {0, 128, 0, 0}},
        {3, {0, 128, 128, 0}},
        {4, {128, 0, 0, 0}},
        {5, {128, 0, 128, 0}},
        {6, {128, 128, 0, 0}},
        {7, {192, 192, 192, 0}},
        {248, {128, 128, 128, 0}},
        {249, {0, 0, 255, 0}},
        {250, {0, 255, 0, 0}},
        {251, {0, 255, 255, 0}},
        {252, {255, 0, 0, 0}},
        {253, {255, 0, 255, 0}},
        {254, {255, 255, 0, 0}},
        {255, {255, 255, 255, 0}},
    }};  // as (blue, green, red, reserved)

    std::array<bool, 256> used{};
    std::unordered_set<uint32_t> present;  // the colours in the table, as one word each
    auto word = [](const RgbQuad& c) {
        return static_cast<uint32_t>(c.blue) | static_cast<uint32_t>(c.green) << 8 | static_cast<uint32_t>(c.red) << 16 |
               static_cast<uint32_t>(c.reserved) << 24;
    };
    colorTable = ColorTable{};
    int entries = 0;
    for (const auto& [index, colour] : fixed) {
        colorTable[static_cast<size_t>(index)] = colour;
        used[static_cast<size_t>(index)] = true;
        present.insert(word(colour));
        ++entries;
    }

    // Entries are taken lowest first and never given back: the first free one only moves up.
    size_t firstFree = 0;
    auto offer = [&](const RgbQuad& colour) {
        if (present.count(word(colour)) != 0) return;
        while (firstFree < 256 && used[firstFree]) ++firstFree;
        if (firstFree == 256) return;  // no free entry: the colour is dropped
        colorTable[firstFree] = colour;
        used[firstFree] = true;
        present.insert(word(colour));
        ++entries;
    };

    for (const auto& item : pictures_) {
        const Bitmap& picture = item->bitmap;
        if (picture.pixels.empty()) continue;  // no picture data
        if (picture.bitCount <= 8)
            for (const RgbQuad& colour : picture.colorTable) offer(colour);
        if (entries >= 256) break;
    }
}

}  // namespace vantorel
