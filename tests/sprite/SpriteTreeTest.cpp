// SPDX-License-Identifier: GPL-3.0-or-later
// The sprite tree: overlap, rectangles, draw-list order, stepping, collisions and ownership.
#include "sprite/Sprite.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace vantorel;

namespace {

// A sprite that records what happens to it in a shared log.
struct Probe : Sprite {
    Probe(Sprite* parent, std::string name, std::vector<std::string>* log)
        : Sprite(parent), name(std::move(name)), log(log)
    {
    }
    ~Probe() override { log->push_back("free " + name); }
    void step(int moveCount) override { log->push_back("step " + name + " " + std::to_string(moveCount)); }
    std::string name;
    std::vector<std::string>* log;
};

std::string nameOf(const Sprite* sprite) { return static_cast<const Probe*>(sprite)->name; }

std::vector<std::string> drawOrder(const Sprite& parent)
{
    std::vector<std::string> names;
    for (const Sprite* s : parent.drawList()) names.push_back(nameOf(s));
    return names;
}

template <typename S> S* place(S* sprite, double x, double y, int w, int h)
{
    sprite->x = x;
    sprite->y = y;
    sprite->width = w;
    sprite->height = h;
    return sprite;
}

}  // namespace

// Rectangles overlap only strictly: touching edges do not count, and a zero-size rectangle
// overlaps when its corner lies strictly inside the other.
TEST(Overlap, StrictOverlapTable)
{
    const PixelRect box{10, 10, 20, 20};
    struct Row {
        const char* name;
        PixelRect other;
        bool overlaps;
    };
    const Row rows[] = {
        {"crossing the right edge", {15, 12, 25, 18}, true},
        {"inside", {12, 12, 18, 18}, true},
        {"enclosing", {0, 0, 30, 30}, true},
        {"touching on the right", {20, 10, 30, 20}, false},
        {"touching on the left", {0, 10, 10, 20}, false},
        {"touching below", {10, 20, 20, 30}, false},
        {"touching above", {10, 0, 20, 10}, false},
        {"touching at a corner", {20, 20, 30, 30}, false},
        {"one pixel of overlap", {19, 19, 30, 30}, true},
        {"apart", {40, 40, 50, 50}, false},
        {"point strictly inside", {15, 15, 15, 15}, true},
        {"point on the left edge", {10, 15, 10, 15}, false},
        {"point on the right edge", {20, 15, 20, 15}, false},
        {"zero-width line inside", {15, 12, 15, 18}, true},
        {"zero-height line on the top edge", {12, 10, 18, 10}, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(overlaps(row.other, box), row.overlaps) << row.name;
        EXPECT_EQ(overlaps(box, row.other), row.overlaps) << row.name << " (swapped)";
    }
}

// SpriteRect: world position truncated toward zero (not floored), plus width and height.
TEST(SpriteRect, TruncatesTowardZero)
{
    struct Row {
        const char* name;
        double x, y;
        PixelRect rect;
    };
    const Row rows[] = {
        {"positive fractions", 1.9, 2.5, {1, 2, 33, 34}},
        {"negative fractions go up toward zero", -0.5, -31.7, {0, -31, 32, 1}},
        {"whole numbers", 144.0, 49.0, {144, 49, 176, 81}},
    };
    std::vector<std::string> log;  // outlives the sprites, which log their end
    SpriteEngine root;
    auto* sprite = new Probe(&root, "s", &log);
    sprite->width = 32;
    sprite->height = 32;
    for (const Row& row : rows) {
        sprite->x = row.x;
        sprite->y = row.y;
        EXPECT_EQ(sprite->spriteRect(), row.rect) << row.name;
    }
}

TEST(SpriteRect, ChildAddsItsParentsWorldPosition)
{
    std::vector<std::string> log;  // outlives the sprites, which log their end
    SpriteEngine root;
    auto* parent = place(new Probe(&root, "p", &log), 10.75, 20.25, 0, 0);
    auto* child = place(new Probe(parent, "c", &log), 0.5, 0.5, 4, 4);
    EXPECT_EQ(child->spriteRect(), (PixelRect{11, 20, 15, 24}));
    EXPECT_EQ(child->engine(), &root);
    EXPECT_EQ(child->parent(), parent);
}

// The draw list is sorted by ZOrder; a sprite goes in front of the first entry whose ZOrder
// is greater or equal, so among equal ZOrders the last inserted stands first.
TEST(DrawList, GameStartOrder)
{
    std::vector<std::string> log;  // outlives the sprites, which log their end
    SpriteEngine root;
    for (int k = 1; k <= 9; ++k) (new Probe(&root, "TType" + std::to_string(k), &log))->setZOrder(2);
    (new Probe(&root, "TTama", &log))->setZOrder(3);

    const std::vector<std::string> expected = {"TType9", "TType8", "TType7", "TType6", "TType5",
                                               "TType4", "TType3", "TType2", "TType1", "TTama"};
    EXPECT_EQ(drawOrder(root), expected);
    // Creation order is untouched by ZOrder.
    EXPECT_EQ(nameOf(root.children().front().get()), "TType1");
    EXPECT_EQ(nameOf(root.children().back().get()), "TTama");
}

TEST(DrawList, UnchangedZOrderKeepsThePlace)
{
    std::vector<std::string> log;  // outlives the sprites, which log their end
    SpriteEngine root;
    auto* a = new Probe(&root, "a", &log);
    a->setZOrder(2);
    (new Probe(&root, "b", &log))->setZOrder(2);
    (new Probe(&root, "c", &log))->setZOrder(2);
    ASSERT_EQ(drawOrder(root), (std::vector<std::string>{"c", "b", "a"}));

    a->setZOrder(2);  // the same value: no re-insertion (which would move it to the front)
    EXPECT_EQ(drawOrder(root), (std::vector<std::string>{"c", "b", "a"}));
    a->setZOrder(1);
    EXPECT_EQ(drawOrder(root), (std::vector<std::string>{"a", "c", "b"}));
    a->setZOrder(5);
    EXPECT_EQ(drawOrder(root), (std::vector<std::string>{"c", "b", "a"}));
}

// StepAll steps in creation order; the child count is taken before the walk, and a sprite
// that does not move keeps its descendants still too.
TEST(StepAll, CreationOrderAndCountTakenBeforeTheWalk)
{
    struct Spawner : Probe {
        using Probe::Probe;
        void step(int moveCount) override
        {
            Probe::step(moveCount);
            new Probe(parent(), "late", log);
        }
    };
    std::vector<std::string> log;
    SpriteEngine engine;
    auto* first = new Probe(&engine, "first", &log);
    new Probe(first, "first.child", &log);
    first->setZOrder(9);
    new Spawner(&engine, "spawner", &log);
    auto* still = new Probe(&engine, "still", &log);
    still->moving = false;
    new Probe(still, "still.child", &log);

    engine.stepAll(1);
    EXPECT_EQ(log, (std::vector<std::string>{"step first 1", "step first.child 1", "step spawner 1"}));
    log.clear();
    engine.stepAll(1);
    EXPECT_EQ(log, (std::vector<std::string>{"step first 1", "step first.child 1", "step spawner 1", "step late 1"}));
}

// CheckCollisions hands every overlapping child of the root to onCollide in creation order;
// done only keeps the walk from descending into the collided sprite's children.
TEST(CheckCollisions, DoneStopsOnlyTheDescent)
{
    struct Ball : Probe {
        using Probe::Probe;
        std::vector<std::string> hits;
        bool stopColliding = false;
        void onCollide(Sprite* other, bool& done) override
        {
            hits.push_back(nameOf(other));
            done = true;
            if (stopColliding) colliding = false;
        }
    };
    std::vector<std::string> log;  // outlives the sprites, which log their end
    SpriteEngine root;
    auto* left = place(new Probe(&root, "left", &log), 0, 60, 32, 32);
    place(new Probe(left, "left.child", &log), 0, 0, 32, 32);
    place(new Probe(&root, "touching", &log), 49, 60, 32, 32);  // shares the ball's right edge
    auto* ball = place(new Ball(&root, "ball", &log), 16, 60, 33, 32);
    auto* right = place(new Probe(&root, "right", &log), 32, 60, 32, 32);
    right->setZOrder(-1);  // ZOrder plays no part in collisions
    place(new Probe(&root, "hidden", &log), 20, 60, 4, 4)->colliding = false;

    EXPECT_EQ(ball->checkCollisions(), 2);
    EXPECT_EQ(ball->hits, (std::vector<std::string>{"left", "right"}));

    // Without done from the first hit, the walk also goes into the children.
    struct Polite : Ball {
        using Ball::Ball;
        void onCollide(Sprite* other, bool&) override { hits.push_back(nameOf(other)); }
    };
    auto* polite = place(new Polite(&root, "polite", &log), 16, 60, 33, 32);
    EXPECT_EQ(polite->checkCollisions(), 4);  // left, left.child, ball, right
    EXPECT_EQ(polite->hits, (std::vector<std::string>{"left", "left.child", "ball", "right"}));
}

TEST(CheckCollisions, CallerThatCannotCollideFindsNothing)
{
    struct Counter : Probe {
        using Probe::Probe;
        int calls = 0;
        void onCollide(Sprite*, bool&) override { ++calls; }
    };
    std::vector<std::string> log;  // outlives the sprites, which log their end
    SpriteEngine root;
    place(new Probe(&root, "target", &log), 0, 0, 10, 10);
    auto* off = place(new Counter(&root, "off", &log), 0, 0, 10, 10);
    off->colliding = false;
    EXPECT_EQ(off->checkCollisions(), 0);
    EXPECT_EQ(off->calls, 0);
}

// Freeing goes last first, a sprite's own children last first too; a freed sprite leaves its
// parent's children and draw list. (A derived destructor's body runs
// before the base class frees the children, so each Probe logs before its children.)
TEST(Ownership, RemoveAllFreesLastFirstAndChildrenFirst)
{
    std::vector<std::string> log;  // outlives the sprites, which log their end
    SpriteEngine root;
    auto* a = new Probe(&root, "a", &log);
    new Probe(a, "a1", &log);
    new Probe(a, "a2", &log);
    new Probe(&root, "b", &log);
    root.removeAll();
    EXPECT_EQ(log, (std::vector<std::string>{"free b", "free a", "free a2", "free a1"}));
    EXPECT_TRUE(root.children().empty());
    EXPECT_TRUE(root.drawList().empty());
}

TEST(Ownership, ThrowingConstructorLeavesNothingBehind)
{
    struct Faulty : Sprite {
        explicit Faulty(Sprite* parent) : Sprite(parent)
        {
            setZOrder(4);
            throw std::runtime_error("picture not found");
        }
    };
    std::vector<std::string> log;  // outlives the sprites, which log their end
    SpriteEngine root;
    new Probe(&root, "kept", &log);
    EXPECT_THROW(new Faulty(&root), std::runtime_error);
    ASSERT_EQ(root.children().size(), 1u);
    EXPECT_EQ(drawOrder(root), std::vector<std::string>{"kept"});
    EXPECT_TRUE(log.empty());
}
