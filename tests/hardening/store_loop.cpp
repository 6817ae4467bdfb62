// Crash-test helper: stores best records into a file over and over until it is killed.
// Usage: hardening_store_loop FILE START. Stores (n, ~n) for n = START + 1, START + 2, ... and
// prints each n once its store has returned; prints "ready" before the first store.
#include "game/BestRecords.h"
#include "platform/Exception.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE START\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    int32_t n = static_cast<int32_t>(std::strtol(argv[2], nullptr, 10));
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::printf("ready\n");
    try {
        for (;;) {
            ++n;
            vantorel::writeBestRecords(path, n, ~n);
            std::printf("%d\n", n);
        }
    } catch (const vantorel::Exception& error) {
        std::fprintf(stderr, "store failed: %s\n", error.what());
        return 1;
    }
}
