// SPDX-License-Identifier: GPL-3.0-or-later
// Text-file lines read through the file seam, and their code page 932 decoding.
#include "ui/ReadmeText.h"

#include "platform/Exception.h"
#include "platform/FileRoutines.h"

#include <QSysInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <vector>

namespace vantorel {

namespace {

// QString's own layout, so iconv can write straight into it.
constexpr const char* utf16Native = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";
constexpr char32_t replacementCharacter = 0xFFFD;
constexpr char textEnd = 26;  // Ctrl-Z: the text stops here

[[noreturn]] void raiseInOut(long negativeErrno) { throw InOutError(inOutCodeFromErrno(int(-negativeErrno))); }

// A text file open for reading: the end-of-text test (end of file or Ctrl-Z) and line reading.
class TextFile {
public:
    TextFile(const std::string& path, size_t capacity) : capacity_(capacity)
    {
        const int fd = fileSystem().open(path, O_RDONLY, 0);
        if (fd < 0) raiseInOut(fd);
        fd_ = fd;
    }
    ~TextFile() { closeQuietly(); }
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // True at the end of the file or at a byte 26.
    bool atEnd()
    {
        if (pos_ == end_ && !fill()) return true;
        return buffer_[pos_] == textEnd;
    }

    // The bytes up to the next CR, byte 26 or end of file. A CR and an LF right after it are
    // consumed with the line; a byte 26 is left in place so atEnd() sees it.
    std::string readLine()
    {
        std::string line;
        // Takes `count` bytes of text, the line's own or its break, within the capacity.
        const auto take = [&](size_t count) {
            if (count > capacity_ - taken_) throw Exception(textCapacityMessage());
            taken_ += count;
            pos_ += count;
        };
        for (;;) {
            if (pos_ == end_ && !fill()) return line;
            const char* from = buffer_.data() + pos_;
            const size_t available = end_ - pos_;
            const auto* cr = static_cast<const char*>(std::memchr(from, '\r', available));
            const size_t upToCr = cr ? size_t(cr - from) : available;
            if (const auto* stop = static_cast<const char*>(std::memchr(from, textEnd, upToCr))) {
                take(size_t(stop - from));
                line.append(from, stop);
                return line;
            }
            take(upToCr);
            line.append(from, upToCr);
            if (cr) {
                take(1);
                if ((pos_ < end_ || fill()) && buffer_[pos_] == '\n') take(1);
                return line;
            }
        }
    }

    void close()
    {
        const int fd = fd_;
        fd_ = -1;
        if (const int result = fileSystem().close(fd); result < 0) raiseInOut(result);
    }

    void closeQuietly() noexcept
    {
        if (fd_ >= 0) fileSystem().close(fd_);
        fd_ = -1;
    }

private:
    // Reads the next chunk; false at the end of the file.
    bool fill()
    {
        if (atFileEnd_) return false;
        const ssize_t n = fileSystem().read(fd_, buffer_.data(), buffer_.size());
        if (n < 0) raiseInOut(n);
        if (n == 0) {
            atFileEnd_ = true;
            return false;
        }
        pos_ = 0;
        end_ = size_t(n);
        return true;
    }

    int fd_ = -1;
    const size_t capacity_;
    size_t taken_ = 0;  // bytes of text taken so far, line breaks included
    std::vector<char> buffer_ = std::vector<char>(size_t(64) * 1024);
    size_t pos_ = 0;
    size_t end_ = 0;
    bool atFileEnd_ = false;
};

}  // namespace

Cp932Decoder::Cp932Decoder() : converter_(iconv_open(utf16Native, "CP932"))
{
    if (static_cast<iconv_t>(converter_) == iconv_t(-1))
        throw Exception(QStringLiteral("CP932 の文字を変換できません (iconv)"));
}

Cp932Decoder::~Cp932Decoder() { iconv_close(static_cast<iconv_t>(converter_)); }

QString Cp932Decoder::decode(std::string_view bytes)
{
    auto* cd = static_cast<iconv_t>(converter_);
    // Every code page 932 character, and every byte replaced by U+FFFD, is one UTF-16 unit,
    // so the text never has more units than the input has bytes.
    QString text(qsizetype(bytes.size()), Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* out = reinterpret_cast<char*>(text.data());
    size_t outLeft = bytes.size() * sizeof(char16_t);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &out, &outLeft) != size_t(-1)) break;
        if (errno != EILSEQ && errno != EINVAL) break;  // E2BIG cannot happen, see above
        // A byte that starts no character: show it as U+FFFD and go on after it.
        const char16_t mark = char16_t(replacementCharacter);
        std::memcpy(out, &mark, sizeof mark);
        out += sizeof mark;
        outLeft -= sizeof mark;
        ++in;
        --inLeft;
    }
    text.resize(qsizetype(reinterpret_cast<QChar*>(out) - text.data()));
    return text;
}

QString decodeCp932(std::string_view bytes)
{
    Cp932Decoder decoder;
    return decoder.decode(bytes);
}

QString textCapacityMessage() { return QStringLiteral("RichEdit での行の挿入ｴﾗｰ"); }

void readTextFileLines(const std::string& path, const std::function<void(std::string_view)>& takeLine, size_t capacity)
{
    TextFile file(path, capacity);
    try {
        while (!file.atEnd()) takeLine(file.readLine());
    } catch (...) {
        // The read error is the one to report, not a close error after it.
        file.closeQuietly();
        throw;
    }
    file.close();
}

void appendTextFileLines(const std::string& path, QStringList& lines, size_t capacity)
{
    Cp932Decoder decoder;
    readTextFileLines(
        path, [&](std::string_view line) { lines.append(decoder.decode(line)); }, capacity);
}

}  // namespace vantorel
