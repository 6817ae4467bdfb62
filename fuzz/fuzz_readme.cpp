// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz harness of the Readme text reader: line rules and code page 932 decoding on any file.
#include "FuzzTarget.h"

#include "platform/Exception.h"
#include "platform/FileRoutines.h"
#include "ui/ReadmeText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

using namespace vantorel;

namespace {
// "Readme.txt" served from memory in reads of a chosen size, optionally failing one of them.
class MemoryFile final : public FileSystem {
public:
    MemoryFile(std::string_view contents, size_t chunk, int failingRead)
        : contents_(contents), chunk_(chunk), failingRead_(failingRead)
    {
    }

    int open(const std::string&, int, int) override { return kFd; }
    ssize_t read(int fd, void* buffer, size_t size) override
    {
        FUZZ_CHECK(fd == kFd && open_);
        if (++reads_ == failingRead_) return -EIO;
        const size_t n = std::min({size, chunk_, contents_.size() - at_});
        std::memcpy(buffer, contents_.data() + at_, n);
        at_ += n;
        return static_cast<ssize_t>(n);
    }
    int close(int fd) override
    {
        FUZZ_CHECK(fd == kFd && open_);
        open_ = false;
        return 0;
    }
    bool closed() const { return !open_; }

private:
    static constexpr int kFd = 7;
    std::string_view contents_;
    size_t chunk_;
    int failingRead_;
    size_t at_ = 0;
    int reads_ = 0;
    bool open_ = true;
};

// The text rules written out plainly: the text stops at the first byte 26; a line ends at a CR,
// which takes an LF right after it along; any other LF stays in the line.
std::vector<std::string> expectedLines(std::string_view text)
{
    text = text.substr(0, std::min(text.find('\x1a'), text.size()));
    std::vector<std::string> lines;
    size_t p = 0;
    while (p < text.size()) {
        const size_t cr = text.find('\r', p);
        if (cr == std::string_view::npos) {
            lines.emplace_back(text.substr(p));
            break;
        }
        lines.emplace_back(text.substr(p, cr - p));
        p = cr + 1;
        if (p < text.size() && text[p] == '\n') ++p;
    }
    return lines;
}
}  // namespace

// The first byte chooses how the file is read: bits 0-3 the read size (1 to 16 bytes, or the
// whole buffer when bit 4 is set), bit 5 a failing read, bits 6-7 which one. The rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const uint8_t control = data[0];
    const std::string_view contents(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t chunk = (control & 0x10) ? size_t(1) << 20 : size_t(control & 0x0F) + 1;
    const int failingRead = (control & 0x20) ? 1 + (control >> 6) : 0;

    const std::vector<std::string> expected = expectedLines(contents);
    QStringList lines;
    MemoryFile file(contents, chunk, failingRead);
    bool failed = false;
    {
        ScopedFileSystem seam(file);
        try {
            appendTextFileLines("Readme.txt", lines);
        } catch (const InOutError& error) {
            FUZZ_CHECK(failingRead > 0 && error.code() == inOutCodeFromErrno(EIO));
            failed = true;
        }
    }
    FUZZ_CHECK(file.closed());
    // Every line as the rules give it, each decoded; after a failed read the whole lines before it.
    FUZZ_CHECK(failed ? size_t(lines.size()) <= expected.size() : size_t(lines.size()) == expected.size());
    static Cp932Decoder decoder;  // one converter for every run
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const std::string& bytes = expected[size_t(i)];
        FUZZ_CHECK(lines[i].size() <= qsizetype(bytes.size()));
        FUZZ_CHECK(lines[i] == decoder.decode(bytes));
    }

    // The decoder on the raw bytes, line breaks and all.
    FUZZ_CHECK(decodeCp932(contents).size() <= qsizetype(contents.size()));
    return 0;
}
