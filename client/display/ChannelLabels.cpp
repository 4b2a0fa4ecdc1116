/*
 * Stores the cut texts per channel behind one lock and refills them for a whole recorder.
 * UpdateCameraTitles picks the live or the search table from the view, then writes each camera
 * through SetLive or SetSearch; these lock per camera, so a reader may meet some cameras updated
 * and others not yet.
 */
#include "display/ChannelLabels.h"

#include "app/FixedText.h"
#include "app/SharedState.h"

#include <algorithm>

namespace {
ChannelLabels::Texts Cut(const QString& label, const QString& title) {
    // The cut covers the whole label: "Server:" takes 7 of the 37 characters, which leaves 30 for
    // the recorder's name.
    return {label.left(ChannelLabels::kLabelChars), title.left(ChannelLabels::kTitleChars)};
}
} // namespace

void ChannelLabels::SetLive(int slot, const QString& label, const QString& title) {
    if (slot < 0 || slot >= static_cast<int>(m_live.size()))
        return;
    std::lock_guard lock(m_lock);
    m_live[slot] = Cut(label, title);
}

void ChannelLabels::SetSearch(int camera, const QString& label, const QString& title) {
    if (camera < 0 || camera >= static_cast<int>(m_search.size()))
        return;
    std::lock_guard lock(m_lock);
    m_search[camera] = Cut(label, title);
}

ChannelLabels::Texts ChannelLabels::Live(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(m_live.size()))
        return {};
    std::lock_guard lock(m_lock);
    // The copy is made under the lock, so a label is never paired with the title of another write.
    return m_live[slot];
}

ChannelLabels::Texts ChannelLabels::Search(int camera) const {
    if (camera < 0 || camera >= static_cast<int>(m_search.size()))
        return {};
    std::lock_guard lock(m_lock);
    return m_search[camera];
}

void UpdateCameraTitles(SharedState& state, int recorderSlot) {
    if (recorderSlot < 0 || recorderSlot >= kMaxRecorders)
        return;
    const RecorderEntry* entry = state.recorders[recorderSlot].load();
    if (!entry)
        return;
    const ViewMode mode = state.Mode();
    const bool live = mode == ViewMode::Live || mode == ViewMode::FullScreen || mode == ViewMode::RemoteSetup;
    if (!live && mode != ViewMode::Search)
        return;
    const QString label = QStringLiteral("Server:") + Field(entry->name);
    // At most 16 cameras, so recorderSlot * 16 + c stays in the recorder's own block of live
    // slots: recorder 2 has 32 to 47.
    const int cameras = std::clamp(entry->cameraCount, 0, 16);
    for (int c = 0; c < cameras; ++c) {
        const QString title = state.cameraInfo.Title(recorderSlot, c);
        if (live)
            state.channelLabels.SetLive(recorderSlot * 16 + c, label, title);
        else
            state.channelLabels.SetSearch(c, label, title);
    }
}
