// SPDX-License-Identifier: GPL-3.0-or-later
// "Best.dat": the two best counts, signed 32-bit little-endian, 8 bytes in all.
#pragma once

#include "game/GameKind.h"

#include <cstdint>
#include <string>

namespace vantorel {

inline const std::string kBestRecordsFile = "Best.dat";
constexpr int32_t kTypingBestReset = 35;
constexpr int32_t kHittingBestReset = 25;

// Reads the records one by one, under a shared lock; a record read in full is stored before a
// later step fails. Every failing step raises InOutError: the open with its system code (2
// when missing), a record cut short with 100.
void readBestRecords(const std::string& path, int32_t& typingBest, int32_t& hittingBest);

// Stores `game`'s record (typingBest or hittingBest) and keeps the other game's record as the file
// holds it, so copies of the game sharing the file never undo each other's records. The file
// itself is rewritten in place: opened for reading and writing (never through a link that points
// nowhere), locked exclusively, its pair read again, the new pair written with one 8-byte write
// at its start, a longer file cut to 8 bytes, flushed. One write of 8 bytes is never torn by a
// killed process, and the file keeps its inode, so links, mode and owner stay. The other game's
// field takes the value read from the file; when the file is too short to hold that record, the
// field's own value is stored.
//
// A missing file is made whole before it takes the name: the pair is written into a new file
// of a unique name beside it ("Best.dat.new-PID-N"), flushed and linked to the name, which fails
// rather than replaces a file another copy made meanwhile (that file is then stored into as
// above). Where the file system has no links (FAT, many FUSE mounts) the new file is renamed
// to the name instead, never over a file there. Copies making the file take turns (the folder
// locked, or "Best.dat.lock" where a folder cannot be). So "Best.dat", once it exists, holds a
// whole pair.
//
// Every failing step raises InOutError (5 for a file or folder that may not be written, 101
// for a short write or a full disk, the system's code otherwise) and leaves the old bytes: a
// write that went wrong after the pair was read is undone. Once the new pair is flushed the
// store stands: a failing close after that is not reported.
void writeBestRecords(const std::string& path, GameKind game, int32_t& typingBest, int32_t& hittingBest);

// Removes the new files ("Best.dat.new-PID-N") that processes no longer running left beside
// `path` when killed while making it; never those of a copy of the game that runs. Best effort,
// silent. Run at the game's start.
void removeBestRecordsLeftovers(const std::string& path);

// The store at the end of a game that beat the best read at arming: `count` becomes `game`'s
// record only if it also beats the record the file holds now, under the lock (another copy may
// have stored a better one since). True when stored, as writeBestRecords stores; otherwise
// nothing is written and both fields take the records the file holds. Fails as writeBestRecords.
bool storeIfNewBest(const std::string& path, GameKind game, int32_t count, int32_t& typingBest, int32_t& hittingBest);

}  // namespace vantorel
