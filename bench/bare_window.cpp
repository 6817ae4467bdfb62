// Reference for the measurement scripts: the smallest Qt Widgets window that paints something,
// and repaints on every key release (the floor of the key-to-picture path through X and Qt).
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

namespace {

class KeyCounter final : public QLabel {
public:
    KeyCounter() : QLabel(QStringLiteral("Qt 0")) {}

protected:
    void keyReleaseEvent(QKeyEvent* event) override
    {
        if (!event->isAutoRepeat()) setText(QStringLiteral("Qt %1").arg(++releases_));
    }

private:
    int releases_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    KeyCounter label;
    label.resize(288, 149);
    label.show();
    return application.exec();
}
