#include "Platform/Uuid.h"

namespace Platform {
namespace {

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

} // namespace

std::string uuidString(const QUuid& uuid) { return uuid.toString(QUuid::WithoutBraces).toUpper().toStdString(); }

std::optional<QUuid> parseUuid(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    for (size_t i = 0; i < text.size(); ++i) {
        bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != '-' : !isHexDigit(text[i])) return std::nullopt;
    }
    return QUuid::fromString(QLatin1String(text.data(), qsizetype(text.size())));
}

QUuid readUuid(const JsonReader& reader) {
    auto uuid = parseUuid(reader.string());
    if (!uuid) reader.fail(JsonError::Kind::wrongType, "expected a UUID");
    return *uuid;
}

QUuid randomUuid() { return QUuid::createUuid(); }

} // namespace Platform
