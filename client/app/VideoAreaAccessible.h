#pragma once

#include <QAccessibleWidget>
#include <vector>

class CVideoAreaWidget;
class SharedState;

// What screen readers and UI automation see of the video area: the widget, and as its children
// the divisions of the live layout, "Division 1" to "Division N" in reading order (as many as are
// laid out), each a graphic over its rectangle on the screen, described by the camera it shows and,
// while its picture is marked as stale, by the mark's text.
// The layout is read from the shared state only when asked, so the frame path never pays for it.
class VideoAreaAccessible : public QAccessibleWidget {
public:
    VideoAreaAccessible(CVideoAreaWidget* area, const SharedState& state);

    // Makes Qt build this interface for every CVideoAreaWidget; later calls do nothing.
    static void InstallFactory();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    // The divisions laid out (1, 4, 9 or 16), and division `index` (0-based, reading order) as the
    // operator sees it.
    int DivisionCount() const;
    QRect DivisionRect(int index) const; // screen coordinates
    QString DivisionDescription(int index) const;

protected:
    ~VideoAreaAccessible() override;

private:
    class Division;

    // The division record shown as division `index`: itself, or with one division the zoomed one.
    int RecordOf(int index) const;

    const SharedState& m_state;
    // The registered child interfaces by index, made when first asked for; 0 for none yet.
    mutable std::vector<QAccessible::Id> m_children;
};
