// Reading JSON through the project's own reader, `Platform::JsonReader::parse`, which every document and answer from
// outside goes through: arrays of 40,000, 80,000 and 160,000 small objects (a pointer track holds one such
// object per sample, 60 a second), and an array of 20 MB of numbers, parsed and then read element by element deep in
// a document, as a caption word's reader reads them (`Editor::boundedElements`, as many as a transcript keeps, each
// through `Platform::JsonReader`). Each case reports the time of one parse (the cost should grow with the text, not
// faster) and the memory it took at its peak (the document it builds included, the text not). The reference is
// nlohmann's own parse of the same text into its tree of values, with nothing checked on the way.
//
//   build/bench/JsonParseBench

#include "Editor/Foundation/BoundedElements.h"
#include "Editor/Project/ProjectEditorState.h"
#include "Editor/Project/ProjectSummary.h"
#include "Editor/Timeline/TimelineBounds.h"
#include "Platform/foundation/Json.h"

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace {

std::string objectArray(int64_t count) {
    std::string text = "[";
    for (int64_t i = 0; i < count; ++i) {
        if (i) text += ',';
        text += R"({"x":)" + std::to_string(i % 1920) + R"(,"y":)" + std::to_string(i % 1080) + R"(,"timestamp":)" +
                std::to_string(i * 17) + R"(,"cursorType":"arrow"})";
    }
    return text + "]";
}

std::string numberArray(std::size_t bytes) {
    std::string text = "[";
    for (int64_t i = 0; text.size() < bytes; ++i) {
        if (i) text += ',';
        text += std::to_string(i % 10);
    }
    return text + "]";
}

long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    return 0;
}

// Hands the memory freed before back to the system, then resets the resident-set high-water mark to the current
// size (writing "5" to clear_refs), so that the next peak counts only what is touched from here on.
void resetPeak() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

template <typename Parse>
void measure(benchmark::State& state, const std::string& text, Parse parse) {
    long peakKb = 0;
    std::size_t elements = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeak();
        long before = statusKb("VmRSS:");
        state.ResumeTiming();
        elements = parse(text);
        state.PauseTiming();
        peakKb = std::max(peakKb, statusKb("VmHWM:") - before);
        state.ResumeTiming();
    }
    state.counters["elements"] = double(elements);
    state.counters["textMB"] = double(text.size()) / 1e6;
    state.counters["peakMB"] = double(peakKb) / 1e3;
}

std::size_t plainParse(const std::string& text) { return nlohmann::json::parse(text).size(); }

std::size_t ownParse(const std::string& text) { return Platform::JsonReader::parse(text).elements().size(); }

// The numbers as words of a transcript hold them, read one by one.
std::size_t readDeep(const std::string& numbers) {
    const Platform::JsonReader document =
        Platform::JsonReader::parse(R"({"timelineEdits":{"captions":{"transcripts":[{"words":[)" + numbers + "]}]}}}");
    const Platform::JsonReader words =
        document.at("timelineEdits").at("captions").at("transcripts").elements()[0].at("words");
    double sum = 0;
    std::size_t count = 0;
    for (const auto& word : Editor::boundedElements(words.elements()[0], Editor::TimelineBounds::transcriptWords)) {
        sum += word.number();
        ++count;
    }
    benchmark::DoNotOptimize(sum);
    return count;
}

void BM_ParseObjects(benchmark::State& state) { measure(state, objectArray(state.range(0)), ownParse); }
BENCHMARK(BM_ParseObjects)->Arg(40'000)->Arg(80'000)->Arg(160'000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReferenceParseObjects(benchmark::State& state) { measure(state, objectArray(state.range(0)), plainParse); }
BENCHMARK(BM_ReferenceParseObjects)
    ->Arg(40'000)
    ->Arg(80'000)
    ->Arg(160'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_ParseNumbers20MB(benchmark::State& state) { measure(state, numberArray(20'000'000), ownParse); }
BENCHMARK(BM_ParseNumbers20MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadNumbers20MBDeep(benchmark::State& state) { measure(state, numberArray(20'000'000), readDeep); }
BENCHMARK(BM_ReadNumbers20MBDeep)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReferenceParseNumbers20MB(benchmark::State& state) { measure(state, numberArray(20'000'000), plainParse); }
BENCHMARK(BM_ReferenceParseNumbers20MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// Documents as large as the readers take (`Platform::documentSizeLimit`), each read as the store reads it: an editor
// state whose transcripts hold their words, a project index of summaries, and an editor state whose one unknown
// member holds empty objects (the smallest values a document can hold, each a whole object in the parsed value).
std::string toLimit(const std::string& head, const std::string& element, const std::string& tail) {
    std::string text = head;
    const std::size_t room = (std::size_t(64) << 20) - head.size() - tail.size() - 1;
    for (std::size_t i = 0; text.size() + element.size() + 1 < room; ++i) {
        if (i) text += ',';
        text += element;
    }
    return text + tail;
}

std::size_t readEditorState(const std::string& text) {
    const auto state = Editor::ProjectEditorState::fromJson(Platform::JsonReader::parse(text));
    benchmark::DoNotOptimize(state);
    return 1;
}

std::size_t readIndex(const std::string& text) {
    std::size_t read = 0;
    for (const Platform::JsonReader& entry : Platform::JsonReader::parse(text).elements())
        read += Editor::ProjectSummary::fromJson(entry).id.size() > 0;
    return read;
}

void BM_ReadEditorStateOfWords64MB(benchmark::State& state) {
    const std::string transcript = R"({"source":"primary","track":"mic","language":"en-US","words":[)";
    measure(state,
            toLimit(R"({"timelineEdits":{"captions":{"on":true,"transcripts":[)" + transcript, R"([1.25,1.5,"word"])",
                    "]}]}}}"),
            readEditorState);
}
BENCHMARK(BM_ReadEditorStateOfWords64MB)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReadEditorStateOfEmptyObjects64MB(benchmark::State& state) {
    measure(state, toLimit(R"({"timelineEdits":{"unread":[)", "{}", "]}}"), readEditorState);
}
BENCHMARK(BM_ReadEditorStateOfEmptyObjects64MB)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReadIndex64MB(benchmark::State& state) {
    measure(state,
            toLimit("[",
                    R"({"id":"00000000-0000-4000-8000-000000000001","title":"Take","path":"/p/a.json",)"
                    R"("createdAt":"2026-01-01T09:00:00Z","updatedAt":"2026-01-01T09:00:00Z",)"
                    R"("lastOpenedAt":"2026-01-01T09:00:00Z","missing":false})",
                    "]"),
            readIndex);
}
BENCHMARK(BM_ReadIndex64MB)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
