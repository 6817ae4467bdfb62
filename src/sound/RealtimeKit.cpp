// SPDX-License-Identifier: GPL-3.0-or-later
// Requests to RealtimeKit over libdbus, on a thread of their own.
#include "sound/RealtimeKit.h"

#include "sound/SoundLog.h"

#include <QString>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <dbus/dbus.h>
#include <deque>
#include <fstream>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <system_error>
#include <thread>

namespace vantorel {

ProcessThread processThread(pid_t id)
{
    // Field 22 of stat, counted after the name's closing parenthesis (a name may hold spaces).
    std::ifstream statFile("/proc/self/task/" + std::to_string(id) + "/stat");
    std::string stat;
    std::getline(statFile, stat);
    const size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) return {};
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string field;
    for (int number = 3; number < 22 && fields >> field; ++number) {}
    unsigned long long startTime = 0;
    if (!(fields >> startTime)) return {};
    return {id, startTime};
}

namespace {

constexpr const char* kService = "org.freedesktop.RealtimeKit1";
constexpr const char* kPath = "/org/freedesktop/RealtimeKit1";
// RealtimeKit answers at once; a bus that does not answer within this is given up for the batch.
constexpr int kCallTimeoutMs = 1000;
// The nice level asked for where real-time is refused: PulseAudio's for its main thread.
constexpr int kWantedNiceLevel = -11;
// RealtimeKit's own default bound on RLIMIT_RTTIME, for a daemon that does not say its own.
constexpr long long kDefaultRtTimeUSecMax = 200000;

struct DBusErrorHolder {
    DBusError error;
    DBusErrorHolder() { dbus_error_init(&error); }
    ~DBusErrorHolder() { dbus_error_free(&error); }
    DBusErrorHolder(const DBusErrorHolder&) = delete;
    DBusErrorHolder& operator=(const DBusErrorHolder&) = delete;
    QString text() const
    {
        return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(error.message), QString::fromUtf8(error.name));
    }
};

struct MessageHolder {
    DBusMessage* message;
    explicit MessageHolder(DBusMessage* m) : message(m) {}
    ~MessageHolder()
    {
        if (message) dbus_message_unref(message);
    }
    MessageHolder(const MessageHolder&) = delete;
    MessageHolder& operator=(const MessageHolder&) = delete;
};

// A private connection to the system bus, closed when done.
class SystemBus {
public:
    explicit SystemBus(DBusErrorHolder& error) : connection_(dbus_bus_get_private(DBUS_BUS_SYSTEM, &error.error))
    {
        if (connection_) dbus_connection_set_exit_on_disconnect(connection_, FALSE);
    }
    ~SystemBus()
    {
        if (!connection_) return;
        dbus_connection_close(connection_);
        dbus_connection_unref(connection_);
    }
    SystemBus(const SystemBus&) = delete;
    SystemBus& operator=(const SystemBus&) = delete;
    bool isConnected() const { return connection_ != nullptr; }

    // Calls RealtimeKit's `method` with the arguments (libdbus's list, DBUS_TYPE_INVALID at its
    // end); the reply, or null with `error` set.
    template <typename... Arguments>
    DBusMessage* call(const char* interface, const char* method, DBusErrorHolder& error, Arguments... arguments)
    {
        MessageHolder request(dbus_message_new_method_call(kService, kPath, interface, method));
        if (!request.message || !dbus_message_append_args(request.message, arguments...)) {
            dbus_set_error_const(&error.error, DBUS_ERROR_NO_MEMORY, "the request could not be made");
            return nullptr;
        }
        return dbus_connection_send_with_reply_and_block(connection_, request.message, kCallTimeoutMs, &error.error);
    }

