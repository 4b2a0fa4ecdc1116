#include "app/CMainStatusBar.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>

namespace {
const QColor kBackground(0x53, 0x58, 0x5e);
constexpr int kHintWidth = 300;
constexpr int kClockWidth = 150;
} // namespace

CMainStatusBar::CMainStatusBar(int clientWidth, QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBackground);
    pal.setColor(QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
    setPalette(pal);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(2);
    const int widths[kPaneCount] = {clientWidth - kHintWidth - kClockWidth, kHintWidth, kClockWidth};
    for (int i = 0; i < kPaneCount; ++i) {
        auto* pane = new QLabel(this);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        pane->setObjectName(QStringLiteral("pane%1").arg(i));
        pane->setMinimumWidth(widths[i] - 4);
        layout->addWidget(pane, i == 0 ? 0 : 1);
        m_panes[i] = pane;
    }
}

void CMainStatusBar::SetPaneText(int pane, const QString& text) {
    if (pane >= 0 && pane < kPaneCount)
        m_panes[pane]->setText(text);
}

QString CMainStatusBar::PaneText(int pane) const {
    return (pane >= 0 && pane < kPaneCount) ? m_panes[pane]->text() : QString();
}

QString FormatStatusClock(const QDateTime& when) {
    return when.toString(QStringLiteral("dd/MM/yyyy  HH:mm:ss"));
}
