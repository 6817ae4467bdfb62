// SPDX-License-Identifier: GPL-3.0-or-later
// Reading "Readme.txt": its lines (CR breaks, Ctrl-Z ends the text) and the code page 932 decoding for display.
#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace vantorel {

// Decodes code page 932 (Shift-JIS as Windows writes it) bytes. A byte that does not start a
// valid character, or a lead byte cut off at the end, becomes U+FFFD and decoding goes on.
// Reuses one converter for many lines; not for use from several threads at once.
class Cp932Decoder {
public:
    Cp932Decoder();  // raises Exception when the system has no CP932 converter
    ~Cp932Decoder();
    Cp932Decoder(const Cp932Decoder&) = delete;
    Cp932Decoder& operator=(const Cp932Decoder&) = delete;

    QString decode(std::string_view bytes);

private:
    void* converter_;  // iconv_t, kept out of this header
};

QString decodeCp932(std::string_view bytes);

// The most text the Readme viewer takes: 64 MiB of the file (line breaks counted), far more than
// any Readme, so that an endless or huge file cannot take all memory. A longer text stops the
// loading at the line that would pass it, as the view's capacity being used up does, with the
// error "RichEdit での行の挿入ｴﾗｰ"; the lines before it are kept.
constexpr size_t readmeTextCapacity = size_t(64) << 20;
QString textCapacityMessage();

// Reads the text file at `path` (relative names against the current directory) through
// fileSystem(), one line at a time, and hands each line's bytes to `takeLine`:
// - a line ends at a CR; an LF right after it belongs to the break; any other LF stays in the line;
// - the text ends at the end of the file or at its first byte 26, whichever comes first;
// - lines are read whole, whatever their length, up to `capacity` bytes of text in all.
// Every file step that fails raises InOutError with the game's I/O code (a missing file is 2);
// text beyond the capacity raises Exception with textCapacityMessage(). The lines handed out
// before the failure stay handed out, and the file is closed either way.
void readTextFileLines(const std::string& path, const std::function<void(std::string_view)>& takeLine,
                       size_t capacity = readmeTextCapacity);

// The same, appending each line, decoded, to `lines`.
void appendTextFileLines(const std::string& path, QStringList& lines, size_t capacity = readmeTextCapacity);

}  // namespace vantorel
