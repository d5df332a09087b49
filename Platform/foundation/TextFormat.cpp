#include "Platform/foundation/TextFormat.h"

#include <fmt/format.h>

#include <QByteArray>
#include <QStringDecoder>

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace Platform {
namespace {

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The shortest round-trip digits of a finite, non-zero magnitude, and the exponent D that places them as
// 0.d1d2d3… × 10^D.
struct Decomposed {
    std::string digits;
    int exponent = 0;
};

Decomposed decompose(double magnitude) {
    std::array<char, 64> buffer{};
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, std::chars_format::scientific);
    std::string text(buffer.data(), result.ptr);
    auto e = text.find('e');
    Decomposed decomposed;
    for (size_t i = 0; i < e; ++i)
        if (text[i] != '.') decomposed.digits += text[i];
    int scientificExponent = 0;
    const char* begin = text.data() + e + 1;
    if (*begin == '+') ++begin;
    std::from_chars(begin, text.data() + text.size(), scientificExponent);
    decomposed.exponent = scientificExponent + 1;
    return decomposed;
}

std::string exponentForm(const Decomposed& d) {
    std::string text(1, d.digits[0]);
    if (d.digits.size() > 1) text += "." + d.digits.substr(1);
    int exponent = d.exponent - 1;
    return text + fmt::format("e{}{:02d}", exponent < 0 ? '-' : '+', std::abs(exponent));
}

std::string decimalForm(const Decomposed& d) {
    const int count = int(d.digits.size());
    if (d.exponent <= 0) return "0." + std::string(size_t(-d.exponent), '0') + d.digits;
    if (d.exponent >= count) return d.digits + std::string(size_t(d.exponent - count), '0') + ".0";
    return d.digits.substr(0, size_t(d.exponent)) + "." + d.digits.substr(size_t(d.exponent));
}

struct ByteUnit {
    const char* name;
    int decimals;
};

// Decimal units, as file sizes are shown; int64 ends in the exabytes.
constexpr std::array<ByteUnit, 7> byteUnits{
    {{"bytes", 0}, {"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}}};

unsigned __int128 power(unsigned base, int exponent) {
    unsigned __int128 result = 1;
    for (int i = 0; i < exponent; ++i) result *= base;
    return result;
}

// The count in `unit`, times 10^decimals of that unit, rounded half away from zero.
unsigned __int128 scaledInUnit(uint64_t magnitude, size_t unit) {
    const auto scale = power(10, byteUnits[unit].decimals);
    const auto divisor = power(1000, int(unit));
    return (magnitude * scale * 2 + divisor) / (divisor * 2);
}

std::string formatInUnit(uint64_t magnitude, size_t unit) {
    const int decimals = byteUnits[unit].decimals;
    const auto scale = power(10, decimals);
    const auto scaled = scaledInUnit(magnitude, unit);
    std::string text = fmt::format("{}", uint64_t(scaled / scale));
    std::string fraction = decimals > 0 ? fmt::format("{:0{}d}", uint64_t(scaled % scale), decimals) : "";
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) text += "." + fraction;
    return text + " " + byteUnits[unit].name;
}

} // namespace

std::string newUuidString() { return uuidString(QUuid::createUuid()); }

std::string uuidString(const QUuid& uuid) { return uuid.toString(QUuid::WithoutBraces).toUpper().toStdString(); }

std::optional<QUuid> parseUuidString(const std::string& text) {
    if (text.size() != 36) return std::nullopt;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != '-' : !isHexDigit(text[i])) return std::nullopt;
    }
    return QUuid::fromString(QLatin1StringView(text.data(), qsizetype(text.size())));
}

std::string doubleDescription(double value) {
    if (std::isnan(value)) return "nan";
    const std::string sign = std::signbit(value) ? "-" : "";
    if (std::isinf(value)) return sign + "inf";
    if (value == 0) return sign + "0.0";
    const double magnitude = std::fabs(value);
    Decomposed decomposed = decompose(magnitude);
    // Doubles hold every integer up to 2^53, so integers up to there stay in plain decimal form.
    const bool exponent = decomposed.exponent < -3 || magnitude > 9007199254740992.0;
    return sign + (exponent ? exponentForm(decomposed) : decimalForm(decomposed));
}

std::string fileByteCount(int64_t bytes) {
    if (bytes == 0) return "Zero KB";
    const std::string sign = bytes < 0 ? "-" : "";
    const uint64_t magnitude = bytes < 0 ? uint64_t(0) - uint64_t(bytes) : uint64_t(bytes);
    if (magnitude == 1) return sign + "1 byte";
    size_t unit = 0;
    while (unit + 1 < byteUnits.size() && magnitude >= uint64_t(power(1000, int(unit) + 1))) ++unit;
    // 999,999 bytes round to 1000 KB, which reads better as 1 MB.
    if (unit > 0 && unit + 1 < byteUnits.size() &&
        scaledInUnit(magnitude, unit) >= 1000 * power(10, byteUnits[unit].decimals))
        ++unit;
    return sign + formatInUnit(magnitude, unit);
}

bool isUtf8(const std::string& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder(QByteArray::fromStdString(bytes));
    return !decoder.hasError();
}

} // namespace Platform
