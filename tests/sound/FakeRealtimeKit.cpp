// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for RealtimeKit on a private bus, for the tests: it owns org.freedesktop.RealtimeKit1,
// says its bounds as RealtimeKit's defaults are, and writes each request it gets to a log,
// one line each:
//   MakeThreadRealtime caller=PID thread=TID priority=P rttime=SOFT/HARD answer=granted|refused applied=yes|no
//   MakeThreadHighPriority caller=PID thread=TID nice=N answer=granted|refused applied=yes|no
// (SOFT/HARD: the caller's RLIMIT_RTTIME at the time, "unlimited" or microseconds). Like
// RealtimeKit it refuses real-time to a caller whose RLIMIT_RTTIME is unlimited or over its
// bound, and to a thread not of the caller. Granted, it applies the request where it may (as
// root), and says whether it could.
//
//   fake_realtimekit BUS_ADDRESS LOG grant|refuse-realtime|refuse
// "ready" is the log's first line, once the name is owned.
#include <dbus/dbus.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kService = "org.freedesktop.RealtimeKit1";
constexpr long long kRtTimeUSecMax = 200000;
constexpr int kMaxRealtimePriority = 20;
constexpr int kMinNiceLevel = -15;

std::FILE* logFile = nullptr;
std::string mode;

// The process of the connection that sent `message`.
unsigned long callerOf(DBusConnection* bus, DBusMessage* message)
{
    const char* sender = dbus_message_get_sender(message);
    DBusMessage* ask = dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS,
                                                    "GetConnectionUnixProcessID");
    dbus_message_append_args(ask, DBUS_TYPE_STRING, &sender, DBUS_TYPE_INVALID);
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, ask, 5000, &error);
    dbus_message_unref(ask);
    dbus_uint32_t pid = 0;
    if (reply) {
        dbus_message_get_args(reply, &error, DBUS_TYPE_UINT32, &pid, DBUS_TYPE_INVALID);
        dbus_message_unref(reply);
    }
    dbus_error_free(&error);
    return pid;
}

// The "Max realtime timeout" of /proc/PID/limits: "SOFT/HARD".
std::string realTimeLimitOf(unsigned long pid)
{
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    std::string line;
    while (std::getline(limits, line)) {
        if (line.rfind("Max realtime timeout", 0) != 0) continue;
        char soft[32] = "", hard[32] = "";
        if (std::sscanf(line.c_str() + 20, "%31s %31s", soft, hard) == 2) return std::string(soft) + "/" + hard;
    }
    return "?/?";
}

bool withinBound(const std::string& limit)
{
    const size_t slash = limit.find('/');
    for (const std::string& part : {limit.substr(0, slash), limit.substr(slash + 1)}) {
        if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos) return false;
        if (std::stoll(part) > kRtTimeUSecMax) return false;
    }
    return true;
}

bool threadOf(unsigned long pid, dbus_uint64_t thread)
{
    struct stat info;
    return pid != 0 && stat(("/proc/" + std::to_string(pid) + "/task/" + std::to_string(thread)).c_str(), &info) == 0;
}

void replyError(DBusConnection* bus, DBusMessage* message, const char* name, const char* text)
{
    DBusMessage* reply = dbus_message_new_error(message, name, text);
    dbus_connection_send(bus, reply, nullptr);
    dbus_message_unref(reply);
}

// An empty reply where the request is granted, else RealtimeKit's refusal.
void replyGrantedOrRefused(DBusConnection* bus, DBusMessage* message, bool granted)
{
    if (!granted) {
        replyError(bus, message, DBUS_ERROR_ACCESS_DENIED, "Operation not permitted");
        return;
    }
    DBusMessage* reply = dbus_message_new_method_return(message);
    dbus_connection_send(bus, reply, nullptr);
    dbus_message_unref(reply);
}

// Reads the request's arguments (libdbus's list, DBUS_TYPE_INVALID at its end); where they are
// not there, replies that `expected` was expected and returns false.
template <typename... Arguments>
bool readArguments(DBusConnection* bus, DBusMessage* message, const char* expected, Arguments... arguments)
{
    DBusError error;
    dbus_error_init(&error);
    const bool read = dbus_message_get_args(message, &error, arguments...);
    if (!read) replyError(bus, message, DBUS_ERROR_INVALID_ARGS, expected);
    dbus_error_free(&error);
    return read;
}

