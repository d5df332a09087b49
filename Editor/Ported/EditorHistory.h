#pragma once

// The undo and redo stacks of an editor, over whole states.
//
// Each step keeps a complete state, not a diff: undo is then a plain swap and cannot drift from what the user saw.
// That is affordable only because the states' lists share their storage between copies (SharedList), so a step
// costs what the edit changed. Nothing bounds the stacks.
//
// A transaction start, while held, stops recording, so that a drag could become one step; nothing opens one yet,
// and undo, redo and `reset` close it.

#include <functional>
#include <optional>
#include <vector>

namespace Editor {

template <typename State>
class EditorHistory {
public:
    // Pushes `from` onto the undo stack and empties the redo stack, unless a transaction is open or `shouldRecord`
    // says the change does not count.
    void recordChange(const State& from, const State& to,
                      const std::function<bool(const State&, const State&)>& shouldRecord) {
        if (transactionStart_) return;
        if (!shouldRecord(from, to)) return;
        undoStack_.push_back(from);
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
    const std::vector<State>& undoStack() const { return undoStack_; }
    const std::vector<State>& redoStack() const { return redoStack_; }

private:
    std::optional<State> step(std::vector<State>& from, std::vector<State>& to, const State& current) {
        if (from.empty()) return std::nullopt;
        State target = std::move(from.back());
        from.pop_back();
        transactionStart_.reset();
        to.push_back(current);
        return target;
    }

    std::vector<State> undoStack_; // oldest first; undo takes the last
    std::vector<State> redoStack_; // the most recently undone last
    std::optional<State> transactionStart_;
};

} // namespace Editor
