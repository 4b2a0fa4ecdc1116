// The main window's division commands: the count buttons and menu entries, the mouse in the video
// area, the division context menu.
#include "ClientTemplates.h"
#include "app/CMainDialog.h"
#include "app/CMainMenuBar.h"
#include "app/CVideoAreaWidget.h"
#include "app/MessagePosting.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>

namespace {
struct CountButton {
    int count;
    int controlId;
};
constexpr CountButton kCountButtons[] = {
    {1, IDC_DIVISION1}, {4, IDC_DIVISION4}, {9, IDC_DIVISION9}, {16, IDC_DIVISION16}};

// A click's screen point travels with its message, so the display thread never reads a point the
// next click is overwriting.
std::unique_ptr<MessagePayload> PointPayload(QPoint p, std::intptr_t& lParam) {
    auto payload = std::make_unique<PayloadOf<WinPoint>>(WinPoint{p.x(), p.y()});
    lParam = reinterpret_cast<std::intptr_t>(&payload->value);
    return payload;
}
} // namespace

void CMainDialog::LatchDivisionButton(int count) {
    for (const CountButton& b : kCountButtons)
        SetLatched(b.controlId, b.count == count);
}

void CMainDialog::OnDivisionCommand(int count) {
    if (!DivisionCommandActs(m_state, count)) {
        // The button's own click toggled it; put it back as the current count has it.
        LatchDivisionButton(m_state.Mode() == ViewMode::Search ? m_state.searchDivisionCount.load()
                                                               : m_state.liveDivisionCount.load());
        return;
    }
    LatchDivisionButton(count);
    if (count != 1) {
        for (const CountButton& b : kCountButtons)
            if (b.count == count)
                Control(b.controlId)->setFocus();
    }
    PostToDisplay(WM_SET_DIVISIONS, 0, count);
}

void CMainDialog::OnDivisionMouse(HitKind kind, QPoint globalPos) {
    if (kind == HitKind::DoubleClick) {
        if (!TakeDoubleClick(m_state))
            return;
        std::intptr_t point = 0;
        auto payload = PointPayload(globalPos, point);
        PostToDisplay(WM_DIVISION_DBLCLICK, 0, point, std::move(payload));
        return;
    }
    if (m_state.Mode() == ViewMode::Search)
        return;
    std::intptr_t point = 0;
    auto payload = PointPayload(globalPos, point);
    PostToDisplay(WM_DIVISION_CLICK, static_cast<std::uint32_t>(kind), point, std::move(payload));
}

void CMainDialog::OnDivisionContextMenu(int division, WinPoint point) {
    m_lastRightClickedDivision = division;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("ChannelMenu"));
    CMainMenuBar::Populate(&menu, ChannelMenuSpec());
    if (QAction* chosen = menu.exec(QPoint(point.x, point.y)))
        OnCommand(chosen->data().toInt());
}

void CMainDialog::OnDisableDivision() {
    if (m_state.Display() == DisplayMode::DirectDraw) {
        // The display thread empties the division; its camera's tree item, a widget, is unmarked
        // here.
        const int d = m_lastRightClickedDivision;
        if (d >= 0 && d < kDivisionCount && m_state.divisions[d].assigned.load()) {
            const int slot = m_state.divisions[d].slot.load();
            const CameraNode* node =
                slot >= 0 && slot < kChannelSlots ? m_state.cameraNodes[slot].load() : nullptr;
            if (node && node->treeItem)
                MarkTreeItem(node->treeItem, false);
        }
        PostToDisplay(WM_DIVISION_CLEAR, static_cast<std::uint32_t>(d), 0);
    } else {
        ClearDivision(m_state, m_lastRightClickedDivision, *this);
        PaintDivisionEmpty(m_lastRightClickedDivision);
    }
}
