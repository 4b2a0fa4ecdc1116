#pragma once

#include "app/SharedState.h"

class QObject;

// Lets the display thread run the division operations that mark the connection panel's tree: each
// mark is carried to the user-interface thread (queued on `context`, dropped if it is gone) and
// applied there only if it still holds then, so a camera dropped again meanwhile keeps its mark
// and a recorder closed meanwhile is not touched.
class QueuedTreeMarker final : public ITreeMarker {
public:
    QueuedTreeMarker(SharedState& state, QObject* context, ITreeMarker* target)
        : m_state(state), m_context(context), m_target(target) {}

    void MarkTreeItem(TreeItemHandle item, bool shown) override;

    // On the user-interface thread: whether a camera node still owns the item and is shown (or
    // not) as the mark says.
    static bool StillHolds(const SharedState& state, TreeItemHandle item, bool shown);

private:
    SharedState& m_state;
    QObject* m_context;
    ITreeMarker* m_target;
};
