#include "Editor/Look/SerializableColor.h"

#include <QString>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>

namespace Editor {
namespace {

int hexDigit(QChar c) {
    char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

uint64_t scanHex(const QString& text) {
    qsizetype at = 0;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && hexDigit(text[2]) >= 0) at = 2;
    uint64_t value = 0;
    bool saturated = false;
    for (; at < text.size(); ++at) {
        int digit = hexDigit(text[at]);
        if (digit < 0) break;
        if (value > (std::numeric_limits<uint64_t>::max() >> 4)) saturated = true;
        value = (value << 4) | uint64_t(digit);
    }
    return saturated ? std::numeric_limits<uint64_t>::max() : value;
}

} // namespace

SerializableColor SerializableColor::fromHex(const std::string& hex, double alpha) {
    QString text = QString::fromStdString(hex).trimmed();
    if (text.startsWith('#')) text.remove(0, 1);
    uint64_t value = scanHex(text);
    return {double((value >> 16) & 0xFF) / 255.0, double((value >> 8) & 0xFF) / 255.0, double(value & 0xFF) / 255.0,
            alpha};
}

SerializableColor SerializableColor::fromJson(const Platform::JsonReader& reader) {
    return {reader.number("red"), reader.number("green"), reader.number("blue"), reader.number("alpha")};
}

Platform::json SerializableColor::toJson() const {
    return {{"red", red}, {"green", green}, {"blue", blue}, {"alpha", alpha}};
}

} // namespace Editor
