// A desktop's tray that draws the icons itself, as KDE Plasma's panel does on X11: the StatusNotifier watcher and a
// host on the session bus, and a panel of its own on the display.
//
//   pallimor-test-status-notifier-host
//
// Once an application registers its icon, the panel shows at the top right of the screen with the icon's place in it,
// and the program prints "icon <x> <y> <width> <height>" (global pixels). A click on that place is told to the
// application as a host tells it, after the release: the left button activates the icon (Activate), the right one
// asks for its menu (ContextMenu); each call is printed as "called <method>" once it is sent. The panel is the
// host's own window: no window of the application lies under the pointer.

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStringList>
#include <QWidget>

#include <cstdio>

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString itemPath = QStringLiteral("/StatusNotifierItem");
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
constexpr int panelWidth = 240, panelHeight = 24, iconOffset = 100, iconSize = 24;

void say(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// The panel: one icon's place, drawn as a square, and the calls a click on it makes.
class Panel : public QWidget {
public:
    Panel() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint) {
        setWindowTitle(QStringLiteral("Stand-in tray"));
    }

    void showIcon(const QString& item) {
        item_ = item;
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        setGeometry(screen.right() + 1 - panelWidth, screen.top(), panelWidth, panelHeight);
        QWidget::show();
        const QRect icon = iconPlace().translated(pos());
        say(QStringLiteral("icon %1 %2 %3 %4").arg(icon.x()).arg(icon.y()).arg(icon.width()).arg(icon.height()));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x30, 0x30, 0x30));
        painter.fillRect(iconPlace().adjusted(4, 4, -4, -4), QColor(0xd0, 0x40, 0x40));
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (item_.isEmpty() || !iconPlace().contains(event->position().toPoint())) return;
        QString method;
        if (event->button() == Qt::LeftButton) method = QStringLiteral("Activate");
        if (event->button() == Qt::RightButton) method = QStringLiteral("ContextMenu");
        if (method.isEmpty()) return;
        auto call = QDBusMessage::createMethodCall(item_, itemPath, itemInterface, method);
        const QPoint at = event->globalPosition().toPoint();
        call << at.x() << at.y();
        QDBusConnection::sessionBus().asyncCall(call);
        say(QStringLiteral("called ") + method);
    }

private:
    static QRect iconPlace() { return {iconOffset, 0, iconSize, iconSize}; }

    QString item_;
};

// The watcher, with this program as its one host.
class Watcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    explicit Watcher(Panel& panel) : panel_(panel) {}

    QStringList items() const { return items_; }
    static bool hostRegistered() { return true; }
    static int protocolVersion() { return 0; }

public slots:
    // An item names its service, or only its object's path on the caller's connection.
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message) {
        const QString item = service.startsWith(QLatin1Char('/')) ? message.service() : service;
        items_.append(item);
        emit StatusNotifierItemRegistered(item);
        panel_.showIcon(item);
    }
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    Panel& panel_;
    QStringList items_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    Panel panel;
    Watcher watcher(panel);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                QDBusConnection::ExportAllProperties) ||
        !bus.registerService(watcherService)) {
        std::fputs("the watcher's name could not be had on the session bus\n", stderr);
        return 1;
    }
    say(QStringLiteral("watching"));
    return application.exec();
}

#include "main.moc"
