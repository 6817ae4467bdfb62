// SPDX-License-Identifier: GPL-3.0-or-later
// The picture generator is deterministic: run again, it writes exactly the committed files.
#include "pictures/Bitmap.h"
#include "pictures/ProgramIcon.h"
#include "support/RunGenerator.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iterator>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(PictureGenerator, RewritesTheCommittedFilesByteForByte)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    ASSERT_NO_FATAL_FAILURE(vantorel::testing_support::runGenerator(QStringLiteral(VANTOREL_PICTUREGEN), out.path()));

    const QDir committed(QStringLiteral(VANTOREL_ASSETS_DIR));
    const QStringList written = QDir(out.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(written.size(), 30 + 1 + qsizetype(std::size(vantorel::kIconRenderings)))
        << "the tiles and banners, the icon and its renderings";
    for (const QString& name : written) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray fresh = readAll(QDir(out.path()).filePath(name));
        const QByteArray stored = readAll(committed.filePath(name));
        ASSERT_FALSE(stored.isEmpty()) << "not committed";
        if (name.endsWith(".png")) {
            // Compressed by the platform's PNG writer, whose bytes may change between versions:
            // the pixels are what must not.
            EXPECT_EQ(QImage::fromData(fresh, "PNG"), QImage::fromData(stored, "PNG"));
        } else {
            EXPECT_TRUE(fresh == stored) << "differs from the committed file";
        }
    }
}
