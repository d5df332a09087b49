#include "app/Common/DefaultsReading.h"

#include <QVariant>

#include <cmath>
#include <limits>

namespace App {

namespace {

QVariant stored(const QSettings& defaults, const char* key) { return defaults.value(QString::fromUtf8(key)); }

bool isIntegerType(int type) {
    return type == QMetaType::Int || type == QMetaType::UInt || type == QMetaType::LongLong ||
           type == QMetaType::Long || type == QMetaType::Short || type == QMetaType::UShort;
}

bool isNumberType(int type) {
    return isIntegerType(type) || type == QMetaType::ULongLong || type == QMetaType::ULong ||
           type == QMetaType::Double || type == QMetaType::Float;
}

} // namespace

std::optional<bool> readBool(const QSettings& defaults, const char* key) {
    auto value = stored(defaults, key);
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        auto text = value.toString();
        if (text == QLatin1String("true")) return true;
        if (text == QLatin1String("false")) return false;
    }
    return std::nullopt;
}

std::optional<long long> readInteger(const QSettings& defaults, const char* key) {
    auto value = stored(defaults, key);
    int type = value.typeId();
    if (isIntegerType(type)) return value.toLongLong();
    if (type == QMetaType::ULongLong || type == QMetaType::ULong) {
        auto number = value.toULongLong();
        if (number > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return std::nullopt;
        return static_cast<long long>(number);
    }
    if (type == QMetaType::Double || type == QMetaType::Float) {
        double number = value.toDouble();
        // Beyond ±2^62 the cast could overflow; no setting holds such a number.
        if (!std::isfinite(number) || number != std::trunc(number) || std::fabs(number) > 4.6e18) return std::nullopt;
        return static_cast<long long>(number);
    }
    if (type == QMetaType::QString) {
        bool ok = false;
        auto number = value.toString().toLongLong(&ok, 10);
        if (ok) return number;
    }
    return std::nullopt;
}

std::optional<std::string> readText(const QSettings& defaults, const char* key) {
    auto value = stored(defaults, key);
    int type = value.typeId();
    if (type == QMetaType::QString || isNumberType(type)) return value.toString().toStdString();
    return std::nullopt;
}

} // namespace App
