#include "ptzaudio/CDialogLeftControl.h"

#include "ClientStrings.h"
#include "LeftControlTemplate.h"
#include "controls/CGroupFrame.h"
#include "controls/CSliderCtrlEx.h"
#include "ptzaudio/CPTZButton.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>

namespace {
struct PtzButtonEntry {
    int id;
    int command;
    int toolTip;
};
constexpr PtzButtonEntry kPtzButtons[] = {
    {IDC_PTZ_UP, 3, IDS_TIP_TILT_UP},        {IDC_PTZ_DOWN, 4, IDS_TIP_TILT_DOWN},
    {IDC_PTZ_LEFT, 1, IDS_TIP_PAN_LEFT},     {IDC_PTZ_RIGHT, 2, IDS_TIP_PAN_RIGHT},
    {IDC_PTZ_STOP, 0, IDS_TIP_PTZ_STOP},     {IDC_PTZ_ZOOM_OUT, 5, IDS_TIP_ZOOM_OUT},
    {IDC_PTZ_ZOOM_IN, 6, IDS_TIP_ZOOM_IN},   {IDC_PTZ_FOCUS_OUT, 7, IDS_TIP_FOCUS_OUT},
    {IDC_PTZ_FOCUS_IN, 8, IDS_TIP_FOCUS_IN},
};
constexpr int kStartSpeed = 5;
constexpr int kLayoutGap = 7; // pixels between the tab control and the PTZ group's place
} // namespace

CDialogLeftControl::CDialogLeftControl(SharedState& state, QWidget* tabs, LeftControlHooks hooks,
                                       QWidget* parent)
    : CSkinDialog(kLeftControlTemplate, parent), m_state(state), m_tabs(tabs), m_hooks(std::move(hooks)),
      m_ptz(state, [this](const PtzCommand& c) {
          if (m_hooks.send)
              m_hooks.send(c);
      }) {
    setWindowFlags(Qt::Widget);
    setObjectName(QStringLiteral("leftControl"));
    setAccessibleName(QStringLiteral("Left panel"));
}

QWidget* CDialogLeftControl::CreateControl(const ControlTemplate& control, QWidget* parent) {
    if (control.kind == ControlKind::OwnerDrawButton) {
        auto* button = new CPTZButton(this, parent);
        if (control.resource)
            button->LoadStripBitmap(control.resource);
        return button;
    }
    return CSkinDialog::CreateControl(control, parent);
}

void CDialogLeftControl::Place(const QRect& area) {
    Create();
    setGeometry(area);
    if (m_tabs) {
        stackUnder(m_tabs);
        m_tabs->installEventFilter(this);
        setVisible(m_tabs->isVisibleTo(parentWidget()));
    }
    const QRect tabsArea = Control(IDC_LEFT_TABS_AREA)->geometry().translated(area.topLeft());
    const int groupHeight = Control(IDC_PTZ_GROUP)->height();
    m_compactTabs = tabsArea;
    m_expandedTabs = tabsArea.adjusted(0, 0, 0, groupHeight + kLayoutGap);
    HidePtzControls();
}

bool CDialogLeftControl::OnInitDialog() {
    for (const PtzButtonEntry& entry : kPtzButtons) {
        CPTZButton* button = PtzButton(entry.id);
        if (!button)
            continue;
        button->SetCommand(entry.command);
        button->SetToolTipText(ClientStrings::Load(entry.toolTip), true);
    }
    if (auto* speed = Get<QSlider>(IDC_PTZ_SPEED)) {
        speed->setRange(PtzControl::kSliderMin, PtzControl::kSliderMax);
        speed->setPageStep(1);
        const auto showSpeed = [speed](int position) {
            speed->setToolTip(QStringLiteral("Speed: %1").arg(position));
        };
        connect(speed, &QSlider::valueChanged, this, showSpeed);
        speed->setValue(kStartSpeed);
        showSpeed(speed->value());
    }
    for (int id : {IDC_PTZ_PRESETS, IDC_PTZ_SWING_FROM, IDC_PTZ_SWING_TO}) {
        if (auto* list = Get<QComboBox>(id)) {
            for (int n = 0; n < PtzControl::kPresets; ++n)
                list->addItem(QString::number(n));
            list->setCurrentIndex(0);
            list->setMaxVisibleItems(16);
            // The drop-down's list is a window of its own to a screen reader: it says whose it is.
            list->view()->setAccessibleName(list->accessibleName());
        }
    }
    const auto onClick = [this](int id, auto action) {
        if (auto* button = Get<QAbstractButton>(id))
            connect(button, &QAbstractButton::clicked, this, action);
    };
    const auto selected = [this](int id) {
        const auto* list = Get<QComboBox>(id);
        return list ? std::max(0, list->currentIndex()) : 0;
    };
    onClick(IDC_PTZ_PRESET_SET, [this, selected] { m_ptz.SetPreset(selected(IDC_PTZ_PRESETS)); });
    onClick(IDC_PTZ_PRESET_RUN, [this, selected] { m_ptz.RunPreset(selected(IDC_PTZ_PRESETS)); });
    onClick(IDC_PTZ_SWING_RUN,
            [this, selected] { m_ptz.Swing(selected(IDC_PTZ_SWING_FROM), selected(IDC_PTZ_SWING_TO)); });
    onClick(IDC_ADVANCED_TOOLS_UPPER, [this] { HidePtzControls(); });
    onClick(IDC_ADVANCED_TOOLS_LOWER, [this] { ShowPtzControls(); });
    if (auto* group = Get<CGroupFrame>(IDC_PTZ_GROUP))
        group->ShowContents(false);
    return true;
}

