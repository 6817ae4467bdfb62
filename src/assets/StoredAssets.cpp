// SPDX-License-Identifier: GPL-3.0-or-later
// Stored assets live in a Qt resource compiled into the assets layer.
#include "assets/StoredAssets.h"

#include "platform/Exception.h"

#include <QFile>

// The resource's initialiser sits in an object file nothing else refers to; call it explicitly
// so a static link keeps it. Declared outside the namespace, as Qt's macro needs.
static void initStoredAssets()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(vantorel_assets);
        return true;
    }();
    (void)done;
}

namespace vantorel {

QByteArray storedAsset(const QString& fileName)
{
    initStoredAssets();
    QFile file(QStringLiteral(":/assets/") + fileName);
    if (!file.open(QIODevice::ReadOnly)) throw Exception(QStringLiteral("stored asset %1 is missing").arg(fileName));
    return file.readAll();
}

}  // namespace vantorel
