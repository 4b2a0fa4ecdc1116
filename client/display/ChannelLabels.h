#pragma once

#include <QString>
#include <array>
#include <mutex>

class SharedState;

// The texts drawn over each channel's picture: the label "Server:<recorder name>" and the camera
// title, per live channel slot (256) and per search channel (16, the cameras of the active
// recorder). The texts keep the widths of their records: a label of at most 37 characters, a title
// of at most 13.
//
// Writer: the user-interface thread (UpdateCameraTitles). Readers: the display threads for every
// frame, the search backup for its stamps. Guarded by its own lock.
class ChannelLabels {
public:
    static constexpr int kLabelChars = 37;
    static constexpr int kTitleChars = 13;

    struct Texts {
        QString label;
        QString title;
    };

    void SetLive(int slot, const QString& label, const QString& title);
    void SetSearch(int camera, const QString& label, const QString& title);
    Texts Live(int slot) const;
    Texts Search(int camera) const;

private:
    mutable std::mutex m_lock;
    std::array<Texts, 256> m_live;
    std::array<Texts, 16> m_search;
};

// Writes the titles and the server label of every camera of the recorder in `recorderSlot` into
// the live channel records (Live, FullScreen and RemoteSetup views) or into the search channel
// records (Search view); other views write nothing.
void UpdateCameraTitles(SharedState& state, int recorderSlot);
