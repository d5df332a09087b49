#include "Platform/foundation/CursorTelemetryWrittenForm.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace Platform {
namespace {

// A cursor over some text that answers false, and stops, at the first byte outside the writer's form; `starved`
// tells a text that ended too soon from one that departs from the form.
class WrittenForm {
public:
    explicit WrittenForm(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

    const char* at() const { return at_; }
    bool starved() const { return starved_; }

    bool token(char c) {
        skipSpace();
        if (!have(1) || *at_ != c) return false;
        ++at_;
        return true;
    }

    // `"name":`
    bool key(std::string_view name) {
        skipSpace();
        if (!have(name.size() + 2) || at_[0] != '"' || std::memcmp(at_ + 1, name.data(), name.size()) != 0 ||
            at_[name.size() + 1] != '"')
            return false;
        at_ += name.size() + 2;
        return token(':');
    }

    // At most 18 digits, so that no value can overflow; a longer one, a fraction or an exponent is declined, as is a
    // leading zero before another digit (not JSON at all).
    bool integer(int64_t& value) {
        skipSpace();
        const bool negative = have(1) && *at_ == '-';
        if (negative) ++at_;
        const char* first = at_;
        int64_t magnitude = 0;
        while (at_ != end_ && isDigit(*at_) && at_ - first < 18) magnitude = magnitude * 10 + (*at_++ - '0');
        const std::ptrdiff_t digits = at_ - first;
        // What follows the digits tells whether the number ended.
        if (!have(1) || digits == 0 || (digits > 1 && *first == '0')) return false;
        if (isDigit(*at_) || *at_ == '.' || *at_ == 'e' || *at_ == 'E') return false;
        value = negative ? -magnitude : magnitude;
        return true;
    }

    // Printable ASCII without a quote or backslash: the text is the name itself.
    bool name(std::string& value) {
        if (!token('"')) return false;
        const char* first = at_;
        while (have(1) && *at_ != '"') {
            if (*at_ < 0x20 || *at_ > 0x7e || *at_ == '\\') return false;
            ++at_;
        }
        if (!have(1)) return false;
        value.assign(first, std::size_t(at_ - first));
        ++at_;
        return true;
    }

    // Skips white space; starved when nothing else follows.
    void rest() {
        skipSpace();
        if (at_ == end_) starved_ = true;
    }

private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    bool have(std::size_t bytes) {
        if (std::size_t(end_ - at_) >= bytes) return true;
        starved_ = true;
        return false;
    }
    void skipSpace() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
    }

    const char* at_;
    const char* end_;
    bool starved_ = false;
};

bool writtenSample(WrittenForm& form, CursorTelemetrySample& sample) {
    return form.token('{') && form.key("x") && form.integer(sample.x) && form.token(',') && form.key("y") &&
           form.integer(sample.y) && form.token(',') && form.key("timestamp") && form.integer(sample.timestamp) &&
           form.token(',') && form.key("cursorType") && form.name(sample.cursorType) && form.token('}');
}

bool writtenClick(WrittenForm& form, CursorTelemetryClick& click) {
    return form.token('{') && form.key("x") && form.integer(click.x) && form.token(',') && form.key("y") &&
           form.integer(click.y) && form.token(',') && form.key("timestamp") && form.integer(click.timestamp) &&
           form.token(',') && form.key("button") && form.name(click.button) && form.token(',') &&
           form.key("clickCount") && form.integer(click.clickCount) && form.token('}');
}

// The text read one step at a time (the head, a record and what follows it, the tail), each step taken whole: one
// that runs into the end of the pieces read so far is taken again over more of the text.
class WrittenReader {
public:
    WrittenReader(std::string_view text, const std::function<bool(std::string&, std::size_t)>* more)
        : text_(text), more_(more), ended_(more == nullptr) {}

    std::optional<CursorTelemetryPayload> read(std::size_t sizeHint) {
        CursorTelemetryPayload payload;
        // Room for as many samples as the text could hold at the fewest bytes a sample takes: reserved, not touched,
        // so it costs address space only, and no copy as the list grows.
        payload.samples.reserve(sizeHint / sizeof(R"({"x":0,"y":0,"timestamp":0,"cursorType":""},)"));
        const bool written = step([&](WrittenForm& form) {
                                 return form.token('{') && form.key("width") && form.integer(payload.width) &&
                                        form.token(',') && form.key("height") && form.integer(payload.height) &&
                                        form.token(',') && form.key("samples");
                             }) &&
                             list(payload.samples, writtenSample) &&
                             step([](WrittenForm& form) { return form.token(',') && form.key("clicks"); }) &&
                             list(payload.clicks, writtenClick) && tail();
        if (!written) return std::nullopt;
        return payload;
    }

private:
    // The step's verdict; true once it is taken whole.
    template <typename Step>
    bool step(Step take) {
        while (true) {
            WrittenForm form(text_.substr(taken_));
            if (take(form)) {
                taken_ = std::size_t(form.at() - text_.data());
                return true;
            }
            if (!form.starved() || ended_) return false;
            readMore();
        }
    }

    // The object's close and nothing but white space after it.
    bool tail() {
        while (true) {
            WrittenForm form(text_.substr(taken_));
            const bool closed = form.token('}');
            if (closed) form.rest();
            if (!form.starved()) return false;
            if (ended_) return closed;
            readMore();
        }
    }

    // `[record, …]`, each record read by `read` into the list's next element.
    template <typename Record, typename Read>
    bool list(std::vector<Record>& records, Read read) {
        if (!step([](WrittenForm& form) { return form.token('['); })) return false;
        if (step([](WrittenForm& form) { return form.token(']'); })) return true;
        for (bool more = true; more;) {
            Record record;
            const bool taken = step([&](WrittenForm& form) {
                if (!read(form, record)) return false;
                more = form.token(',');
                return more || form.token(']');
            });
            if (!taken) return false;
            records.push_back(std::move(record));
        }
        return true;
    }

    // What is taken is let go, and a piece at least as long as what is left is added, so that a step over a long
    // stretch of text is taken again a few times, not once per piece.
    void readMore() {
        own_.erase(0, taken_);
        taken_ = 0;
        ended_ = !(*more_)(own_, std::max(pieceBytes, own_.size()));
        text_ = own_;
    }

    static constexpr std::size_t pieceBytes = std::size_t(1) << 20;

    std::string_view text_;
    std::string own_; // the pieces read and not yet taken, when the text comes in pieces
    std::size_t taken_ = 0;
    const std::function<bool(std::string&, std::size_t)>* more_;
    bool ended_;
};

} // namespace

std::optional<CursorTelemetryPayload> readWrittenCursorTelemetry(std::string_view text) {
    return WrittenReader(text, nullptr).read(text.size());
}

std::optional<CursorTelemetryPayload>
readWrittenCursorTelemetry(const std::function<bool(std::string&, std::size_t)>& more, std::size_t sizeHint) {
    return WrittenReader({}, &more).read(sizeHint);
}

} // namespace Platform
