/*
 * Passes tree marks to the context's thread as queued calls and, on arrival, checks each against
 * the channel table before the target sees it.
 */
#include "display/QueuedTreeMarker.h"

#include <QMetaObject>
#include <QObject>

bool QueuedTreeMarker::StillHolds(const SharedState& state, TreeItemHandle item, bool shown) {
    for (int slot = 0; slot < kChannelSlots; ++slot) {
        const CameraNode* node = state.cameraNodes[slot].load();
        if (node && node->treeItem == item)
            return (state.channels[slot].division.load() >= 0) == shown;
    }
    return false;
}

void QueuedTreeMarker::MarkTreeItem(TreeItemHandle item, bool shown) {
    if (!m_context || !m_target || !item)
        return;
    // The queued call captures these pointers instead of `this`, so the marker itself may be gone
    // when it runs, but the state and the target must still exist.
    SharedState* state = &m_state;
    ITreeMarker* target = m_target;
    QMetaObject::invokeMethod(
        m_context,
        [state, target, item, shown] {
            if (StillHolds(*state, item, shown))
                target->MarkTreeItem(item, shown);
        },
        Qt::QueuedConnection);
}
