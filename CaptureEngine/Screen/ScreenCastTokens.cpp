#include "CaptureEngine/Screen/ScreenCastTokens.h"

#include <QSettings>

#include <memory>

namespace CaptureEngine {

namespace {

QString key(Platform::ScreenCastPortal::Source source) {
    return source == Platform::ScreenCastPortal::Source::window ? QStringLiteral("com.pallimor.screenCastWindowToken")
                                                                : QStringLiteral("com.pallimor.screenCastMonitorToken");
}

// The program's settings file, the one every mode of it reads.
std::unique_ptr<QSettings> settings() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Pallimor"),
                                       QStringLiteral("Pallimor"));
}

} // namespace

std::string ScreenCastTokens::load(Platform::ScreenCastPortal::Source source) {
    const QVariant value = settings()->value(key(source));
    // Only a plain text can be a token; anything else in the file is left for the next dialog to replace.
    if (value.metaType() != QMetaType::fromType<QString>()) return {};
    const QString token = value.toString();
    if (token.size() > 256) return {};
    return token.toStdString();
}

void ScreenCastTokens::store(Platform::ScreenCastPortal::Source source, const std::string& token) {
    auto file = settings();
    if (token.empty())
        file->remove(key(source));
    else
        file->setValue(key(source), QString::fromStdString(token));
}

} // namespace CaptureEngine
