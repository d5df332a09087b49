#include "Platform/update/Appcast.h"

#include <QXmlStreamReader>

#include <charconv>

namespace Platform {

namespace {

const QString appcastNamespace = QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");

std::vector<uint32_t> versionParts(const std::string& text) {
    std::vector<uint32_t> parts;
    size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find('.', start);
        if (end == std::string::npos) end = text.size();
        uint32_t part = 0;
        auto [next, error] = std::from_chars(text.data() + start, text.data() + end, part);
        if (error != std::errc() || next != text.data() + end || end - start > 9) return {};
        parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

std::optional<uint64_t> packageLength(const QString& text) {
    bool ok = false;
    auto length = text.toULongLong(&ok, 10);
    if (!ok || length == 0 || length > Appcast::maximumPackageLength) return std::nullopt;
    return length;
}

struct ItemFields {
    QString version;
    QString shortVersion;
    QString description;
    QString url;
    QString length;
    QString signature;
    QString os;
};

void readEnclosure(const QXmlStreamAttributes& attributes, ItemFields& fields) {
    fields.url = attributes.value(QStringLiteral("url")).toString();
    fields.length = attributes.value(QStringLiteral("length")).toString();
    fields.signature = attributes.value(appcastNamespace, QStringLiteral("edSignature")).toString();
    fields.os = attributes.value(appcastNamespace, QStringLiteral("os")).toString();
    auto version = attributes.value(appcastNamespace, QStringLiteral("version")).toString();
    if (!version.isEmpty()) fields.version = version;
    auto shortVersion = attributes.value(appcastNamespace, QStringLiteral("shortVersionString")).toString();
    if (!shortVersion.isEmpty()) fields.shortVersion = shortVersion;
}

ItemFields readItem(QXmlStreamReader& reader) {
    ItemFields fields;
    while (reader.readNextStartElement()) {
        auto name = reader.name();
        bool ours = reader.namespaceUri() == appcastNamespace;
        if (name == QLatin1String("enclosure") && reader.namespaceUri().isEmpty()) {
            readEnclosure(reader.attributes(), fields);
            reader.skipCurrentElement();
        } else if (ours && name == QLatin1String("version")) {
            fields.version = reader.readElementText().trimmed();
        } else if (ours && name == QLatin1String("shortVersionString")) {
            fields.shortVersion = reader.readElementText().trimmed();
        } else if (name == QLatin1String("description") && reader.namespaceUri().isEmpty()) {
            fields.description = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        } else {
            reader.skipCurrentElement();
        }
    }
    return fields;
}

std::optional<AppcastItem> usableItem(const ItemFields& fields) {
    auto version = fields.version.toStdString();
    auto length = packageLength(fields.length);
    if (!Appcast::isVersion(version) || !length || fields.url.isEmpty() || fields.signature.isEmpty()) {
        return std::nullopt;
    }
    if (!fields.os.isEmpty() && fields.os != QLatin1String("linux")) return std::nullopt;
    auto display = fields.shortVersion.isEmpty() ? fields.version : fields.shortVersion;
    return AppcastItem{version,
                       display.toStdString(),
                       fields.description.trimmed().toStdString(),
                       fields.url.trimmed().toStdString(),
                       *length,
                       fields.signature.trimmed().toStdString()};
}

} // namespace

std::vector<AppcastItem> Appcast::parse(const std::string& xml) {
    QXmlStreamReader reader(QByteArray::fromStdString(xml));
    std::vector<AppcastItem> items;
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("rss")) {
        throw AppcastError("the update feed is not an RSS document");
    }
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("channel")) {
            reader.skipCurrentElement();
            continue;
        }
        while (reader.readNextStartElement()) {
            if (reader.name() != QLatin1String("item")) {
                reader.skipCurrentElement();
                continue;
            }
            if (auto item = usableItem(readItem(reader))) items.push_back(std::move(*item));
        }
    }
    if (reader.hasError()) throw AppcastError("the update feed is not well-formed XML");
    return items;
}

std::optional<AppcastItem> Appcast::newestAbove(const std::vector<AppcastItem>& items,
                                                const std::string& currentVersion) {
    std::optional<AppcastItem> newest;
    for (const auto& item : items) {
        if (compareVersions(item.version, currentVersion) <= 0) continue;
        if (!newest || compareVersions(item.version, newest->version) > 0) newest = item;
    }
    return newest;
}

bool Appcast::isVersion(const std::string& text) { return !versionParts(text).empty(); }

int Appcast::compareVersions(const std::string& a, const std::string& b) {
    auto left = versionParts(a);
    auto right = versionParts(b);
    for (size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        uint32_t x = i < left.size() ? left[i] : 0;
        uint32_t y = i < right.size() ? right[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

} // namespace Platform
