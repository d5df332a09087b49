#include "app/Common/Appearance.h"

#include "tests/support/PumpUntil.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>

#include <gtest/gtest.h>

namespace {

// Plays the desktop's settings portal on the test session bus, from a connection of its own.
class FakeSettingsPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    uint colorScheme = 0;

public slots:
    // Wrapped twice, as the portal's Read answers.
    QDBusVariant Read(const QString& group, const QString& key) {
        if (group != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme")) return {};
        return QDBusVariant(QVariant::fromValue(QDBusVariant(colorScheme)));
    }

signals:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);
};

class AppearanceEnv : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under scripts/test-env";
        ASSERT_TRUE(portalBus.isConnected());
    }
    void TearDown() override {
        portalBus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
        portalBus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    }
    void servePortal() {
        ASSERT_TRUE(portalBus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                             QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        ASSERT_TRUE(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }
    void change(uint scheme, const char* key = "color-scheme") {
        portal.colorScheme = scheme;
        emit portal.SettingChanged(QStringLiteral("org.freedesktop.appearance"), QString::fromLatin1(key),
                                   QDBusVariant(scheme));
    }

    QDBusConnection portalBus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal"));
    FakeSettingsPortal portal;
};

TEST_F(AppearanceEnv, FollowsTheDesktopsColourSchemeLive) {
    portal.colorScheme = 1; // prefer dark
    servePortal();
    App::Appearance appearance;
    int changes = 0;
    QObject::connect(&appearance, &App::Appearance::colorSchemeChanged, &appearance, [&] { ++changes; });
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return appearance.settled(); }));
    EXPECT_EQ(appearance.colorScheme(), App::ColorScheme::dark);
    EXPECT_EQ(&appearance.palette(), &App::PMPalette::dark());

    change(2); // prefer light
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return appearance.colorScheme() == App::ColorScheme::light; }));
    change(1, "accent-color"); // another setting changes nothing
    change(1);
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return appearance.colorScheme() == App::ColorScheme::dark; }));
    change(0); // no preference
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return appearance.colorScheme() == App::ColorScheme::light; }));
    EXPECT_EQ(changes, 4); // dark at first, then light, dark, light
}

TEST_F(AppearanceEnv, IsLightWhenNoPortalAnswers) {
    App::Appearance appearance;
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return appearance.settled(); }));
    EXPECT_EQ(appearance.colorScheme(), App::ColorScheme::light);
}

} // namespace

#include "AppearanceEnvTests.moc"
