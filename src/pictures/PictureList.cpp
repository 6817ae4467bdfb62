// The picture list: named pictures, lookup by name and the shared colour table.
#include "pictures/PictureList.h"

#include "assets/StoredAssets.h"

#include <array>

namespace vantorel {

TPictureCollectionItem& TPictureCollection::Add()
{
    items_.push_back(std::make_unique<TPictureCollectionItem>());
    return *items_.back();
}

TPictureCollectionItem* TPictureCollection::Find(const QString& name)
{
    for (const auto& item : items_)
        if (item->Name.compare(name, Qt::CaseInsensitive) == 0)
            return item.get();
    throw EPictureCollectionError(QStringLiteral("画像 '%1' が見つかりません").arg(name));
}

TDXImageList::TDXImageList() = default;

void TDXImageList::setDXDraw(TDXDraw* draw)
{
    dxDraw_ = draw;
    if (!draw)
        return;
    draw->OnInitialize.push_back([this] {
        for (int i = 0; i < Items.Count(); ++i)
            Items.Items(i).Restore();
    });
    draw->OnFinalize.push_back([this] {
        for (int i = 0; i < Items.Count(); ++i)
            Items.Items(i).Finalize();
    });
}

void TDXImageList::loadStoredPictures()
{
    struct Stored { const char* name; uint32_t key; };
    // Stored order; "E" before "D" is how the list was first put together and is kept.
    static const std::array<Stored, 30> stored = {{
        {"A", clWhite}, {"B", clWhite}, {"C", clWhite}, {"E", clWhite}, {"D", clWhite},
        {"F", clWhite}, {"G", clWhite}, {"H", clWhite}, {"I", clWhite}, {"J", clWhite},
        {"K", clWhite}, {"L", clWhite}, {"M", clWhite}, {"N", clWhite}, {"O", clWhite},
        {"P", clWhite}, {"Q", clWhite}, {"R", clWhite}, {"S", clWhite}, {"T", clWhite},
        {"U", clWhite}, {"V", clWhite}, {"W", clWhite}, {"X", clWhite}, {"Y", clWhite},
        {"Z", clWhite}, {"Tama", clWhite}, {"New", clBlack}, {"End", clBlack}, {"Title", clBlack},
    }};
    for (const Stored& s : stored) {
        const QString name = QString::fromLatin1(s.name);
        TDIB picture = readBmpFile(storedAsset(name + QStringLiteral(".bmp")));
        TPictureCollectionItem& item = Items.Add();
        item.Name = name;
        item.Picture = std::move(picture);
        item.Transparent = true;
        item.TransparentColor = s.key;
    }
}

void TDXImageList::BuildColorTable()
{
    static constexpr std::array<std::pair<int, TRGBQuad>, 16> fixed = {{
        {0, {0, 0, 0, 0}},       {1, {0, 0, 128, 0}},     {2, {0, 128, 0, 0}},
        {3, {0, 128, 128, 0}},   {4, {128, 0, 0, 0}},     {5, {128, 0, 128, 0}},
        {6, {128, 128, 0, 0}},   {7, {192, 192, 192, 0}}, {248, {128, 128, 128, 0}},
        {249, {0, 0, 255, 0}},   {250, {0, 255, 0, 0}},   {251, {0, 255, 255, 0}},
        {252, {255, 0, 0, 0}},   {253, {255, 0, 255, 0}}, {254, {255, 255, 0, 0}},
        {255, {255, 255, 255, 0}},
    }};  // as (blue, green, red, reserved)

    std::array<bool, 256> used{};
    ColorTable = TColorTable{};
    int count = 0;
    for (const auto& [index, colour] : fixed) {
        ColorTable[static_cast<size_t>(index)] = colour;
        used[static_cast<size_t>(index)] = true;
        ++count;
    }

    auto offer = [&](const TRGBQuad& colour) {
        for (size_t i = 0; i < 256; ++i)
            if (used[i] && ColorTable[i] == colour)
                return;
        for (size_t i = 0; i < 256; ++i) {
            if (!used[i]) {
                ColorTable[i] = colour;
                used[i] = true;
                ++count;
                return;
            }
        }
        // No free entry: the colour is dropped.
    };

    for (int i = 0; i < Items.Count(); ++i) {
        const TDIB& picture = Items.Items(i).Picture;
        if (picture.Pixels.empty())
            continue;  // no picture data
        if (picture.BitCount <= 8)
            for (const TRGBQuad& colour : picture.ColorTable)
                offer(colour);
        if (count >= 256)
            break;
    }
}

} // namespace vantorel
