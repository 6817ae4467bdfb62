// The letter columns, the ball and the banner.
#include "game/Sprites.h"

#include "ui/MainWindow.h"
#include "platform/RunTimeRandom.h"

#include <QString>

namespace vantorel {
namespace {
constexpr double kFallPerFrame = 2.0;
constexpr double kReplaceBelow = 144.0;  // a letter lower than this is replaced
constexpr double kHitY = 200.0;          // where a hit letter is put, past that limit
constexpr double kBallY = 66.0;
constexpr double kBallTurnRight = 256.0;

QString letterName(uint8_t code) { return QString(QChar(code)); }
unsigned allColumnsBut(int column) { return 0x3FEu & ~(1u << column); }
} // namespace

void chooseColumnLetter(int column, unsigned otherColumns)
{
    TForm1& form = *Form1;
    RunTimeRandom& random = runTimeRandom();
    // Reseeded from the clock once per choice: columns chosen within the same millisecond start
    // from the same seed and pass over the letters already taken.
    random.Randomize();
    for (;;) {
        form.ColumnLetter[column] = form.Letters[random.Random(26) + 1];
        bool taken = false;
        for (int j = 1; j <= 9 && !taken; ++j)
            taken = (otherColumns & (1u << j)) && form.ColumnLetter[j] == form.ColumnLetter[column];
        if (!taken) return;
    }
}

void TLetterColumn::takeFirstLetter()
{
    const int k = column();
    chooseColumnLetter(k, 0x3FEu & ((1u << k) - 1));  // the columns created before this one
    PictureItem = Form1->DXImageList1.FindImage(letterName(Form1->ColumnLetter[k]));
    Width = PictureItem->Width();
    Height = PictureItem->Height();
    X = 32.0 * (k - 1);
    Y = 0.0;
    setZOrder(2);
}

void TLetterColumn::stepColumn(int moveCount)
{
    TImageSprite::Step(moveCount);
    TForm1& form = *Form1;
    const int k = column();
    if (form.ColumnFalling[k] == 1) Y += kFallPerFrame;
    if (form.ColumnHit[k] == 1) Y = kHitY;
    if (Y > kReplaceBelow) {
        form.ColumnFalling[k] = 0;
        chooseColumnLetter(k, allColumnsBut(k));
        X = 32.0 * (k - 1);
        Y = 0.0;
        form.ColumnHit[k] = 0;
        // Width and Height stay: every letter picture is 32 x 32.
        PictureItem = form.DXImageList1.FindImage(letterName(form.ColumnLetter[k]));
    }
}

TTama::TTama(TSprite* parent) : TImageSprite(parent)
{
    PictureItem = Form1->DXImageList1.FindImage(QStringLiteral("Tama"));
    Width = PictureItem->Width();
    Height = PictureItem->Height();
    X = 0.0;
    Y = kBallY;
    setZOrder(3);
}

void TTama::Step(int moveCount)
{
    TImageSprite::Step(moveCount);
    TForm1& form = *Form1;
    if (!(X > 0.0)) form.TamaToRight = 1;
    if (X >= kBallTurnRight) form.TamaToRight = 0;
    if (form.TamaToRight == 1) X += 1.0;
    if (form.TamaToRight == 0) X -= 1.0;
    CheckCollisions();
}

void TTama::OnCollide(TSprite* other, bool& done)
{
    TForm1& form = *Form1;
    if (auto* letter = dynamic_cast<TLetterColumn*>(other)) {
        const int k = letter->column();
        if (form.ColumnHit[k] == 0) {
            form.PlaySound(QStringLiteral("Hit"), false);
            form.Score += 1;
            form.ColumnHit[k] = 1;
        }
    }
    // Set on every call; the walk over the root's children goes on regardless.
    done = true;
}

const char* spriteClassName(const TSprite& sprite)
{
    if (const auto* letter = dynamic_cast<const TLetterColumn*>(&sprite)) {
        static const char* const names[] = {"TType1", "TType2", "TType3", "TType4", "TType5",
                                            "TType6", "TType7", "TType8", "TType9"};
        return names[letter->column() - 1];
    }
    if (dynamic_cast<const TTama*>(&sprite)) return "TTama";
    if (dynamic_cast<const TTitle*>(&sprite)) return "TTitle";
    if (dynamic_cast<const TImageSprite*>(&sprite)) return "TImageSprite";
    return "TSprite";
}

} // namespace vantorel