CPTZButton* CDialogLeftControl::PtzButton(int id) const {
    return qobject_cast<CPTZButton*>(Control(id));
}

int CDialogLeftControl::SliderPosition() const {
    const auto* speed = Get<QSlider>(IDC_PTZ_SPEED);
    return speed ? speed->value() : kStartSpeed;
}

bool CDialogLeftControl::BeginMove(int command, int& speed, int& camera) {
    if (!m_ptz.Press(command, SliderPosition()))
        return false;
    speed = command == 0 ? 0 : SliderPosition() - 1;
    const CameraNode* node = m_state.ptzCamera.load();
    camera = node ? node->slot - node->recorderSlot * 16 : -1;
    return true;
}

void CDialogLeftControl::EndMove() {
    m_ptz.EndPress();
}

void CDialogLeftControl::SetLayout(bool compact) {
    if (m_tabs)
        m_tabs->setGeometry(compact ? m_compactTabs : m_expandedTabs);
}

void CDialogLeftControl::ShowPtzControls() {
    if (m_state.liveDivisionCount.load() != 1 || m_state.Mode() != ViewMode::Live)
        return;
    if (auto* group = Get<CGroupFrame>(IDC_PTZ_GROUP))
        group->show(); // with the controls inside
    if (m_hooks.focusLiveButton)
        m_hooks.focusLiveButton();
    Control(IDC_ADVANCED_TOOLS_UPPER)->show();
    Control(IDC_ADVANCED_TOOLS_LOWER)->hide();
    SetLayout(true);
    m_ptzControlsShown = 1;
    update();
}

void CDialogLeftControl::HidePtzGroupForModeChange() {
    // Hiding the group ends a move that its buttons held.
    if (auto* group = Get<CGroupFrame>(IDC_PTZ_GROUP))
        group->hide();
    Control(IDC_ADVANCED_TOOLS_UPPER)->hide();
    Control(IDC_ADVANCED_TOOLS_LOWER)->show();
    SetLayout(false);
    update();
}

void CDialogLeftControl::HidePtzControls() {
    HidePtzGroupForModeChange();
    m_ptzControlsShown = 0;
}

void CDialogLeftControl::RestorePtzGroupInLive() {
    if (m_ptzControlsShown)
        ShowPtzControls();
}

bool CDialogLeftControl::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_tabs && (e->type() == QEvent::Show || e->type() == QEvent::Hide))
        setVisible(e->type() == QEvent::Show);
    if (watched == m_tabs && e->type() == QEvent::EnabledChange)
        setEnabled(m_tabs->isEnabled());
    return CSkinDialog::eventFilter(watched, e);
}

void CDialogLeftControl::changeEvent(QEvent* e) {
    // The panel lies within the main window's hidden left panel frame, which takes the controls
    // inside it along when the window disables it; the panel is the connection panel's neighbour,
    // usable whenever the connection panel is, so it goes back to the connection panel's state.
    if (e->type() == QEvent::EnabledChange && m_tabs && isEnabled() != m_tabs->isEnabled())
        setEnabled(m_tabs->isEnabled());
    CSkinDialog::changeEvent(e);
}
