// SPDX-License-Identifier: GPL-3.0-or-later
// The sprite layer: sprite tree, draw list, stepping, collisions and drawing.
#include "sprite/Sprite.h"

#include "pictures/PictureList.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantorel {

namespace {

// Truncation toward zero, as the sprite rectangle wants it; out-of-range positions saturate
// instead of overflowing.
int truncToInt(double value)
{
    if (std::isnan(value)) return 0;
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(std::trunc(value), lo, hi));
}

int saturatingAdd(int a, int b)
{
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(
        std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

bool overlaps(const PixelRect& a, const PixelRect& b)
{
    // Strict: rectangles that only share an edge do not overlap. A zero-size rectangle
    // still overlaps when its corner lies strictly inside the other.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// --- Sprite ---------------------------------------------------------------------------------

Sprite::Sprite(Sprite* parent) : parent_(parent)
{
    if (!parent_) return;
    engine_ = parent_->engine_ ? parent_->engine_ : dynamic_cast<SpriteEngine*>(parent_);
    parent_->addChild(this);
}

Sprite::~Sprite()
{
    freeChildren();
    if (parent_) parent_->removeChild(this);
}

void Sprite::addChild(Sprite* child)
{
    // Make room first so nothing can fail once the parent has taken ownership.
    children_.reserve(children_.size() + 1);
    drawList_.reserve(drawList_.size() + 1);
    children_.emplace_back(child);
    insertInDrawList(child);
}

void Sprite::removeChild(Sprite* child)
{
    // The child is being destroyed already: let go of it without deleting it again.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        if (it->get() == child) {
            (void)it->release();
            children_.erase(std::next(it).base());
            break;
        }
    }
    drawList_.erase(std::remove(drawList_.begin(), drawList_.end(), child), drawList_.end());
}

void Sprite::insertInDrawList(Sprite* child)
{
    // In front of the first entry whose ZOrder is greater or equal: among equal ZOrders the
    // sprite inserted last stands first and is drawn beneath the others.
    const auto at = std::lower_bound(drawList_.begin(), drawList_.end(), child->zOrder_,
                                     [](const Sprite* s, int z) { return s->zOrder_ < z; });
    drawList_.insert(at, child);
}

void Sprite::freeChildren()
{
    // Last first; each child's destructor takes itself out of this sprite's lists.
    while (!children_.empty()) delete children_.back().get();
}

void Sprite::setZOrder(int value)
{
    if (value == zOrder_) return;
    zOrder_ = value;
    if (!parent_) return;
    auto& list = parent_->drawList_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    parent_->insertInDrawList(this);
}

void Sprite::onCollide(Sprite*, bool&) {}
void Sprite::drawSelf() {}
void Sprite::step(int) {}
bool Sprite::mayCollide(Sprite*) { return true; }

double Sprite::worldX() const { return parent_ ? x + parent_->worldX() : x; }
double Sprite::worldY() const { return parent_ ? y + parent_->worldY() : y; }

PixelRect Sprite::spriteRect() const
{
    PixelRect r;
    r.left = truncToInt(worldX());
    r.top = truncToInt(worldY());
    r.right = saturatingAdd(r.left, width);
    r.bottom = saturatingAdd(r.top, height);
    return r;
}

void Sprite::stepWalk(int moveCount)
{
    if (!moving) return;
    step(moveCount);
    // Sprites created during the walk wait for the next frame.
    const size_t count = children_.size();
    for (size_t i = 0; i < count && i < children_.size(); ++i) children_[i]->stepWalk(moveCount);
}

void Sprite::drawWalk()
{
    if (!shown) return;
    if (parent_ && engine_ && overlaps(spriteRect(), engine_->viewRect_)) drawSelf();
    for (size_t i = 0; i < drawList_.size(); ++i) drawList_[i]->drawWalk();
}

int Sprite::checkCollisions()
{
    if (!engine_ || !colliding) return 0;
    SpriteEngine& root = *engine_;
    root.collisionCount_ = 0;
    root.collisionDone_ = false;
    root.collisionRect_ = spriteRect();
    root.collisionSprite_ = this;
    // Done never stops this loop over the root's children, only the descent below each.
    const size_t count = root.children_.size();
    for (size_t i = 0; i < count && i < root.children_.size(); ++i) collisionWalk(root.children_[i].get());
    return root.collisionCount_;
}

void Sprite::collisionWalk(Sprite* visited)
{
    if (!visited->colliding) return;
    SpriteEngine& root = *engine_;
    if (visited != this && overlaps(visited->spriteRect(), root.collisionRect_) && mayCollide(visited) &&
        visited->mayCollide(this)) {
        ++root.collisionCount_;
        onCollide(visited, root.collisionDone_);
        if (!colliding) root.collisionDone_ = true;
    }
    if (root.collisionDone_) return;
    const size_t count = visited->children_.size();
    for (size_t i = 0; i < count && i < visited->children_.size(); ++i) collisionWalk(visited->children_[i].get());
}

// --- ImageSprite ----------------------------------------------------------------------------

ImageSprite::ImageSprite(Sprite* parent) : Sprite(parent) {}

PixelRect ImageSprite::spriteRect() const { return Sprite::spriteRect(); }

bool ImageSprite::mayCollide(Sprite*) { return true; }

PixelRect ImageSprite::pictureRect() const
{
    PixelRect r = spriteRect();
    if (!picture) return r;
    // Integer division truncates toward zero: a 33-wide picture on a 0-wide sprite sits 16 left.
    const int dx = (width - picture->width()) / 2;
    const int dy = (height - picture->height()) / 2;
    r.left = saturatingAdd(r.left, dx);
    r.right = saturatingAdd(r.right, dx);
    r.top = saturatingAdd(r.top, dy);
    r.bottom = saturatingAdd(r.bottom, dy);
    return r;
}

void ImageSprite::drawSelf()
{
    if (!picture || !engine()) return;
    const PixelRect r = pictureRect();
    engine()->drawPicture(*picture, r.left, r.top);
}

// --- SpriteEngine ----------------------------------------------------------------------------

SpriteEngine::SpriteEngine() : Sprite(nullptr) {}

SpriteEngine::~SpriteEngine()
{
    // The children still reach the engine while they go, so free them while it exists.
    freeChildren();
}

void SpriteEngine::stepAll(int moveCount) { stepWalk(moveCount); }

void SpriteEngine::drawAll()
{
    if (!target_) return;
    drawnSceneKnown_ = false;  // until the walk has come to its end
    scene_.clear();
    drawWalk();
    drawnScene_.swap(scene_);
    drawnSceneKnown_ = true;
}

bool SpriteEngine::sceneChanged()
{
    if (!target_ || !drawnSceneKnown_) return true;
    scene_.clear();
    onlyNoting_ = true;
    struct Restore {
        bool& flag;
        ~Restore() { flag = false; }
    } restore{onlyNoting_};
    drawWalk();
    return scene_ != drawnScene_;
}

void SpriteEngine::drawPicture(const Picture& picture, int left, int top)
{
    if (!target_) return;
    scene_.push_back({&picture, left, top, picture.hasDrawableCopy()});
    if (!onlyNoting_ && !sceneOnly_) picture.draw(*target_, left, top);
}

void SpriteEngine::removeAll() { freeChildren(); }

void SpriteEngine::setTarget(QImage* target)
{
    target_ = target;
    viewRect_ = target ? PixelRect{0, 0, target->width(), target->height()} : PixelRect{};
    drawnSceneKnown_ = false;  // a new target holds none of it
}

}  // namespace vantorel