void answerProperty(DBusConnection* bus, DBusMessage* message)
{
    const char* interface = nullptr;
    const char* name = nullptr;
    if (!readArguments(bus, message, "interface and name expected", DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING,
                       &name, DBUS_TYPE_INVALID))
        return;
    DBusMessage* reply = dbus_message_new_method_return(message);
    DBusMessageIter iter, variant;
    dbus_message_iter_init_append(reply, &iter);
    const std::string property = name;
    if (property == "RTTimeUSecMax") {
        const dbus_int64_t value = kRtTimeUSecMax;
        dbus_message_iter_open_container(&iter, DBUS_TYPE_VARIANT, "x", &variant);
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_INT64, &value);
    } else if (property == "MaxRealtimePriority" || property == "MinNiceLevel") {
        const dbus_int32_t value = property == "MinNiceLevel" ? kMinNiceLevel : kMaxRealtimePriority;
        dbus_message_iter_open_container(&iter, DBUS_TYPE_VARIANT, "i", &variant);
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_INT32, &value);
    } else {
        dbus_message_unref(reply);
        replyError(bus, message, DBUS_ERROR_UNKNOWN_PROPERTY, "no such property");
        return;
    }
    dbus_message_iter_close_container(&iter, &variant);
    dbus_connection_send(bus, reply, nullptr);
    dbus_message_unref(reply);
}

void answerRealtime(DBusConnection* bus, DBusMessage* message)
{
    dbus_uint64_t thread = 0;
    dbus_uint32_t priority = 0;
    if (!readArguments(bus, message, "thread and priority expected", DBUS_TYPE_UINT64, &thread, DBUS_TYPE_UINT32,
                       &priority, DBUS_TYPE_INVALID))
        return;
    const unsigned long caller = callerOf(bus, message);
    const std::string limit = realTimeLimitOf(caller);
    const bool granted = mode == "grant" && withinBound(limit) && threadOf(caller, thread) &&
                         priority <= static_cast<dbus_uint32_t>(kMaxRealtimePriority);
    bool applied = false;
    if (granted) {
        sched_param parameter{};
        parameter.sched_priority = static_cast<int>(priority);
        applied = sched_setscheduler(static_cast<pid_t>(thread), SCHED_RR | SCHED_RESET_ON_FORK, &parameter) == 0;
    }
    std::fprintf(logFile, "MakeThreadRealtime caller=%lu thread=%llu priority=%u rttime=%s answer=%s applied=%s\n",
                 caller, static_cast<unsigned long long>(thread), priority, limit.c_str(),
                 granted ? "granted" : "refused", applied ? "yes" : "no");
    std::fflush(logFile);
    replyGrantedOrRefused(bus, message, granted);
}

void answerHighPriority(DBusConnection* bus, DBusMessage* message)
{
    dbus_uint64_t thread = 0;
    dbus_int32_t nice = 0;
    if (!readArguments(bus, message, "thread and nice level expected", DBUS_TYPE_UINT64, &thread, DBUS_TYPE_INT32,
                       &nice, DBUS_TYPE_INVALID))
        return;
    const unsigned long caller = callerOf(bus, message);
    const bool granted = mode != "refuse" && threadOf(caller, thread) && nice >= kMinNiceLevel;
    const bool applied = granted && setpriority(PRIO_PROCESS, static_cast<id_t>(thread), nice) == 0;
    std::fprintf(logFile, "MakeThreadHighPriority caller=%lu thread=%llu nice=%d answer=%s applied=%s\n", caller,
                 static_cast<unsigned long long>(thread), nice, granted ? "granted" : "refused",
                 applied ? "yes" : "no");
    std::fflush(logFile);
    replyGrantedOrRefused(bus, message, granted);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s BUS_ADDRESS LOG grant|refuse-realtime|refuse\n", argv[0]);
        return 2;
    }
    mode = argv[3];
    logFile = std::fopen(argv[2], "a");
    if (!logFile) return 1;
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_connection_open_private(argv[1], &error);
    if (!bus || !dbus_bus_register(bus, &error) ||
        dbus_bus_request_name(bus, kService, DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) !=
            DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
        std::fprintf(stderr, "fake_realtimekit: %s\n", error.message ? error.message : "the name is taken");
        return 1;
    }
    std::fprintf(logFile, "ready\n");
    std::fflush(logFile);
    while (dbus_connection_read_write(bus, -1)) {
        while (DBusMessage* message = dbus_connection_pop_message(bus)) {
            if (dbus_message_is_method_call(message, DBUS_INTERFACE_PROPERTIES, "Get"))
                answerProperty(bus, message);
            else if (dbus_message_is_method_call(message, kService, "MakeThreadRealtime"))
                answerRealtime(bus, message);
            else if (dbus_message_is_method_call(message, kService, "MakeThreadHighPriority"))
                answerHighPriority(bus, message);
            else if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_CALL)
                replyError(bus, message, DBUS_ERROR_UNKNOWN_METHOD, "not known here");
            dbus_message_unref(message);
        }
    }
    return 0;
}
