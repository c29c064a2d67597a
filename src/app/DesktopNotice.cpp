/*
 * Tells the user about a background window through the desktop's notification service, and falls
 * back to Qt's alert when the session bus or the service is not there.
 */
#include "app/DesktopNotice.h"

#include <QApplication>
#include <QWidget>
#ifdef VESK_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#endif

namespace vesk::app {

void showDesktopNotice(QWidget& window, const std::string& text) {
    if (window.isActiveWindow() || text.empty())
        return;
#ifdef VESK_HAVE_DBUS
    const char* service = "org.freedesktop.Notifications";
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface() != nullptr &&
        bus.interface()->isServiceRegistered(service)) {
        QDBusMessage notify = QDBusMessage::createMethodCall(
            service, "/org/freedesktop/Notifications", service, "Notify");
        // The order and types must match what Notify expects: the unsigned 0 replaces no earlier
        // notice, and -1 leaves the duration to the service.
        notify << QString("VESK") << 0u << QString() << window.windowTitle()
               << QString::fromStdString(text) << QStringList() << QVariantMap() << -1;
        // Sent without waiting for a reply, so a slow service cannot hold up the window.
        bus.asyncCall(notify);
        return;
    }
#endif
    QApplication::alert(&window);
}

}  // namespace vesk::app
