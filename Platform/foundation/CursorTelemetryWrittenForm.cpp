#include "Platform/foundation/CursorTelemetryWrittenForm.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace Platform {
namespace {

// A cursor over the text that answers false, and stops, at the first byte outside the writer's form.
class WrittenForm {
public:
    explicit WrittenForm(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

    bool token(char c) {
        skipSpace();
        if (at_ == end_ || *at_ != c) return false;
        ++at_;
        return true;
    }

    // `"name":`
    bool key(std::string_view name) {
        skipSpace();
        if (std::size_t(end_ - at_) < name.size() + 2 || at_[0] != '"' ||
            std::memcmp(at_ + 1, name.data(), name.size()) != 0 || at_[name.size() + 1] != '"')
            return false;
        at_ += name.size() + 2;
        return token(':');
    }

    // At most 18 digits, so that no value can overflow; a longer one, a fraction or an exponent is declined, as is a
    // leading zero before another digit (not JSON at all).
    bool integer(int64_t& value) {
        skipSpace();
        const bool negative = at_ != end_ && *at_ == '-';
        if (negative) ++at_;
        const char* first = at_;
        int64_t magnitude = 0;
        while (at_ != end_ && isDigit(*at_) && at_ - first < 18) magnitude = magnitude * 10 + (*at_++ - '0');
        const std::ptrdiff_t digits = at_ - first;
        if (digits == 0 || (digits > 1 && *first == '0')) return false;
        if (at_ != end_ && (isDigit(*at_) || *at_ == '.' || *at_ == 'e' || *at_ == 'E')) return false;
        value = negative ? -magnitude : magnitude;
        return true;
    }

    // Printable ASCII without a quote or backslash: the text is the name itself.
    bool name(std::string& value) {
        if (!token('"')) return false;
        const char* first = at_;
        while (at_ != end_ && *at_ != '"') {
            if (*at_ < 0x20 || *at_ > 0x7e || *at_ == '\\') return false;
            ++at_;
        }
        if (at_ == end_) return false;
        value.assign(first, std::size_t(at_ - first));
        ++at_;
        return true;
    }

    bool atEnd() {
        skipSpace();
        return at_ == end_;
    }

private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    void skipSpace() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
    }

    const char* at_;
    const char* end_;
};

bool readSample(WrittenForm& form, CursorTelemetrySample& sample) {
    return form.token('{') && form.key("x") && form.integer(sample.x) && form.token(',') && form.key("y") &&
           form.integer(sample.y) && form.token(',') && form.key("timestamp") && form.integer(sample.timestamp) &&
           form.token(',') && form.key("cursorType") && form.name(sample.cursorType) && form.token('}');
}

bool readClick(WrittenForm& form, CursorTelemetryClick& click) {
    return form.token('{') && form.key("x") && form.integer(click.x) && form.token(',') && form.key("y") &&
           form.integer(click.y) && form.token(',') && form.key("timestamp") && form.integer(click.timestamp) &&
           form.token(',') && form.key("button") && form.name(click.button) && form.token(',') &&
           form.key("clickCount") && form.integer(click.clickCount) && form.token('}');
}

// `[record, …]`, each record read by `read` into the list's next element.
template <typename Record, typename Read>
bool readList(WrittenForm& form, std::vector<Record>& records, Read read) {
    if (!form.token('[')) return false;
    if (form.token(']')) return true;
    do {
        Record record;
        if (!read(form, record)) return false;
        records.push_back(std::move(record));
    } while (form.token(','));
    return form.token(']');
}

} // namespace

std::optional<CursorTelemetryPayload> readWrittenCursorTelemetry(std::string_view text) {
    WrittenForm form(text);
    CursorTelemetryPayload payload;
    // Room for as many samples as the text could hold at the fewest bytes a sample takes: reserved, not touched, so
    // it costs address space only, and no copy as the list grows.
    payload.samples.reserve(text.size() / sizeof(R"({"x":0,"y":0,"timestamp":0,"cursorType":""},)"));
    const bool written = form.token('{') && form.key("width") && form.integer(payload.width) && form.token(',') &&
                         form.key("height") && form.integer(payload.height) && form.token(',') && form.key("samples") &&
                         readList(form, payload.samples, readSample) && form.token(',') && form.key("clicks") &&
                         readList(form, payload.clicks, readClick) && form.token('}') && form.atEnd();
    if (!written) return std::nullopt;
    return payload;
}

} // namespace Platform
