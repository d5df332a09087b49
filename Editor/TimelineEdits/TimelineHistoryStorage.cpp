#include "Editor/TimelineEdits/TimelineHistoryStorage.h"

namespace Editor {
namespace {

// Moves a list of the state into chunks, leaving the state's list empty.
template <typename T>
ChunkedList<T> take(SharedList<T>& list, const ChunkedList<T>* neighbour) {
    ChunkedList<T> chunks(list.get(), neighbour);
    list = SharedList<T>();
    return chunks;
}

template <typename T>
void put(SharedList<T>& list, const ChunkedList<T>& chunks) {
    list = SharedList<T>(chunks.items());
}

} // namespace

TimelineHistoryStorage::Entry TimelineHistoryStorage::store(const TimelineEditState& state, const Entry* neighbour) {
    Entry entry;
    entry.rest = state;
    auto& s = entry.rest.snapshot;
    auto near = [&](auto member) { return neighbour ? &(neighbour->*member) : nullptr; };
    entry.zoomRegions = take(s.zoomRegions, near(&Entry::zoomRegions));
    entry.hiddenAutoZooms = take(s.hiddenAutoZooms, near(&Entry::hiddenAutoZooms));
    entry.annotationRegions = take(s.annotationRegions, near(&Entry::annotationRegions));
    entry.cameraClips = take(s.cameraClips, near(&Entry::cameraClips));
    entry.trimRegions = take(s.trimRegions, near(&Entry::trimRegions));
    entry.clipSplitTimes = take(s.clipSplitTimes, near(&Entry::clipSplitTimes));
    entry.audioClips = take(s.audioClips, near(&Entry::audioClips));
    entry.musicClips = take(s.musicClips, near(&Entry::musicClips));
    if (s.clipList) {
        const ChunkedList<TimelineClip>* nearClips = neighbour && neighbour->clipList ? &*neighbour->clipList : nullptr;
        entry.clipList = take(*s.clipList, nearClips);
        s.clipList.reset();
    }
    return entry;
}

TimelineEditState TimelineHistoryStorage::restore(const Entry& entry) {
    TimelineEditState state = entry.rest;
    auto& s = state.snapshot;
    put(s.zoomRegions, entry.zoomRegions);
    put(s.hiddenAutoZooms, entry.hiddenAutoZooms);
    put(s.annotationRegions, entry.annotationRegions);
    put(s.cameraClips, entry.cameraClips);
    put(s.trimRegions, entry.trimRegions);
    put(s.clipSplitTimes, entry.clipSplitTimes);
    put(s.audioClips, entry.audioClips);
    put(s.musicClips, entry.musicClips);
    if (entry.clipList) {
        s.clipList.emplace();
        put(*s.clipList, *entry.clipList);
    }
    return state;
}

} // namespace Editor
