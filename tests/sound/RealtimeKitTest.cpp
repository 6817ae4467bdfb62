// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of asking RealtimeKit for the sound threads' priority, where the process may not set it
// itself: this test program gives up its own right first (RLIMIT_RTPRIO 0, and CAP_SYS_NICE
// where it runs as root). RealtimeKit is played by fake_realtimekit on a private bus of a
// dbus-daemon of the test's own, given as the system bus through DBUS_SYSTEM_BUS_ADDRESS. The
// device writes through OpenAL's wave-file writer, so what was heard can be checked.
#include "sound/RealtimeKit.h"
#include "RealTimeScheduling.h"
#include "sound/SoundDevice.h"
#include "sound/SoundList.h"
#include "sound/Wave.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/capability.h>
#include <map>
#include <mutex>
#include <sched.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vantorel {
namespace {

using namespace std::chrono_literals;

// One line of the fake's log, its words "key=value" in `fields` and the method in `method`.
struct Request {
    std::string method;
    std::map<std::string, std::string> fields;
    pid_t thread() const { return static_cast<pid_t>(std::stol(fields.at("thread"))); }
};

std::vector<Request> readRequests(const std::string& path)
{
    std::vector<Request> requests;
    std::ifstream log(path);
    std::string line;
    while (std::getline(log, line)) {
        std::istringstream words(line);
        Request request;
        words >> request.method;
        if (request.method == "ready") continue;
        std::string word;
        while (words >> word)
            if (const size_t equals = word.find('='); equals != std::string::npos)
                request.fields[word.substr(0, equals)] = word.substr(equals + 1);
        requests.push_back(request);
    }
    return requests;
}

// Takes from this process (from its main thread, and so from every thread it starts) the right
// to real-time scheduling.
void giveUpRealTime()
{
    const rlimit none{0, 0};
    setrlimit(RLIMIT_RTPRIO, &none);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0) return;
    const unsigned nice = 1u << CAP_SYS_NICE;
    data[0].effective &= ~nice;
    data[0].permitted &= ~nice;
    data[0].inheritable &= ~nice;
    syscall(SYS_capset, &header, data);
}

pid_t spawn(const std::vector<std::string>& arguments, const std::string& output)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void end(pid_t& pid)
{
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = 0;
}

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// The messages of the "vantorel.sound" category, from every thread.
std::mutex messagesMutex;
QStringList messages;
void collectMessage(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    std::lock_guard lock(messagesMutex);
    if (context.category && std::strcmp(context.category, "vantorel.sound") == 0) messages << text;
}
QStringList takeMessages()
{
    std::lock_guard lock(messagesMutex);
    return std::exchange(messages, {});
}

