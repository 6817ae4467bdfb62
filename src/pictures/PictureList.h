// The picture list: thirty named pictures, their drawable copies and the shared colour table.
#pragma once

#include "pictures/Bitmap.h"
#include "platform/Exception.h"
#include "surface/DrawingSurface.h"

#include <QString>
#include <memory>
#include <vector>

namespace vantorel {

class EPictureCollectionError : public Exception {
public:
    using Exception::Exception;
};

// Colour values as the form framework writes them: 0x00BBGGRR.
constexpr uint32_t clBlack = 0x000000;
constexpr uint32_t clWhite = 0xFFFFFF;

class TPictureCollectionItem {
public:
    QString Name;
    TDIB Picture;
    int PatternWidth = 0, PatternHeight = 0;
    int SkipWidth = 0, SkipHeight = 0;
    bool SystemMemory = false;
    bool Transparent = true;
    uint32_t TransparentColor = clWhite;

    int Width() const { return PatternWidth > 0 ? PatternWidth : Picture.Width; }
    int Height() const { return PatternHeight > 0 ? PatternHeight : Picture.Height; }

    // Draws pattern 0 with its top-left corner at (x, y), cut at the target's edges,
    // leaving out key-colour pixels when Transparent. Nothing without a drawable copy.
    void Draw(QImage& target, int x, int y, int patternIndex) const;

    // Makes (or drops) the drawable copy: RGB32 pixels and the key as the surface stores it.
    void Restore();
    void Finalize();
    bool HasDrawableCopy() const { return !copy_.isNull(); }

private:
    QImage copy_;
    uint32_t key_ = 0;
};

class TPictureCollection {
public:
    TPictureCollectionItem& Add();
    int Count() const { return static_cast<int>(items_.size()); }
    TPictureCollectionItem& Items(int index) { return *items_.at(index); }
    // Case-insensitive lookup; raises EPictureCollectionError "画像 '%s' が見つかりません".
    TPictureCollectionItem* Find(const QString& name);

private:
    std::vector<std::unique_ptr<TPictureCollectionItem>> items_;
};

class TDXImageList {
public:
    TDXImageList();

    // Binds to the drawing surface: drawable copies are made when it starts and restores.
    void setDXDraw(TDXDraw* draw);

    // Loads the thirty pictures stored with the program, in stored order.
    void loadStoredPictures();

    TPictureCollectionItem* FindImage(const QString& name) { return Items.Find(name); }
    // Fills ColorTable from the pictures' colour tables (fixed colours first).
    void BuildColorTable();

    TPictureCollection Items;
    TColorTable ColorTable{};

private:
    TDXDraw* dxDraw_ = nullptr;
};

} // namespace vantorel
