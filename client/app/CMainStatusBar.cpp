#include "app/CMainStatusBar.h"

#include <QAccessibleWidget>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>

namespace {
const QColor kBackground(0x53, 0x58, 0x5e);
constexpr int kHintWidth = 300;
constexpr int kClockWidth = 150;
// What each pane is, for screen readers.
const char* const kPaneNames[CMainStatusBar::kPaneCount] = {"Connection", "Hint", "Clock"};

// A plain widget reads as a filler; as a status bar, screen readers find the panes with their
// "read the status bar" command.
QAccessibleInterface* StatusBarAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("CMainStatusBar") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::StatusBar);
    return nullptr;
}
} // namespace

CMainStatusBar::CMainStatusBar(int clientWidth, QWidget* parent) : QWidget(parent) {
    static const bool accessibleRole = (QAccessible::installFactory(&StatusBarAccessible), true);
    (void)accessibleRole;
    setAccessibleName(QStringLiteral("Status"));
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
        pane->setAccessibleName(QString::fromLatin1(kPaneNames[i]));
        pane->setAccessibleDescription(QString::fromLatin1(kPaneNames[i]));
        layout->addWidget(pane, i == 0 ? 0 : 1);
        m_panes[i] = pane;
    }
}

void CMainStatusBar::SetPaneText(int pane, const QString& text) {
    if (pane < 0 || pane >= kPaneCount)
        return;
    m_panes[pane]->setText(text);
    // A pane reads its text; an empty one, which would read as nothing, says which pane it is.
    // Left without a name the label follows its text, so the clock's ticks set nothing here.
    const QString name = text.isEmpty() ? QString::fromLatin1(kPaneNames[pane]) : QString();
    if (m_panes[pane]->accessibleName() != name)
        m_panes[pane]->setAccessibleName(name);
}

QString CMainStatusBar::PaneText(int pane) const {
    return (pane >= 0 && pane < kPaneCount) ? m_panes[pane]->text() : QString();
}

QString FormatStatusClock(const QDateTime& when) {
    return when.toString(QStringLiteral("dd/MM/yyyy  HH:mm:ss"));
}
