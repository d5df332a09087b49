// What the autosave pays after every edit of a long recording cut into many pieces of the recording alone: writing a
// snapshot whose clip list has a legacy form (split times, trims, per-piece speeds), and storing a clip list back,
// which compares it with the clips the legacy fields give. Both must grow in step with the number of clips; the
// complexity fit reports it (a search of every clip for every piece once made 100,000 clips take 24 s per save).

#include "Editor/Ported/TimelineEditing/TimelineClipList.h"
#include "Editor/Ported/TimelineEditing/TimelineEditSnapshot.h"
#include "Platform/Json.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Editor;

// Pieces of 1.5 s every 2 s of the recording, every third one sped up: a cut the legacy fields can say.
std::vector<TimelineClip> cutInto(int64_t count) {
    std::vector<TimelineClip> clips;
    for (int64_t i = 0; i < count; ++i) {
        TimelineClip clip;
        clip.id = QUuid::createUuid();
        clip.start = 2.0 * double(i);
        clip.end = clip.start + 1.5;
        clip.speed = i % 3 ? 1.0 : 1.5;
        clips.push_back(clip);
    }
    return clips;
}

void BM_WriteLegacyClipList(benchmark::State& state) {
    const int64_t count = state.range(0);
    TimelineEditSnapshot snapshot;
    snapshot.clipList = SharedList<TimelineClip>(cutInto(count));
    snapshot.clipListDuration = 2.0 * double(count);
    for (auto _ : state) benchmark::DoNotOptimize(Platform::dumpDocument(snapshot.toJson()));
    state.SetComplexityN(count);
}
BENCHMARK(BM_WriteLegacyClipList)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_StoreClipsOverLegacyFields(benchmark::State& state) {
    const int64_t count = state.range(0);
    const double duration = 2.0 * double(count);
    auto clips = cutInto(count);
    auto cut = TimelineClipList::legacy(clips, duration);
    TimelineEditSnapshot snapshot;
    snapshot.trimRegions = cut->trimRegions;
    snapshot.clipSplitTimes = cut->splitTimes;
    snapshot.clipSpeeds = cut->clipSpeeds;
    for (auto _ : state) {
        TimelineEditSnapshot copy = snapshot;
        copy.setClips(clips, duration);
        benchmark::DoNotOptimize(copy);
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_StoreClipsOverLegacyFields)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace

BENCHMARK_MAIN();
