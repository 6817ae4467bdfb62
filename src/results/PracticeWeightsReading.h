// SPDX-License-Identifier: GPL-3.0-or-later
// The practice game's one read of the history at its arming, on a thread of its own.
#pragma once

#include "game/LetterWeights.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class QObject;

namespace vantorel {

// Reads the recent typing and practice letters of the history and works out the weights, away
// from the frames, at the thread priority of the results window's reads. The weights are handed
// to `deliver` on the receiver's thread, with the number of the arming they were asked for.
// An arming asked for while a read runs is read after it (only the last one waiting).
class PracticeWeightsReading final {
public:
    using Deliver = std::function<void(int arming, const LetterWeights& weights)>;
    PracticeWeightsReading(QString path, QObject* receiver, Deliver deliver);
    // Ends a running read at its next step, and the thread.
    ~PracticeWeightsReading();
    PracticeWeightsReading(const PracticeWeightsReading&) = delete;
    PracticeWeightsReading& operator=(const PracticeWeightsReading&) = delete;

    void ask(int arming);
    // Until no read is asked for or running, and its weights have been handed over (the driver).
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
    std::optional<int> pending_;
    bool reading_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace vantorel
