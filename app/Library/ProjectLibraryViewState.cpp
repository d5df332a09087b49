#include "app/Library/ProjectLibraryViewState.h"

#include "app/Library/LibraryFormat.h"

#include <QString>

#include <algorithm>

namespace App {

namespace {

// Lower-cased by the Unicode default mapping (QString's is locale-independent) and composed, so that a
// decomposed accent matches a precomposed one.
QString folded(const QString& text) { return text.toLower().normalized(QString::NormalizationForm_C); }

QString haystack(const ProjectLibraryEntry& entry) {
    QString text = QString::fromStdString(entry.title);
    if (entry.sourceName) text += QLatin1Char(' ') + QString::fromStdString(*entry.sourceName);
    if (entry.interruptedCause) text += QLatin1Char(' ') + QString::fromStdString(*entry.interruptedCause);
    return folded(text);
}

LibraryBadge badgeFor(const ProjectLibraryEntry& entry) {
    if (entry.interruptedCause) return LibraryBadge::interrupted;
    return entry.hasLiveLink ? LibraryBadge::linkLive : LibraryBadge::none;
}

ProjectLibraryRow rowFor(const ProjectLibraryEntry& entry, LibraryDate now) {
    ProjectLibraryRow row;
    row.id = entry.id;
    row.title = entry.title;
    if (entry.durationSeconds) row.durationText = LibraryFormat::duration(*entry.durationSeconds);
    row.metaLine = LibraryFormat::metaLine(entry, now);
    row.badge = badgeFor(entry);
    row.hasLiveLink = entry.hasLiveLink;
    row.interruptedAccent = entry.interruptedCause.has_value();
    return row;
}

} // namespace

std::string librarySortLabel(LibrarySort sort) {
    return sort == LibrarySort::newestFirst ? "Newest first" : "Oldest first";
}

FormattedLibraryEntry FormattedLibraryEntry::make(const ProjectLibraryEntry& entry, LibraryDate now) {
    return {entry.recency(), rowFor(entry, now), haystack(entry)};
}

ProjectLibraryViewState ProjectLibraryViewState::make(const std::vector<ProjectLibraryEntry>& entries,
                                                      const std::string& searchText, LibraryDate now,
                                                      const std::optional<ProjectLibraryToast>& toast,
                                                      LibrarySort sort) {
    std::vector<FormattedLibraryEntry> formatted;
    formatted.reserve(entries.size());
    for (const auto& entry : entries) formatted.push_back(FormattedLibraryEntry::make(entry, now));
    return make(formatted, searchText, toast, sort);
}

ProjectLibraryViewState ProjectLibraryViewState::make(const std::vector<FormattedLibraryEntry>& entries,
                                                      const std::string& searchText,
                                                      const std::optional<ProjectLibraryToast>& toast,
                                                      LibrarySort sort) {
    std::vector<const FormattedLibraryEntry*> sorted;
    sorted.reserve(entries.size());
    for (const auto& entry : entries) sorted.push_back(&entry);
    std::stable_sort(sorted.begin(), sorted.end(), [sort](const auto* a, const auto* b) {
        return sort == LibrarySort::newestFirst ? a->recency > b->recency : a->recency < b->recency;
    });

    QString needle = folded(QString::fromStdString(searchText).trimmed());
    ProjectLibraryViewState state;
    for (const auto* entry : sorted) {
        if (!needle.isEmpty() && !entry->words.contains(needle)) continue;
        state.rows.push_back(entry->row);
    }
    state.totalCount = int(entries.size());
    state.sort = sort;
    state.sortLabel = librarySortLabel(sort);
    state.isEmpty = entries.empty();
    state.searchText = searchText;
    state.toast = toast;
    return state;
}

} // namespace App
