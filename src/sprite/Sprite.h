// The sprite layer: sprites owned in a tree under the engine root, stepped, collided and drawn.
#pragma once

#include <QImage>
#include <QPointer>
#include <memory>
#include <vector>

namespace vantorel {

class TDXDraw;
class TPictureCollectionItem;
class TSpriteEngine;

// Integer rectangle, right and bottom exclusive.
struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    friend bool operator==(const TRect&, const TRect&) = default;
};

// Strict overlap: rectangles that only touch do not overlap.
bool overlapRect(const TRect& a, const TRect& b);

class TSprite {
public:
    // Creates the sprite as the last child of `parent` (nullptr only for the engine root).
    // The parent owns it from here on: game code creates sprites with `new T(parent)` and
    // keeps no pointer. The destructor takes the sprite out of its parent again, so an
    // error thrown by a derived constructor leaves nothing behind.
    explicit TSprite(TSprite* parent);
    virtual ~TSprite();
    TSprite(const TSprite&) = delete;
    TSprite& operator=(const TSprite&) = delete;

    // Virtual operations, in slot order.
    virtual void OnCollide(TSprite* other, bool& done);
    virtual void DrawSelf();
    virtual void Step(int moveCount);
    virtual TRect SpriteRect() const;
    virtual bool MayCollide(TSprite* other);

    // Calls OnCollide for every sprite that overlaps this one; returns how many.
    int CheckCollisions();
    // Marks the sprite dead; SweepDead frees it.
    void Dead();

    TSpriteEngine* Engine() const { return engine_; }
    TSprite* Parent() const { return parent_; }
    // Children in creation order, and in drawing order.
    const std::vector<std::unique_ptr<TSprite>>& Children() const { return children_; }
    const std::vector<TSprite*>& DrawList() const { return drawList_; }
    bool IsDead() const { return dead_; }

    int ZOrder() const { return zOrder_; }
    // Re-sorts the sprite in its parent's draw list; the same value changes nothing.
    void setZOrder(int value);

    double WorldX() const;
    double WorldY() const;

    bool Colliding = true;
    bool Moving = true;
    bool Shown = true;
    double X = 0.0;
    double Y = 0.0;
    int Width = 0;
    int Height = 0;

protected:
    friend class TSpriteEngine;
    friend class TDXSpriteEngine;
    void stepWalk(int moveCount);
    void drawWalk();
    void collisionWalk(TSprite* visited);
    void freeChildren();

private:
    void addChild(TSprite* child);
    void removeChild(TSprite* child);
    void insertInDrawList(TSprite* child);

    TSpriteEngine* engine_ = nullptr;
    TSprite* parent_ = nullptr;
    std::vector<std::unique_ptr<TSprite>> children_;
    std::vector<TSprite*> drawList_;
    bool dead_ = false;
    int zOrder_ = 0;
};

class TImageSprite : public TSprite {
public:
    explicit TImageSprite(TSprite* parent);

    void DrawSelf() override;
    void Step(int moveCount) override;
    TRect SpriteRect() const override;
    bool MayCollide(TSprite* other) override;

    // Where the picture goes: SpriteRect moved by the halved size difference (truncated toward zero).
    TRect PictureRect() const;

    TPictureCollectionItem* PictureItem = nullptr;
    int AnimCount = 0;
    bool AnimLooped = false;
    double AnimPos = 0.0;
    double AnimSpeed = 0.0;
    int AnimStart = 0;
};

// The root of the sprite tree.
class TSpriteEngine : public TSprite {
public:
    TSpriteEngine();
    ~TSpriteEngine() override;

    // RemoveAll frees every child of the root, last first.
    void RemoveAll();
    void SweepDead();

    // The back buffer the sprites draw on (nullptr while the surface is stopped), and its bounds.
    QImage* Surface() const { return surface_; }
    const TRect& ViewRect() const { return viewRect_; }
    void setSurface(QImage* surface);

private:
    friend class TSprite;
    QImage* surface_ = nullptr;
    TRect viewRect_;
    std::vector<TSprite*> deadList_;
    // Collision scratch of the running CheckCollisions.
    TSprite* collisionSprite_ = nullptr;
    TRect collisionRect_;
    int collisionCount_ = 0;
    bool collisionDone_ = false;
};

// The engine component: owns the root and follows the drawing surface's start and stop.
class TDXSpriteEngine {
public:
    TDXSpriteEngine();
    ~TDXSpriteEngine();

    // Binds the engine to a surface: the root draws on its back buffer while it is started.
    void setDXDraw(TDXDraw* draw);
    TDXDraw* DXDraw() const;

    TSpriteEngine* Engine() const { return engine_.get(); }

    void StepAll(int moveCount);
    void SweepDead();
    // Draws every shown sprite in drawing order; nothing unless the surface is started.
    void DrawAll();

private:
    // The surface may go first (it is a child widget of the form); a guarded pointer notices.
    QPointer<TDXDraw> dxDraw_;
    std::unique_ptr<TSpriteEngine> engine_;
    // The surface's callbacks hold a weak reference to this, so they do nothing once the
    // engine is gone.
    std::shared_ptr<int> lifeToken_ = std::make_shared<int>(0);
};

} // namespace vantorel
