// SPDX-License-Identifier: GPL-3.0-or-later
// Hardening helper: one copy of the game storing one game's record over and over.
// Usage: hardening_store_loop FILE typing|hitting START [ROUNDS | fresh | fresh-without-links]
// Stores that game's record n = START + 1, START + 2, ... and prints each n once its store has
// returned; prints "ready" before the first store. Without ROUNDS it stores until it is killed;
// with "fresh" it removes the file before each store, so every store creates it;
// "fresh-without-links" does the same as on a file system that refuses hard links (FAT).
// With ROUNDS it stops after that many and checks after every store what another copy storing
// only the other game's record may not break: the file holds n, and the other record never goes
// back. A broken check or a failed store ends it with status 1 and a line on standard error.
#include "game/BestRecords.h"
#include "platform/Exception.h"
#include "platform/FileRoutines.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <unistd.h>

using namespace vantorel;

namespace {
// A file system without hard links, as FAT has none.
class NoLinks final : public FileSystem {
public:
    int link(const std::string&, const std::string&) override { return -EPERM; }
};
}  // namespace

int main(int argc, char** argv)
{
    if ((argc != 4 && argc != 5) || (std::strcmp(argv[2], "typing") != 0 && std::strcmp(argv[2], "hitting") != 0)) {
        std::fprintf(stderr, "usage: %s FILE typing|hitting START [ROUNDS]\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    const bool typing = std::strcmp(argv[2], "typing") == 0;
    int32_t n = static_cast<int32_t>(std::strtol(argv[3], nullptr, 10));
    const bool withoutLinks = argc == 5 && std::strcmp(argv[4], "fresh-without-links") == 0;
    const bool fresh = withoutLinks || (argc == 5 && std::strcmp(argv[4], "fresh") == 0);
    const long rounds = argc == 5 && !fresh ? std::strtol(argv[4], nullptr, 10) : -1;
    NoLinks noLinks;
    std::optional<ScopedFileSystem> seam;
    if (withoutLinks) seam.emplace(noLinks);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::printf("ready\n");

    int32_t typeBest = 0, hitBest = 0;
    int32_t& own = typing ? typeBest : hitBest;
    int32_t& other = typing ? hitBest : typeBest;
    int32_t otherSeen = INT32_MIN;
    try {
        for (long round = 0; rounds < 0 || round < rounds; ++round) {
            own = ++n;
            if (fresh) ::unlink(path.c_str());
            writeBestRecords(path, typing ? GameKind::Typing : GameKind::Hitting, typeBest, hitBest);
            std::printf("%d\n", n);
            if (rounds < 0) continue;
            int32_t storedType = 0, storedHit = 0;
            readBestRecords(path, storedType, storedHit);
            const int32_t storedOwn = typing ? storedType : storedHit;
            const int32_t storedOther = typing ? storedHit : storedType;
            if (storedOwn != n || storedOther < otherSeen || other < otherSeen) {
                std::fprintf(stderr, "after storing %d: file holds %d and %d, the other record was at least %d\n", n,
                             storedType, storedHit, otherSeen);
                return 1;
            }
            otherSeen = storedOther;
        }
    } catch (const Exception& error) {
        std::fprintf(stderr, "store failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