class RealtimeKitRequests : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        giveUpRealTime();
        folder_ = new QTemporaryDir;
        ASSERT_TRUE(folder_->isValid());
        const std::string socket = folder_->filePath("system_bus_socket").toStdString();
        address_ = "unix:path=" + socket;
        // libdbus reads the system bus's address once: the same for every test of this process.
        setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.c_str(), 1);
        std::ofstream config(folder_->filePath("bus.conf").toStdString());
        config << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                  " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                  "<busconfig><type>system</type><listen>"
               << address_
               << "</listen><auth>EXTERNAL</auth>"
                  "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>"
                  "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/></policy></busconfig>\n";
        config.close();
        // OpenAL reads its settings at its first call in the process.
        output_ = folder_->filePath("output.wav");
        std::ofstream conf(folder_->filePath("alsoft.conf").toStdString());
        conf << "[general]\ndrivers = wave\nchannels = stereo\nsample-type = float32\nfrequency = 44100\n"
                "period_size = 256\n[wave]\nfile = "
             << output_.toStdString() << "\n";
        conf.close();
        qputenv("ALSOFT_CONF", folder_->filePath("alsoft.conf").toUtf8());
        qputenv("ALSOFT_DRIVERS", "wave");
    }

    void SetUp() override
    {
        if (realTimeAllowed()) GTEST_SKIP() << "this process keeps the right to real-time scheduling";
        if (access("/usr/bin/dbus-daemon", X_OK) != 0)
            GTEST_SKIP() << "no dbus-daemon for a private bus (package dbus-daemon)";
        previousHandler_ = qInstallMessageHandler(collectMessage);
        takeMessages();
        list_.setDevice(&sound_);
        list_.loadStoredSounds();
    }

    void TearDown() override
    {
        sound_.stop();
        EXPECT_TRUE(waitForRealtimeKitAnswers(5s));
        qInstallMessageHandler(previousHandler_);
        QLoggingCategory::setFilterRules(QString());
        end(fake_);
        end(bus_);
        std::filesystem::remove(folder_->filePath("system_bus_socket").toStdString());
    }

    void startBus()
    {
        const std::string socket = folder_->filePath("system_bus_socket").toStdString();
        std::filesystem::remove(socket);
        bus_ = spawn(
            {"dbus-daemon", "--nofork", "--nopidfile", "--config-file=" + folder_->filePath("bus.conf").toStdString()},
            folder_->filePath("bus.log").toStdString());
        ASSERT_GT(bus_, 0);
        ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(socket); })) << "the private bus did not start";
    }

    // The fake RealtimeKit, answering as `mode` says, with a new log.
    void startRealtimeKit(const std::string& mode)
    {
        end(fake_);
        requestLog_ = folder_->filePath("requests.log").toStdString();
        std::filesystem::remove(requestLog_);
        fake_ = spawn({FAKE_REALTIMEKIT, address_, requestLog_, mode}, folder_->filePath("fake.log").toStdString());
        ASSERT_GT(fake_, 0);
        ASSERT_TRUE(waitFor([&] { return std::ifstream(requestLog_).peek() == 'r'; }))
            << "the fake RealtimeKit did not start";
    }

    std::vector<Request> requests() const { return readRequests(requestLog_); }

    // Whether the device wrote any sound between its start and now; stops it.
    bool soundWasHeard()
    {
        sound_.stop();
        QFile file(output_);
        if (!file.open(QIODevice::ReadOnly)) return false;
        Wave wave;
        wave.load(file.readAll());
        const QByteArray& data = wave.data();
        for (qsizetype i = 0; i + 4 <= data.size(); i += 4) {
            float value;
            std::memcpy(&value, data.constData() + i, 4);
            if (value != 0.0f) return true;
        }
        return false;
    }

    static inline QTemporaryDir* folder_ = nullptr;
    static inline std::string address_;
    static inline QString output_;
    QtMessageHandler previousHandler_ = nullptr;
    pid_t bus_ = 0;
    pid_t fake_ = 0;
    std::string requestLog_;
    SoundDevice sound_;
    SoundList list_;
};

// Each sound thread is asked for at the device's start (made ahead on a worker thread, as the
// program makes it) and again for the new mixer of each resume: real-time at the lowest
// priority, with an RLIMIT_RTTIME within RealtimeKit's bound set before; never the test's own
// thread, and no nice level while real-time is granted. Granted as root, the threads are then
// real-time. The logging category says what was granted.
TEST_F(RealtimeKitRequests, EachSoundThreadIsAskedForAtStartAndResume)
{
    ASSERT_NO_FATAL_FAILURE(startBus());
    ASSERT_NO_FATAL_FAILURE(startRealtimeKit("grant"));
    QLoggingCategory::setFilterRules(QStringLiteral("vantorel.sound=true"));

    SoundDevice::openDefaultDeviceAhead();
    ASSERT_NO_THROW(sound_.start());
    ASSERT_TRUE(waitForRealtimeKitAnswers(5s));
    const std::vector<Request> atStart = requests();
    ASSERT_FALSE(atStart.empty()) << "RealtimeKit was not asked";
    const QString logged = takeMessages().join('\n');
    for (const Request& request : atStart) {
        SCOPED_TRACE(request.fields.at("thread"));
        EXPECT_EQ(request.method, "MakeThreadRealtime");
        EXPECT_EQ(request.fields.at("caller"), std::to_string(getpid()));
        EXPECT_NE(request.thread(), gettid());
        EXPECT_EQ(request.fields.at("priority"), std::to_string(sched_get_priority_min(SCHED_RR)));
        EXPECT_EQ(request.fields.at("rttime"), "200000/200000");
        EXPECT_EQ(request.fields.at("answer"), "granted");
        if (request.fields.at("applied") == "yes") {
            EXPECT_EQ(policyOf(request.thread()), SCHED_RR);
        }
        EXPECT_TRUE(logged.contains(QStringLiteral("RealtimeKit made thread %1 real-time").arg(request.thread())))
            << logged.toStdString();
    }
    EXPECT_EQ(policyOf(0), SCHED_OTHER);

    // Played, then left idle, the device pauses (its mixer ends); the next play resumes it.
    Sound& type = *list_.find("Type");
    type.play(true);
    ASSERT_TRUE(waitFor([&] {
        return !std::filesystem::exists("/proc/self/task/" + std::to_string(atStart[0].thread()));
    })) << "the idle device did not pause";
    type.play(false);
    ASSERT_TRUE(waitForRealtimeKitAnswers(5s));
    const std::vector<Request> all = requests();
    ASSERT_GT(all.size(), atStart.size()) << "the resumed mixer was not asked for";
    for (size_t i = atStart.size(); i < all.size(); ++i) {
        EXPECT_EQ(all[i].method, "MakeThreadRealtime");
        EXPECT_EQ(all[i].fields.at("answer"), "granted");
        for (const Request& before : atStart) EXPECT_NE(all[i].thread(), before.thread());
    }
}

