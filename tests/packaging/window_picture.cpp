// SPDX-License-Identifier: GPL-3.0-or-later
// The pixels of a window on an X display, and how many differ between two such pictures.
//   window_picture grab WINDOW OUT.png     the window (an X id, as xdotool prints it) as shown
//   window_picture compare A.png B.png     "N of M pixels differ"; status 0 when none differ
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "grab") == 0) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        QGuiApplication app(argc, argv);
        const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(std::strtoull(argv[2], nullptr, 0));
        if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
            std::fprintf(stderr, "window_picture: cannot grab window %s\n", argv[2]);
            return 2;
        }
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "compare") == 0) {
        const QImage a = QImage(QString::fromLocal8Bit(argv[2])).convertToFormat(QImage::Format_RGB32);
        const QImage b = QImage(QString::fromLocal8Bit(argv[3])).convertToFormat(QImage::Format_RGB32);
        if (a.isNull() || b.isNull()) {
            std::fprintf(stderr, "window_picture: cannot read %s or %s\n", argv[2], argv[3]);
            return 2;
        }
        if (a.size() != b.size()) {
            std::printf("sizes differ: %dx%d and %dx%d\n", a.width(), a.height(), b.width(), b.height());
            return 1;
        }
        long differing = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
        std::printf("%ld of %lld pixels differ\n", differing, static_cast<long long>(a.width()) * a.height());
        return differing == 0 ? 0 : 1;
    }
    std::fprintf(stderr, "usage: window_picture grab WINDOW OUT.png | compare A.png B.png\n");
    return 2;
}
