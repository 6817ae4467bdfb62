// SPDX-License-Identifier: GPL-3.0-or-later
// The sprite layer: sprites owned in a tree under the engine, stepped, collided and drawn.
#pragma once

#include "pictures/Scene.h"

#include <QImage>
#include <memory>
#include <vector>

namespace vantorel {

class Picture;
class SpriteEngine;

// Integer rectangle, right and bottom exclusive.
struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Strict overlap: rectangles that only touch do not overlap.
bool overlaps(const PixelRect& a, const PixelRect& b);

class Sprite {
public:
    // Creates the sprite as the last child of `parent` (nullptr only for the engine).
    // The parent owns it from here on: game code creates sprites with `new T(parent)` and
    // keeps no pointer. The destructor takes the sprite out of its parent again, so an
    // error thrown by a derived constructor leaves nothing behind.
    explicit Sprite(Sprite* parent);
    virtual ~Sprite();
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    // What a kind of sprite does its own way: collide, draw, step a frame, its rectangle, whom it may hit.
    virtual void onCollide(Sprite* other, bool& done);
    virtual void drawSelf();
    virtual void step(int moveCount);
    virtual PixelRect spriteRect() const;
    virtual bool mayCollide(Sprite* other);

    // Calls onCollide for every sprite that overlaps this one; returns how many.
    int checkCollisions();

    SpriteEngine* engine() const { return engine_; }
    Sprite* parent() const { return parent_; }
    // Children in creation order, and in drawing order.
    const std::vector<std::unique_ptr<Sprite>>& children() const { return children_; }
    const std::vector<Sprite*>& drawList() const { return drawList_; }

    int zOrder() const { return zOrder_; }
    // Re-sorts the sprite in its parent's draw list; the same value changes nothing.
    void setZOrder(int value);

    double worldX() const;
    double worldY() const;

    bool colliding = true;
    bool moving = true;
    bool shown = true;
    double x = 0.0;
    double y = 0.0;
    int width = 0;
    int height = 0;

protected:
    friend class SpriteEngine;
    void stepWalk(int moveCount);
    void drawWalk();
    void collisionWalk(Sprite* visited);
    void freeChildren();

private:
    void addChild(Sprite* child);
    void removeChild(Sprite* child);
    void insertInDrawList(Sprite* child);

    SpriteEngine* engine_ = nullptr;
    Sprite* parent_ = nullptr;
    std::vector<std::unique_ptr<Sprite>> children_;
    std::vector<Sprite*> drawList_;
    int zOrder_ = 0;
};

// A sprite that draws one picture, centred in its rectangle.
class ImageSprite : public Sprite {
public:
    explicit ImageSprite(Sprite* parent);

    void drawSelf() override;
    PixelRect spriteRect() const override;
    bool mayCollide(Sprite* other) override;

    // Where the picture goes: spriteRect moved by the halved size difference (truncated toward zero).
    PixelRect pictureRect() const;

    Picture* picture = nullptr;
};

// The root of the sprite tree and the engine that steps and draws it. It draws on a
// target picture (the drawing surface's back buffer while that is started), none by default.
class SpriteEngine : public Sprite {
public:
    SpriteEngine();
    ~SpriteEngine() override;

    void stepAll(int moveCount);
    // Draws every shown sprite in drawing order onto the target; nothing without one.
    void drawAll();
    // False when drawAll would put the same pictures at the same places, in the same order, as
    // the last drawAll on this target did: the target would come out as it is. True before the
    // first drawAll on a target.
    bool sceneChanged();
    // The way a sprite draws a picture on the target from its drawSelf, so that the scene
    // knows it; nothing without a target.
    void drawPicture(const Picture& picture, int left, int top);
    // The pictures of the last drawAll, in draw order.
    const Scene& drawnScene() const { return drawnScene_; }
    // While set, drawAll walks and notes the scene as always but leaves the target's pixels
    // alone: the scene is shown another way (the X server draws it from its own copies).
    void setSceneOnly(bool sceneOnly) { sceneOnly_ = sceneOnly; }
    bool sceneOnly() const { return sceneOnly_; }
    // Frees every child, last first.
    void removeAll();

    // The picture the sprites draw on (nullptr while there is none), and its bounds.
    QImage* target() const { return target_; }
    const PixelRect& viewRect() const { return viewRect_; }
    void setTarget(QImage* target);

private:
    friend class Sprite;
    QImage* target_ = nullptr;
    PixelRect viewRect_;
    // The pictures of the walk going on, and of the last drawAll on this target.
    Scene scene_;
    Scene drawnScene_;
    bool drawnSceneKnown_ = false;
    bool sceneOnly_ = false;
    bool onlyNoting_ = false;  // the walk of sceneChanged: pictures noted, not drawn
    // Collision scratch of the running checkCollisions.
    Sprite* collisionSprite_ = nullptr;
    PixelRect collisionRect_;
    int collisionCount_ = 0;
    bool collisionDone_ = false;
};

}  // namespace vantorel
