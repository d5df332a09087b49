#pragma once

// The part of the editor's coordinator that the project store needs: the editor state to save and the place a
// loaded one goes. The coordinator implements it; the store only calls it.

#include "Editor/Project/ProjectEditorState.h"

namespace Editor {

class EditorStateCoordinating {
public:
    virtual ~EditorStateCoordinating() = default;

    // The state the editor saves now: its timeline snapshot and its video look. Main thread; cannot fail.
    virtual ProjectEditorState exportEditorState() const = 0;
    // Makes a loaded state the editor's own. Main thread; cannot fail.
    virtual void apply(const ProjectEditorState& editorState) = 0;

protected:
    EditorStateCoordinating() = default;
    EditorStateCoordinating(const EditorStateCoordinating&) = default;
    EditorStateCoordinating& operator=(const EditorStateCoordinating&) = default;
};

} // namespace Editor
