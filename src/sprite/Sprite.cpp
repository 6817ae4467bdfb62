// The sprite layer: sprite tree, draw list, stepping, collisions and drawing.
#include "sprite/Sprite.h"

#include "pictures/PictureList.h"
#include "surface/DrawingSurface.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantorel {

namespace {

// Truncation toward zero, as the sprite rectangle wants it; out-of-range positions saturate
// instead of overflowing.
int truncToInt(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(std::trunc(value), lo, hi));
}

int saturatingAdd(int a, int b)
{
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

} // namespace

bool overlapRect(const TRect& a, const TRect& b)
{
    // Strict: rectangles that only share an edge do not overlap. A zero-size rectangle
    // still overlaps when its corner lies strictly inside the other.
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// --- TSprite ---------------------------------------------------------------------------------

TSprite::TSprite(TSprite* parent) : parent_(parent)
{
    if (!parent_)
        return;
    engine_ = parent_->engine_ ? parent_->engine_ : dynamic_cast<TSpriteEngine*>(parent_);
    parent_->addChild(this);
}

TSprite::~TSprite()
{
    freeChildren();
    if (engine_ && dead_) {
        auto& dead = engine_->deadList_;
        dead.erase(std::remove(dead.begin(), dead.end(), this), dead.end());
    }
    if (parent_)
        parent_->removeChild(this);
}

void TSprite::addChild(TSprite* child)
{
    // Make room first so nothing can fail once the parent has taken ownership.
    children_.reserve(children_.size() + 1);
    drawList_.reserve(drawList_.size() + 1);
    children_.emplace_back(child);
    insertInDrawList(child);
}

void TSprite::removeChild(TSprite* child)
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

void TSprite::insertInDrawList(TSprite* child)
{
    // In front of the first entry whose ZOrder is greater or equal: among equal ZOrders the
    // sprite inserted last stands first and is drawn beneath the others.
    const auto at = std::lower_bound(drawList_.begin(), drawList_.end(), child->zOrder_,
                                     [](const TSprite* s, int z) { return s->zOrder_ < z; });
    drawList_.insert(at, child);
}

void TSprite::freeChildren()
{
    // Last first; each child's destructor takes itself out of this sprite's lists.
    while (!children_.empty())
        delete children_.back().get();
}

void TSprite::setZOrder(int value)
{
    if (value == zOrder_)
        return;
    zOrder_ = value;
    if (!parent_)
        return;
    auto& list = parent_->drawList_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    parent_->insertInDrawList(this);
}

void TSprite::Dead()
{
    if (dead_ || !engine_)
        return;
    engine_->deadList_.push_back(this);
    dead_ = true;
}

void TSprite::OnCollide(TSprite*, bool&) {}
void TSprite::DrawSelf() {}
void TSprite::Step(int) {}
bool TSprite::MayCollide(TSprite*) { return true; }

double TSprite::WorldX() const { return parent_ ? X + parent_->WorldX() : X; }
double TSprite::WorldY() const { return parent_ ? Y + parent_->WorldY() : Y; }

TRect TSprite::SpriteRect() const
{
    TRect r;
    r.Left = truncToInt(WorldX());
    r.Top = truncToInt(WorldY());
    r.Right = saturatingAdd(r.Left, Width);
    r.Bottom = saturatingAdd(r.Top, Height);
    return r;
}

void TSprite::stepWalk(int moveCount)
{
    if (!Moving)
        return;
    Step(moveCount);
    // Sprites created during the walk wait for the next frame.
    const size_t count = children_.size();
    for (size_t i = 0; i < count && i < children_.size(); ++i)
        children_[i]->stepWalk(moveCount);
}

void TSprite::drawWalk()
{
    if (!Shown)
        return;
    if (parent_ && engine_ && overlapRect(SpriteRect(), engine_->viewRect_))
        DrawSelf();
    for (size_t i = 0; i < drawList_.size(); ++i)
        drawList_[i]->drawWalk();
}

int TSprite::CheckCollisions()
{
    if (!engine_ || dead_ || !Colliding)
        return 0;
    TSpriteEngine& root = *engine_;
    root.collisionCount_ = 0;
    root.collisionDone_ = false;
    root.collisionRect_ = SpriteRect();
    root.collisionSprite_ = this;
    // Done never stops this loop over the root's children, only the descent below each.
    const size_t count = root.children_.size();
    for (size_t i = 0; i < count && i < root.children_.size(); ++i)
        collisionWalk(root.children_[i].get());
    return root.collisionCount_;
}

void TSprite::collisionWalk(TSprite* visited)
{
    if (!visited->Colliding)
        return;
    TSpriteEngine& root = *engine_;
    if (visited != this && overlapRect(visited->SpriteRect(), root.collisionRect_) &&
        MayCollide(visited) && visited->MayCollide(this)) {
        ++root.collisionCount_;
        OnCollide(visited, root.collisionDone_);
        if (!Colliding || dead_)
            root.collisionDone_ = true;
    }
    if (root.collisionDone_)
        return;
    const size_t count = visited->children_.size();
    for (size_t i = 0; i < count && i < visited->children_.size(); ++i)
        collisionWalk(visited->children_[i].get());
}

// --- TImageSprite ----------------------------------------------------------------------------

TImageSprite::TImageSprite(TSprite* parent) : TSprite(parent) {}

void TImageSprite::Step(int moveCount)
{
    // Animation over the item's patterns; with no pattern count the position stays at 0.
    if (AnimCount <= 0 || AnimSpeed == 0.0)
        return;
    AnimPos += AnimSpeed * moveCount;
    if (AnimLooped) {
        AnimPos = std::fmod(AnimPos, static_cast<double>(AnimCount));
        if (AnimPos < 0)
            AnimPos += AnimCount;
    } else {
        AnimPos = std::clamp(AnimPos, 0.0, static_cast<double>(AnimCount - 1));
    }
}

TRect TImageSprite::SpriteRect() const { return TSprite::SpriteRect(); }

bool TImageSprite::MayCollide(TSprite*) { return true; }

TRect TImageSprite::PictureRect() const
{
    TRect r = SpriteRect();
    if (!PictureItem)
        return r;
    // Integer division truncates toward zero: a 33-wide picture on a 0-wide sprite sits 16 left.
    const int dx = (Width - PictureItem->Width()) / 2;
    const int dy = (Height - PictureItem->Height()) / 2;
    r.Left = saturatingAdd(r.Left, dx);
    r.Right = saturatingAdd(r.Right, dx);
    r.Top = saturatingAdd(r.Top, dy);
    r.Bottom = saturatingAdd(r.Bottom, dy);
    return r;
}

void TImageSprite::DrawSelf()
{
    QImage* target = Engine() ? Engine()->Surface() : nullptr;
    if (!PictureItem || !target)
        return;
    const TRect r = PictureRect();
    PictureItem->Draw(*target, r.Left, r.Top, 0);
}

// --- TSpriteEngine ---------------------------------------------------------------------------

TSpriteEngine::TSpriteEngine() : TSprite(nullptr) {}

TSpriteEngine::~TSpriteEngine()
{
    // The children still reach the dead list while they go, so free them while it exists.
    freeChildren();
}

void TSpriteEngine::RemoveAll() { freeChildren(); }

void TSpriteEngine::SweepDead()
{
    // Each destructor takes its sprite off the dead list.
    while (!deadList_.empty())
        delete deadList_.back();
}

void TSpriteEngine::setSurface(QImage* surface)
{
    surface_ = surface;
    viewRect_ = surface ? TRect{0, 0, surface->width(), surface->height()} : TRect{};
}

// --- TDXSpriteEngine -------------------------------------------------------------------------

TDXSpriteEngine::TDXSpriteEngine() : engine_(std::make_unique<TSpriteEngine>()) {}

TDXSpriteEngine::~TDXSpriteEngine() = default;

TDXDraw* TDXSpriteEngine::DXDraw() const { return dxDraw_.data(); }

void TDXSpriteEngine::setDXDraw(TDXDraw* draw)
{
    dxDraw_ = draw;
    if (!draw)
        return;
    const std::weak_ptr<int> alive = lifeToken_;
    TSpriteEngine* root = engine_.get();
    draw->OnInitialize.push_back([alive, root, draw] {
        if (!alive.expired())
            root->setSurface(draw->Surface());
    });
    draw->OnFinalize.push_back([alive, root] {
        if (!alive.expired())
            root->setSurface(nullptr);
    });
    if (draw->Started())
        root->setSurface(draw->Surface());
}

void TDXSpriteEngine::StepAll(int moveCount) { engine_->stepWalk(moveCount); }

void TDXSpriteEngine::SweepDead() { engine_->SweepDead(); }

void TDXSpriteEngine::DrawAll()
{
    if (!dxDraw_ || !dxDraw_->Started() || !engine_->Surface())
        return;
    engine_->drawWalk();
}

} // namespace vantorel
