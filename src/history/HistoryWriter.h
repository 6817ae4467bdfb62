// SPDX-License-Identifier: GPL-3.0-or-later
// Writes finished games into the history on a thread of its own, off the game's frame path.
#pragma once

#include "history/HistoryStore.h"

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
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
    // the file is waited out long enough for its own store, and for the check it makes of the
    // whole file when it first opens it (about 4 s at a million games).
    static constexpr int kWriteBusyTimeoutMs = 15000;
    // While the program ends by a signal: how long the writer's end waits for the stores handed
    // over (each is finished: its waits for other copies stop at once, and so does the first
    // store's check of the whole file, which the next run makes), before it leaves the thread
    // behind.
    static constexpr int kEndingBySignalWaitMs = 2000;

    explicit HistoryWriter(const QString& path, QObject* parent = nullptr);
    HistoryWriter(const QString& path, HistoryStore::Options options, QObject* parent = nullptr);
    // Stores what has been handed over and not yet stored, then ends the thread. While the
    // program ends by a signal (Application::endingBySignal), no store waits for another copy
    // of the game and the first store's check of the whole file is cut short, but a store under
    // way or queued is finished; one that still has not finished after kEndingBySignalWaitMs (a
    // disk that does not answer) is left behind: the program's exit is never held.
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
    // What the writer's thread uses, shared with it: a thread left behind keeps it.
    struct Shared {
        Shared(HistoryStore store, HistoryWriter* owner) : store(std::move(store)), owner(owner) {}
        std::mutex mutex;
        HistoryStore store;            // replaced under the lock, copied by the worker for each record
        std::condition_variable wake;  // the worker: a record is queued, or it is time to stop
        std::condition_variable idle;  // waitUntilWritten: the queue has run dry
        std::deque<GameRecord> queue;
        bool storing = false;
        bool stopping = false;
        HistoryWriter* owner;  // null once the writer is gone: nothing more is reported
        std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
    };
    static void work(std::shared_ptr<Shared> shared);
    void finished(qint64 id, const HistoryStatus& status);
    HistoryStore::Options withStop(HistoryStore::Options options) const;

    const QString path_;
    HistoryStatus lastStatus_;
    std::shared_ptr<Shared> shared_;
    std::thread worker_;
};

}  // namespace vantorel
