// "Best.dat": the two best counts, signed 32-bit little-endian, 8 bytes in all.
#pragma once

#include <cstdint>
#include <string>

namespace vantorel {

inline const std::string kBestRecordsFile = "Best.dat";
constexpr int32_t kTypeBestReset = 35;
constexpr int32_t kHitBestReset = 25;

// Reads the records one by one; a record read in full is stored before a later step fails.
// Every failing step raises EInOutError: the open with its system code (2 when missing),
// a record cut short with 100.
void readBestRecords(const std::string& path, int32_t& typeBest, int32_t& hitBest);

// Stores both records without ever destroying the ones on disk: the eight bytes go to a new
// file beside it, which is flushed and renamed over the old one. A file that may not be written
// is refused with the system's code and left as it is. On any failure the new file is removed
// and EInOutError raised (101 for a short write, the system's code otherwise).
void writeBestRecords(const std::string& path, int32_t typeBest, int32_t hitBest);

} // namespace vantorel
