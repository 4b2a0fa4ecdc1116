#pragma once

#include <QWidget>
#include <array>

class QLabel;

// The three-pane status bar of the main window: connection state, hints, and the clock. Screen
// readers see a status bar whose panes read their texts ("Connection", "Hint" or "Clock" while
// empty).
class CMainStatusBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPaneCount = 3;
    static constexpr int kHeight = 20;

    explicit CMainStatusBar(int clientWidth, QWidget* parent = nullptr);

    void SetPaneText(int pane, const QString& text);
    QString PaneText(int pane) const;

private:
    std::array<QLabel*, kPaneCount> m_panes{};
};

// The clock pane's text: day first, two spaces before the time.
QString FormatStatusClock(const class QDateTime& when);
