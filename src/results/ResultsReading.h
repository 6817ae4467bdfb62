// SPDX-License-Identifier: GPL-3.0-or-later
// The results window's reading thread.
#pragma once

#include "history/HistoryReader.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class QObject;

namespace vantorel {

// Each read asked for is done on a thread of its own, one at a time, and the summary handed back
// to the receiver on its own thread. A read asked for while one is running is done after it
// (several such become one).
class ResultsReading final {
public:
    using Deliver = std::function<void(const HistorySummary&)>;
    ResultsReading(QString path, QObject* receiver, Deliver deliver);
    // Ends a running read at its next step and the thread.
    ~ResultsReading();

    void ask(const HistoryReader::Request& request);
    // Blocks until every read asked for has been delivered.
    void waitUntilRead();

private:
    void work();

    const QString path_;
    QObject* const receiver_;
    const Deliver deliver_;
    std::atomic<bool> cancel_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<HistoryReader::Request> pending_;
    bool reading_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace vantorel
