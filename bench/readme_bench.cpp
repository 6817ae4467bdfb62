// SPDX-License-Identifier: GPL-3.0-or-later
// How long the Readme viewer takes to open a 20 MB "Readme.txt": the loader alone, and the whole dialog.
#include "ui/ReadmeDialog.h"
#include "ui/ReadmeText.h"

#include "platform/Application.h"
#include "replay/RecordingModalUi.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace vantorel;

namespace {

constexpr qsizetype fileSize = 20 * 1024 * 1024;

enum LineEnd { crLf, lfOnly };

// A Shift-JIS text of 20 MB: Japanese lines of about `lineBytes` bytes ending in CR LF or in a
// lone LF (a Unix text: one single line for the viewer), or, with lineBytes 0, no breaks at all.
QByteArray readmeBytes(qsizetype lineBytes, LineEnd end)
{
    const QByteArray phrase =
        "\x83\x5e\x83\x62\x83\x60\x83\x5e\x83\x43\x83\x76\x83\x73\x83\x93\x83\x4f ABC \x8e\x9e\x8a\xd4 ";
    QByteArray bytes;
    bytes.reserve(fileSize + lineBytes + 2);
    QByteArray line;
    while (bytes.size() < fileSize) {
        line.clear();
        while (line.size() < (lineBytes ? lineBytes : fileSize)) line += phrase;
        bytes += line;
        if (lineBytes) bytes += end == crLf ? "\r\n" : "\n";
    }
    bytes.truncate(fileSize);
    return bytes;
}

// Runs in a folder holding a 20 MB "Readme.txt"; errors are counted, not shown.
class ReadmeFolder {
public:
    ReadmeFolder(qsizetype lineBytes, LineEnd end) : previous_(QDir::currentPath())
    {
        QFile file(dir_.filePath("Readme.txt"));
        if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write the benchmark file");
        file.write(readmeBytes(lineBytes, end));
        file.close();
        QDir::setCurrent(dir_.path());
        application().setModalUi(&ui_);
    }
    ~ReadmeFolder()
    {
        application().setModalUi(nullptr);
        QDir::setCurrent(previous_);
    }
    int errors() const { return int(ui_.errors.size()); }

private:
    QTemporaryDir dir_;
    QString previous_;
    RecordingModalUi ui_;
};

void setCounters(benchmark::State& state, qsizetype lines)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * fileSize);
    state.counters["lines"] = double(lines);
}

// Reading and decoding only.
void BM_LoadReadmeLines(benchmark::State& state)
{
    ReadmeFolder folder(state.range(0), LineEnd(state.range(1)));
    qsizetype lines = 0;
    for (auto _ : state) {
        QStringList view{QString()};
        appendTextFileLines("Readme.txt", view);
        lines = view.size() - 1;
        benchmark::DoNotOptimize(view);
    }
    setCounters(state, lines);
}

// What the user waits for: the viewer built, the file shown, and the first screen laid out.
void BM_OpenReadmeViewer(benchmark::State& state)
{
    ReadmeFolder folder(state.range(0), LineEnd(state.range(1)));
    qsizetype lines = 0;
    for (auto _ : state) {
        ReadmeDialog dialog(nullptr);
        dialog.show();
        QApplication::processEvents();
        lines = dialog.viewLines().size() - 1;
    }
    if (folder.errors()) state.SkipWithError("the viewer reported an error");
    setCounters(state, lines);
}

// Arguments: bytes per line (0: no breaks at all), and the line end (0: CR LF, 1: LF alone).
BENCHMARK(BM_LoadReadmeLines)->Args({70, crLf})->Args({70, lfOnly})->Args({0, crLf})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenReadmeViewer)->Args({70, crLf})->Args({70, lfOnly})->Args({0, crLf})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