// Refused real-time, the nice level is asked for instead (RealtimeKit's own fallback), and
// whatever the answer the device plays its sounds, no thread of the process real-time.
TEST_F(RealtimeKitRequests, ARefusalLeavesTheSoundsPlaying)
{
    ASSERT_NO_FATAL_FAILURE(startBus());
    for (const std::string mode : {"refuse-realtime", "refuse"}) {
        SCOPED_TRACE(mode);
        ASSERT_NO_FATAL_FAILURE(startRealtimeKit(mode));
        ASSERT_NO_THROW(sound_.start());
        ASSERT_TRUE(waitForRealtimeKitAnswers(5s));
        const std::vector<Request> asked = requests();
        ASSERT_FALSE(asked.empty()) << "RealtimeKit was not asked";
        ASSERT_EQ(asked.size() % 2, 0u);
        for (size_t i = 0; i < asked.size(); i += 2) {
            EXPECT_EQ(asked[i].method, "MakeThreadRealtime");
            EXPECT_EQ(asked[i].fields.at("answer"), "refused");
            EXPECT_EQ(asked[i + 1].method, "MakeThreadHighPriority");
            EXPECT_EQ(asked[i + 1].thread(), asked[i].thread());
            EXPECT_EQ(asked[i + 1].fields.at("nice"), "-11");
            EXPECT_EQ(asked[i + 1].fields.at("answer"), mode == "refuse" ? "refused" : "granted");
            EXPECT_NE(policyOf(asked[i].thread()), SCHED_RR);
        }
        list_.find("Type")->play(true);
        EXPECT_TRUE(soundWasHeard()) << "nothing was played after the refusal";
    }
}

// With no bus to be had, or a bus without RealtimeKit, the device starts and plays as before and
// nothing is printed or logged; with the category on, the log says why nothing was asked.
TEST_F(RealtimeKitRequests, WithoutBusOrRealtimeKitNothingChangesAndNothingIsPrinted)
{
    struct Case {
        const char* name;
        bool bus;
        const char* logged;
    };
    for (const Case& c : {Case{"no bus", false, "no system bus"}, Case{"no RealtimeKit", true, "it does not answer"}}) {
        SCOPED_TRACE(c.name);
        if (c.bus) {
            ASSERT_NO_FATAL_FAILURE(startBus());
        }

        const std::string errors = folder_->filePath("stderr").toStdString();
        fflush(stderr);
        const int savedError = dup(2);
        const int errorFile = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(errorFile, 2);
        close(errorFile);
        ASSERT_NO_THROW(sound_.start());
        EXPECT_TRUE(waitForRealtimeKitAnswers(5s));
        list_.find("Type")->play(true);
        const bool heard = soundWasHeard();
        fflush(stderr);
        dup2(savedError, 2);
        close(savedError);
        EXPECT_TRUE(heard);
        std::ifstream printed(errors);
        EXPECT_EQ(printed.peek(), std::ifstream::traits_type::eof()) << "something was printed";
        EXPECT_EQ(takeMessages(), QStringList()) << "logged with the category off";

        QLoggingCategory::setFilterRules(QStringLiteral("vantorel.sound=true"));
        ASSERT_NO_THROW(sound_.start());
        EXPECT_TRUE(waitForRealtimeKitAnswers(5s));
        sound_.stop();
        QLoggingCategory::setFilterRules(QString());
        EXPECT_TRUE(takeMessages().join('\n').contains(c.logged));
        end(bus_);
    }
}

}  // namespace
}  // namespace vantorel