    // One of RealtimeKit's properties, an integer; `fallback` where it cannot be read.
    long long integerProperty(const char* name, long long fallback, DBusErrorHolder& error)
    {
        const char* interface = kService;
        MessageHolder reply(call(DBUS_INTERFACE_PROPERTIES, "Get", error, DBUS_TYPE_STRING, &interface,
                                 DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID));
        if (!reply.message) return fallback;
        DBusMessageIter iter;
        DBusMessageIter variant;
        if (!dbus_message_iter_init(reply.message, &iter) || dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_VARIANT)
            return fallback;
        dbus_message_iter_recurse(&iter, &variant);
        switch (dbus_message_iter_get_arg_type(&variant)) {
        case DBUS_TYPE_INT32: {
            dbus_int32_t value;
            dbus_message_iter_get_basic(&variant, &value);
            return value;
        }
        case DBUS_TYPE_INT64: {
            dbus_int64_t value;
            dbus_message_iter_get_basic(&variant, &value);
            return value;
        }
        default: return fallback;
        }
    }

private:
    DBusConnection* connection_;
};

// What RealtimeKit allows, as it says.
struct Bounds {
    long long rtTimeUSecMax = kDefaultRtTimeUSecMax;
    long long maxRealtimePriority = 0;
    long long minNiceLevel = 0;
};

// RLIMIT_RTTIME within RealtimeKit's bound, as it requires of a process before it raises a
// thread (a real-time thread that then ran that long without sleeping would be sent SIGXCPU:
// the mixer sleeps every period). An existing lower limit is kept. `setTo` gets the limit set,
// or 0 where the one in force already does.
bool limitRealTime(long long rtTimeUSecMax, QString& failure, long long& setTo)
{
    setTo = 0;
    rlimit limit{};
    if (getrlimit(RLIMIT_RTTIME, &limit) != 0) {
        failure = QString::fromStdString(std::system_category().message(errno));
        return false;
    }
    const rlim_t bound = static_cast<rlim_t>(rtTimeUSecMax);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max <= bound && limit.rlim_cur <= limit.rlim_max) return true;
    if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > bound) limit.rlim_max = bound;
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > limit.rlim_max) limit.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_RTTIME, &limit) != 0) {
        failure = QString::fromStdString(std::system_category().message(errno));
        return false;
    }
    setTo = static_cast<long long>(limit.rlim_cur);
    return true;
}

// The thread that makes the requests, one batch after another. It is made once and never ends
// before the process: it holds no resource between batches, only waits. At exit it stops
// touching anything that static destruction frees (the logging category) once the exit has
// begun: the exit handler takes its lock and marks the exit.
class Requests {
public:
    static Requests& instance()
    {
        static Requests* requests = new Requests;  // never deleted: its thread may outlive main
        return *requests;
    }

    void ask(std::vector<ProcessThread> threads)
    {
        std::lock_guard lock(mutex_);
        if (exiting_) return;
        if (!started_) {
            try {
                std::thread worker([this] { run(); });
                pthread_setname_np(worker.native_handle(), "sound-rtkit");
                worker.detach();
            } catch (const std::system_error&) {
                return;  // no thread to be had: the threads stay as they are
            }
            started_ = true;
        }
        batches_.push_back(std::move(threads));
        ++unanswered_;
        changed_.notify_all();
    }

    bool wait(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [this] { return unanswered_ == 0; });
    }

