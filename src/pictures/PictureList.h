// SPDX-License-Identifier: GPL-3.0-or-later
// The picture list: thirty named pictures and their drawable copies.
#pragma once

#include "pictures/Bitmap.h"
#include "platform/Exception.h"

#include <QImage>
#include <QString>
#include <memory>
#include <vector>

namespace vantorel {

class PictureListError : public Exception {
public:
    using Exception::Exception;
};

// Colour values as the pictures' key colours are written: 0x00BBGGRR (blue in the high byte).
constexpr uint32_t kColorBlack = 0x000000;
constexpr uint32_t kColorWhite = 0xFFFFFF;

// One named picture and its drawable copy.
class Picture {
public:
    QString name;
    Bitmap bitmap;
    bool transparent = true;
    uint32_t transparentColor = kColorWhite;

    int width() const { return bitmap.width; }
    int height() const { return bitmap.height; }

    // Draws the picture with its top-left corner at (x, y), cut at the target's edges,
    // leaving out key-colour pixels when transparent. Nothing without a drawable copy.
    void draw(QImage& target, int x, int y) const;

    // Makes (or drops) the drawable copy: RGB32 pixels and the key as the surface stores it.
    void makeDrawableCopy();
    void dropDrawableCopy();
    bool hasDrawableCopy() const { return !copy_.isNull(); }
    // The drawable copy (RGB32) and its colour key as stored in it; null before it is made.
    const QImage& drawableCopy() const { return copy_; }
    uint32_t drawableKey() const { return key_; }

private:
    QImage copy_;
    uint32_t key_ = 0;
};

// The named pictures, in the order they were added.
class PictureList {
public:
    Picture& add();
    int count() const { return static_cast<int>(pictures_.size()); }
    Picture& at(int index) { return *pictures_.at(static_cast<size_t>(index)); }
    const Picture& at(int index) const { return *pictures_.at(static_cast<size_t>(index)); }
    // Case-insensitive lookup; raises PictureListError "画像 '%s' が見つかりません".
    Picture* find(const QString& name);

    // Loads the thirty pictures stored with the program, in stored order.
    void loadStoredPictures();
    // Every picture's drawable copy, made when the drawing surface starts or restores and
    // dropped before it stops.
    void makeDrawableCopies();
    void dropDrawableCopies();

private:
    std::vector<std::unique_ptr<Picture>> pictures_;
};

}  // namespace vantorel
