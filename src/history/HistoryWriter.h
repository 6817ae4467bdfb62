// SPDX-License-Identifier: GPL-3.0-or-later
// Writes finished games into the history on a thread of its own, off the game's frame path.
#pragma once

#include "history/HistoryStore.h"

#include <QObject>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace vantorel {

// The game hands each finished game over with submit(), which only queues it and returns; the
// writer's thread stores it (HistoryStore::append, with a connection of that thread) and then
// reports back on the thread the writer belongs to, normally the user-interface thread, with
// written(). Records are stored one at a time in the order they were handed over.
class HistoryWriter final : public QObject {
    Q_OBJECT
public:
    // Busy timeout for writes: the game does not wait for them, so a copy of the game holding
    // the file for a moment is waited out longer than a read would.
    static constexpr int kWriteBusyTimeoutMs = 2000;

    explicit HistoryWriter(const QString& path, QObject* parent = nullptr);
    HistoryWriter(const QString& path, HistoryStore::Options options, QObject* parent = nullptr);
    // Stores what has been handed over and not yet stored, then ends the thread.
    ~HistoryWriter() override;

    const QString& path() const { return path_; }
    // The store's options for the records handed over from now on (a test seam: a capped file
    // stands for a full disk).
    void setStoreOptions(HistoryStore::Options options);

    // Queues one record; returns at once. Never throws into the game.
    void submit(GameRecord record) noexcept;

    // Blocks until every record handed over is stored and its written() has been emitted; for
    // the driver and the tests, never the game's frames.
    void waitUntilWritten();

    // The status of the latest store that finished (ok with no message before the first), except
    // that a store with nothing to say leaves the notice of an earlier one that set a damaged
    // file aside.
    const HistoryStatus& lastStatus() const { return lastStatus_; }

signals:
    // One record has been stored (status.ok) or not, and why; `id` is its number in the store
    // (0 when it was not stored).
    void written(qint64 id, const vantorel::HistoryStatus& status);

private:
    void work();
    void finished(qint64 id, const HistoryStatus& status);

    const QString path_;
    HistoryStatus lastStatus_;

    std::mutex mutex_;
    HistoryStore store_;            // replaced under the lock, copied by the worker for each record
    std::condition_variable wake_;  // the worker: a record is queued, or it is time to stop
    std::condition_variable idle_;  // waitUntilWritten: the queue has run dry
    std::deque<GameRecord> queue_;
    bool storing_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace vantorel
