// The game's sprite kinds: the nine letter columns, the ball and the banner.
#pragma once

#include "sprite/Sprite.h"

namespace vantorel {

// A letter column's sprite; the column number is fixed by its class, TType1 ... TType9.
class TLetterColumn : public TImageSprite {
public:
    virtual int column() const = 0;

protected:
    explicit TLetterColumn(TSprite* parent) : TImageSprite(parent) {}
    // Called by each TTypeK constructor once the sprite is fully built.
    void takeFirstLetter();
    void stepColumn(int moveCount);
};

template <int K> class TTypeColumn : public TLetterColumn {
    static_assert(K >= 1 && K <= 9);
public:
    explicit TTypeColumn(TSprite* parent) : TLetterColumn(parent) { takeFirstLetter(); }
    int column() const final { return K; }
    void Step(int moveCount) final { stepColumn(moveCount); }
};

class TType1 final : public TTypeColumn<1> { using TTypeColumn::TTypeColumn; };
class TType2 final : public TTypeColumn<2> { using TTypeColumn::TTypeColumn; };
class TType3 final : public TTypeColumn<3> { using TTypeColumn::TTypeColumn; };
class TType4 final : public TTypeColumn<4> { using TTypeColumn::TTypeColumn; };
class TType5 final : public TTypeColumn<5> { using TTypeColumn::TTypeColumn; };
class TType6 final : public TTypeColumn<6> { using TTypeColumn::TTypeColumn; };
class TType7 final : public TTypeColumn<7> { using TTypeColumn::TTypeColumn; };
class TType8 final : public TTypeColumn<8> { using TTypeColumn::TTypeColumn; };
class TType9 final : public TTypeColumn<9> { using TTypeColumn::TTypeColumn; };

// The hitting game's ball: sweeps the bottom of the playfield and scores the letters it meets.
class TTama final : public TImageSprite {
public:
    explicit TTama(TSprite* parent);
    void Step(int moveCount) override;
    void OnCollide(TSprite* other, bool& done) override;
};

// A banner ("Title", "New", "End"): an image sprite with no behaviour of its own.
class TTitle final : public TImageSprite {
public:
    using TImageSprite::TImageSprite;
};

// Chooses a letter for `column` that none of columns `others` (1-based, a bit per column) shows.
void chooseColumnLetter(int column, unsigned otherColumns);

// The class name of a game sprite ("TType3", "TTama", "TTitle"), for the driver's dump.
const char* spriteClassName(const TSprite& sprite);

} // namespace vantorel
