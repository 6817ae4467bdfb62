// SPDX-License-Identifier: GPL-3.0-or-later
// Build helper: writes one size of the program icon (read from its .ico) as a PNG for the icon theme.
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <cstdio>
#include <cstdlib>

// Usage: vantorel-iconpng INPUT.ico SIZE OUTPUT.png
// Takes the entry of exactly SIZE x SIZE pixels; an icon without one is an error rather than a
// blurred rescale, so a changed icon cannot slip into the package unnoticed.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s INPUT.ico SIZE OUTPUT.png\n", argv[0]);
        return 2;
    }
    const QString input = QString::fromLocal8Bit(argv[1]);
    const int size = std::atoi(argv[2]);
    const QString output = QString::fromLocal8Bit(argv[3]);
    if (size <= 0) {
        std::fprintf(stderr, "%s: bad size \"%s\"\n", argv[0], argv[2]);
        return 2;
    }

    QImageReader reader(input);
    QImage found;
    QString why = QStringLiteral("no %1 x %1 image in it").arg(size);
    // An .ico holds one image per size; walk them all.
    do {
        const QImage image = reader.read();
        if (image.isNull()) {
            why = reader.errorString();
            break;
        }
        if (image.width() == size && image.height() == size) {
            found = image;
            break;
        }
    } while (reader.jumpToNextImage());

    if (found.isNull()) {
        std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], qPrintable(why));
        return 1;
    }
    if (!found.convertToFormat(QImage::Format_ARGB32).save(output, "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[3]);
        return 1;
    }
    return 0;
}
