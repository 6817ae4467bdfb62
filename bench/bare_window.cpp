// Reference for the start-up figure: the smallest Qt Widgets window that paints something.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QLabel label(QStringLiteral("Qt"));
    label.resize(288, 149);
    label.show();
    return application.exec();
}