private:
    Requests()
    {
        soundLog();  // made before the exit handler is registered, so destroyed after it runs
        std::atexit([] {
            Requests& requests = instance();
            std::lock_guard lock(requests.mutex_);
            requests.exiting_ = true;
        });
    }

    void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return exiting_ || !batches_.empty(); });
            if (exiting_) return;
            std::vector<ProcessThread> batch = std::move(batches_.front());
            batches_.pop_front();
            lock.unlock();
            const bool finished = askFor(batch);
            lock.lock();
            if (!finished || exiting_) return;
            --unanswered_;
            changed_.notify_all();
        }
    }

    // Logs a line unless the exit has begun; false then.
    template <typename Write> bool log(Write write)
    {
        std::lock_guard lock(mutex_);
        if (exiting_) return false;
        write();
        return true;
    }

    // One batch over a connection of its own; false once the exit has begun.
    bool askFor(const std::vector<ProcessThread>& threads)
    {
        DBusErrorHolder connectError;
        SystemBus bus(connectError);
        if (!bus.isConnected())
            return log([&] { qCInfo(soundLog) << "RealtimeKit not asked: no system bus:" << connectError.text(); });
        Bounds bounds;
        DBusErrorHolder error;
        bounds.maxRealtimePriority = bus.integerProperty("MaxRealtimePriority", 0, error);
        if (dbus_error_is_set(&error.error))
            return log([&] { qCInfo(soundLog) << "RealtimeKit not asked: it does not answer:" << error.text(); });
        DBusErrorHolder ignored;
        bounds.rtTimeUSecMax = bus.integerProperty("RTTimeUSecMax", kDefaultRtTimeUSecMax, ignored);
        bounds.minNiceLevel = bus.integerProperty("MinNiceLevel", 0, ignored);
        if (!log([&] {
                qCInfo(soundLog).nospace()
                    << "RealtimeKit allows real-time priority " << bounds.maxRealtimePriority << ", nice "
                    << bounds.minNiceLevel << ", RLIMIT_RTTIME " << bounds.rtTimeUSecMax << " us";
            }))
            return false;
        for (const ProcessThread& thread : threads)
            if (!raise(bus, bounds, thread)) return false;
        return true;
    }

    bool raise(SystemBus& bus, const Bounds& bounds, const ProcessThread& thread)
    {
        if (processThread(thread.id).startTime != thread.startTime)
            return log([&] { qCInfo(soundLog) << "thread" << thread.id << "ended before RealtimeKit was asked"; });
        const dbus_uint64_t id = static_cast<dbus_uint64_t>(thread.id);
        const dbus_uint32_t priority = static_cast<dbus_uint32_t>(sched_get_priority_min(SCHED_RR));
        QString refusal;
        long long limitSet = 0;
        if (bounds.maxRealtimePriority < priority) {
            refusal = QStringLiteral("its highest real-time priority is %1").arg(bounds.maxRealtimePriority);
        } else if (limitRealTime(bounds.rtTimeUSecMax, refusal, limitSet)) {
            if (limitSet &&
                !log([&] { qCInfo(soundLog) << "RLIMIT_RTTIME set to" << limitSet << "us for RealtimeKit"; }))
                return false;
            DBusErrorHolder error;
            MessageHolder reply(bus.call(kService, "MakeThreadRealtime", error, DBUS_TYPE_UINT64, &id, DBUS_TYPE_UINT32,
                                         &priority, DBUS_TYPE_INVALID));
            if (reply.message)
                return log([&] {
                    qCInfo(soundLog).nospace()
                        << "RealtimeKit made thread " << thread.id << " real-time (SCHED_RR " << priority << ")";
                });
            refusal = error.text();
        } else {
            refusal = QStringLiteral("RLIMIT_RTTIME could not be set: ") + refusal;
        }
        const dbus_int32_t nice = static_cast<dbus_int32_t>(std::max<long long>(kWantedNiceLevel, bounds.minNiceLevel));
        if (!log(
                [&] { qCInfo(soundLog) << "RealtimeKit did not make thread" << thread.id << "real-time:" << refusal; }))
            return false;
        if (nice >= 0) return log([&] { qCInfo(soundLog) << "no higher priority to ask for thread" << thread.id; });
        DBusErrorHolder error;
        MessageHolder reply(bus.call(kService, "MakeThreadHighPriority", error, DBUS_TYPE_UINT64, &id, DBUS_TYPE_INT32,
                                     &nice, DBUS_TYPE_INVALID));
        return log([&] {
            if (reply.message)
                qCInfo(soundLog) << "RealtimeKit gave thread" << thread.id << "nice" << nice;
            else
                qCInfo(soundLog) << "RealtimeKit did not raise thread" << thread.id << "to nice" << nice << ":"
                                 << error.text();
        });
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<ProcessThread>> batches_;
    int unanswered_ = 0;
    bool started_ = false;
    bool exiting_ = false;
};

}  // namespace

void askRealtimeKitToRaise(std::vector<ProcessThread> threads)
{
    if (!threads.empty()) Requests::instance().ask(std::move(threads));
}

bool waitForRealtimeKitAnswers(std::chrono::milliseconds timeout) { return Requests::instance().wait(timeout); }

}  // namespace vantorel
