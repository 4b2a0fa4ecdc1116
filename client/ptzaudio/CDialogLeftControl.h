#pragma once

#include "controls/CSkinDialog.h"
#include "ptzaudio/PtzControl.h"

#include <functional>

class CPTZButton;
class QSlider;

// What the left panel needs of the main window.
struct LeftControlHooks {
    // Hands a PTZ command to its recorder's connection thread.
    PtzControl::Sender send;
    // Gives the focus to the main window's "Livemode" button.
    std::function<void()> focusLiveButton;
};

// The left panel (dialog 133) over the main window's left panel area: the tab control with the
// connection panel and the audio page, and under it the PTZ group with its two "Advanced Tools"
// buttons. The tab control stays the main window's child; the panel lies beneath it and moves it
// between its two layouts: compact while the PTZ group shows, expanded while it is hidden. The
// panel shows and hides with the tab control.
class CDialogLeftControl : public CSkinDialog {
    Q_OBJECT
public:
    CDialogLeftControl(SharedState& state, QWidget* tabs, LeftControlHooks hooks, QWidget* parent);

    // Builds the controls and places the panel over `area` (its parent's coordinates).
    void Place(const QRect& area);

    // Shows the PTZ group, only while one live division fills the area in Live.
    void ShowPtzControls();
    void HidePtzControls();
    // A mode change hides the group but remembers whether it was shown; entering Live with one
    // division brings it back then.
    void HidePtzGroupForModeChange();
    void RestorePtzGroupInLive();
    bool PtzControlsShown() const { return m_ptzControlsShown != 0; }

    // The tab control's rectangle in the expanded layout, in the parent's coordinates.
    QRect ExpandedTabs() const { return m_expandedTabs; }
    QRect CompactTabs() const { return m_compactTabs; }

    // A hold-to-move button's press (speed and camera of what was sent; false when nothing was)
    // and the end of that press.
    bool BeginMove(int command, int& speed, int& camera);
    void EndMove();

    CPTZButton* PtzButton(int id) const;
    PtzControl& Ptz() { return m_ptz; }

protected:
    bool OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void SetLayout(bool compact);
    int SliderPosition() const;
    QWidget* CreateControl(const ControlTemplate& control, QWidget* parent) override;

    SharedState& m_state;
    QWidget* m_tabs;
    LeftControlHooks m_hooks;
    PtzControl m_ptz;
    QRect m_compactTabs;
    QRect m_expandedTabs;
    std::uint8_t m_ptzControlsShown = 0;
};
