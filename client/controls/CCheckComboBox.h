#pragma once

#include <QComboBox>

class QAbstractButton;

// A drop-down list whose items carry a check mark. Choosing an item in the open list toggles its
// mark and leaves the list open, so several items can be marked in one go; Space toggles the
// current item, in the open list and in the closed box alike (Alt+Down or F4 open the list). The
// closed box shows the current item with its mark.
//
// An "All" box bound beside it checks or clears every item, and shows checked while every item is.
class CCheckComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CCheckComboBox(QWidget* parent = nullptr);

    // Replaces the items by the given texts, none checked; the first becomes current.
    void SetItems(const QStringList& texts);
    bool IsChecked(int index) const;
    void SetChecked(int index, bool on);
    void SetAllChecked(bool on);
    bool AllChecked() const;
    void Toggle(int index);

    void BindAllBox(QAbstractButton* all);

signals:
    // Any change of an item's mark, by the operator or by the program.
    void checkChanged(int index, bool on);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void OnMarksChanged(int first, int last);
    void DescribeCurrent();

    QAbstractButton* m_all = nullptr;
    int m_pressedRow = -1; // the row a press in the open list began on
};
