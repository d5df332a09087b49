#pragma once

// The undo and redo stacks of an editor, over whole states.
//
// Each step keeps a complete state, not a diff: undo is then a plain swap and cannot drift from what the user saw.
// How a state is kept on the stacks is the `Storage`'s choice: by default the state itself, whose lists share
// their storage between copies until one changes; a storage that keeps long lists in shared chunks
// (TimelineHistoryStorage) makes a step cost what the edit changed rather than the lists it touched. Nothing
// bounds the stacks.
//
// A transaction start, while held, stops recording, so that a drag could become one step; nothing opens one yet,
// and undo, redo and `reset` close it.

#include <functional>
#include <optional>
#include <vector>

namespace Editor {

// Keeps states as they are.
template <typename State>
struct EditorHistoryPlainStorage {
    using Entry = State;
    // `neighbour` is the entry of the state next to this one in the history, when there is one.
    static Entry store(const State& state, const Entry* /*neighbour*/) { return state; }
    static State restore(const Entry& entry) { return entry; }
};

template <typename State, typename Storage = EditorHistoryPlainStorage<State>>
class EditorHistory {
public:
    using Entry = typename Storage::Entry;

    // Pushes `from` onto the undo stack and empties the redo stack, unless a transaction is open or `shouldRecord`
    // says the change does not count.
    void recordChange(const State& from, const State& to,
                      const std::function<bool(const State&, const State&)>& shouldRecord) {
        if (transactionStart_) return;
        if (!shouldRecord(from, to)) return;
        undoStack_.push_back(Storage::store(from, undoStack_.empty() ? nullptr : &undoStack_.back()));
        redoStack_.clear();
    }

    // The state to return to, with `current` kept for redo; nothing (and no change) when there is none.
    std::optional<State> undo(const State& current) { return step(undoStack_, redoStack_, current); }
    std::optional<State> redo(const State& current) { return step(redoStack_, undoStack_, current); }

    void reset() {
        undoStack_.clear();
        redoStack_.clear();
        transactionStart_.reset();
    }

    bool canUndo() const { return !undoStack_.empty(); }
    bool canRedo() const { return !redoStack_.empty(); }
    const std::vector<Entry>& undoStack() const { return undoStack_; }
    const std::vector<Entry>& redoStack() const { return redoStack_; }

private:
    std::optional<State> step(std::vector<Entry>& from, std::vector<Entry>& to, const State& current) {
        if (from.empty()) return std::nullopt;
        Entry target = std::move(from.back());
        from.pop_back();
        transactionStart_.reset();
        // `current` and the state returned to were neighbours in the history: they share most of their storage.
        to.push_back(Storage::store(current, &target));
        return Storage::restore(target);
    }

    std::vector<Entry> undoStack_; // oldest first; undo takes the last
    std::vector<Entry> redoStack_; // the most recently undone last
    std::optional<State> transactionStart_;
};

} // namespace Editor
