// The end of a run, while the console is not the active window, goes to the
// desktop's notification service on the session bus. The test starts a bus of
// its own and serves the notifications on it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "StubHarness.h"
#include "TempDir.h"
#include "app/CompileConsole.h"

namespace vesk::app {
namespace {

// A session bus for the test; empty address when none can be started.
struct SessionBus {
    SessionBus() {
        FILE* out = ::popen(
            "dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
        if (out == nullptr)
            return;
        char line[512];
        if (std::fgets(line, sizeof line, out) != nullptr) {
            address = line;
            while (!address.empty() && address.back() == '\n')
                address.pop_back();
        }
        if (std::fgets(line, sizeof line, out) != nullptr)
            pid = std::atoi(line);
        ::pclose(out);
    }
    ~SessionBus() {
        if (pid > 0)
            ::kill(pid, SIGTERM);
    }
    std::string address;
    pid_t pid = 0;
};

// Answers Notify and keeps what it was sent.
class Notifications : public QDBusVirtualObject {
public:
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != "Notify")
            return false;
        calls.push_back(message.arguments());
        connection.send(message.createReply(QVariant::fromValue(1u)));
        return true;
    }
    QString introspect(const QString& /*path*/) const override { return {}; }

    std::vector<QList<QVariant>> calls;
};

TEST(ConsoleNotifyTest, TheEndOfARunIsANotification) {
    SessionBus bus;
    if (bus.address.empty() || bus.pid <= 0)
        GTEST_SKIP() << "no session bus can be started here";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address.c_str(), 1);
    QDBusConnection service = QDBusConnection::connectToBus(bus.address.c_str(), "notifications");
    ASSERT_TRUE(service.isConnected());
    Notifications notifications;
    ASSERT_TRUE(service.registerVirtualObject("/org/freedesktop/Notifications", &notifications));
    ASSERT_TRUE(service.registerService("org.freedesktop.Notifications"));

    test::TempDir tmp;
    tmp.mkdir("tools");
    const std::string tools = test::realPath(tmp / "tools");
    test::installStubTool(tools, "hlcsg");
    tmp.write("tools/vesk.bat", "hlcsg castle\r\n");
    ::setenv("VESK_STUB_MODE", "sealed", 1);
    CompileConsole console({});  // never shown, so never the active window
    ASSERT_TRUE(console.start(test::batchRunnerPath(), tools + "/vesk.bat", tools,
                              tools + "/vesk.log", "castle.map"));
    for (int i = 0; i < 12000 && notifications.calls.empty(); ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::unsetenv("VESK_STUB_MODE");
    ASSERT_EQ(notifications.calls.size(), 1u);
    const QList<QVariant>& args = notifications.calls[0];
    ASSERT_EQ(args.size(), 8);
    EXPECT_EQ(args[0].toString().toStdString(), "VESK");
    EXPECT_EQ(args[3].toString().toStdString(), "Compile \u2013 castle.map");
    EXPECT_TRUE(args[4].toString().startsWith("Succeeded in ")) << args[4].toString().toStdString();
    EXPECT_FALSE(console.running());
}

}  // namespace
}  // namespace vesk::app
