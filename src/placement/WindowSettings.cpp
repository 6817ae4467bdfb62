// SPDX-License-Identifier: GPL-3.0-or-later
// The zoom factor and the results window's geometry in the INI file beside the program.
#include "placement/WindowSettings.h"

#include "placement/IniFile.h"
#include "placement/PlacementStore.h"
#include "placement/PlacementText.h"

#include <QFile>
#include <string>

namespace vantorel {
namespace {

// Keeps the zoom and the results rectangle as text values in the same INI file that
// IniPlacementStore uses. Each call builds its own IniFile, so reads and writes share nothing but
// the file. Reads go through the placement text's parsing and give nullopt for an unusable value,
// while a failed write throws.
IniFile iniFile() { return IniFile(QFile::encodeName(IniPlacementStore::iniFilePath()).toStdString()); }

void write(const char* section, const char* key, const std::string& value)
{
    IniFile ini = iniFile();
    if (!ini.writeString(section, key, value)) throw iniWriteFailure(IniPlacementStore::iniFilePath(), ini.lastError());
}

}  // namespace

std::optional<int> readStoredZoom(int most)
{
    const auto zoom = integerItem(iniFile().readString("Window", "Zoom", ""));
    // A zoom out of range is dropped, not clamped: with most at 4, a stored 5 gives nullopt.
    if (!zoom || *zoom < 1 || *zoom > most) return std::nullopt;
    return *zoom;
}

void storeZoom(int zoom) { write("Window", "Zoom", std::to_string(zoom)); }

std::optional<QRect> readResultsGeometry()
{
    const auto items = splitPlacementItems(iniFile().readString("Results", "Geometry", ""));
    if (items.size() != 4) return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        const auto value = integerItem(items[static_cast<size_t>(i)]);
        // One bad item rejects the whole rectangle, whereas restorePlacement keeps the queried
        // value for that field.
        if (!value) return std::nullopt;
        values[i] = *value;
    }
    // Only the size is limited, to 1 through 32768; "-50,20,300,200" is accepted with its negative
    // x.
    if (values[2] < 1 || values[3] < 1 || values[2] > 1 << 15 || values[3] > 1 << 15) return std::nullopt;
    return QRect(values[0], values[1], values[2], values[3]);
}

void storeResultsGeometry(const QRect& geometry)
{
    // The last two numbers are width and height, not right and bottom as in the placement text;
    // readResultsGeometry relies on this order.
    write("Results", "Geometry",
          std::to_string(geometry.x()) + "," + std::to_string(geometry.y()) + "," + std::to_string(geometry.width()) +
              "," + std::to_string(geometry.height()));
}

}  // namespace vantorel
