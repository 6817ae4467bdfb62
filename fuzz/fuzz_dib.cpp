// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz harness of the bitmap reader: readDib, readBmpFile and the icon reader on any bytes.
#include "FuzzTarget.h"

#include "assets/StoredAssets.h"
#include "pictures/Bitmap.h"
#include "pictures/ProgramIcon.h"
#include "platform/Exception.h"

// The icon reader's file shares a unit with the stored icon, which the harness never asks for.
QByteArray vantorel::storedAsset(const QString& fileName)
{
    throw vantorel::Exception(QStringLiteral("no stored assets in the fuzz harness: ") + fileName);
}

namespace {
using vantorel::Bitmap;

// What a decoded bitmap promises its users (the picture list and the icon).
void checkDecoded(const Bitmap& dib)
{
    FUZZ_CHECK(dib.width >= 1 && dib.width <= 16384);
    FUZZ_CHECK(dib.height >= 1 && dib.height <= 16384);
    FUZZ_CHECK(dib.bitCount == 1 || dib.bitCount == 4 || dib.bitCount == 8);
    FUZZ_CHECK(dib.pixels.size() == static_cast<size_t>(dib.width) * static_cast<size_t>(dib.height));
    const unsigned limit = 1u << dib.bitCount;
    for (const uint8_t index : dib.pixels) FUZZ_CHECK(index < limit);
}

// A decoded bitmap written as a file reads back the same.
void checkRoundTrip(const Bitmap& dib)
{
    const Bitmap again = vantorel::readBmpFile(vantorel::writeBmpFile(dib));
    FUZZ_CHECK(again.width == dib.width && again.height == dib.height);
    FUZZ_CHECK(again.pixels == dib.pixels);
    FUZZ_CHECK(again.colorTable == dib.colorTable);
}

template <typename Reader> void tryReader(Reader read, const QByteArray& bytes)
{
    try {
        const Bitmap dib = read(bytes);
        checkDecoded(dib);
        // Keep each run short: the round trip of a large picture adds nothing new.
        if (dib.pixels.size() <= 65536) checkRoundTrip(dib);
    } catch (const vantorel::Exception&) {
        // Refused with a message: what bad data must get. Anything else escapes and is a finding.
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // No copy: the reader sees exactly the fuzzer's buffer, so a read past it is caught.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    tryReader(vantorel::readDib, bytes);
    tryReader(vantorel::readBmpFile, bytes);
    try {
        const QImage icon = vantorel::readIconFile(bytes);
        FUZZ_CHECK(icon.width() >= 1 && icon.width() <= 16384 && icon.height() >= 1 && icon.height() <= 16384);
    } catch (const vantorel::Exception&) {
    }
    return 0;
}
