#include "controls/CCheckComboBox.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QStyledItemDelegate>

CCheckComboBox::CCheckComboBox(QWidget* parent) : QComboBox(parent) {
    // The styled delegate draws the items' check boxes; the menu-like delegate some styles give a
    // combo box's list does not.
    setItemDelegate(new QStyledItemDelegate(this));
    // Installed after the list's own container filters, so these run first and keep the list open.
    view()->viewport()->installEventFilter(this);
    view()->installEventFilter(this);
    connect(model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
                if (roles.isEmpty() || roles.contains(Qt::CheckStateRole))
                    OnMarksChanged(first.row(), last.row());
            });
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        DescribeCurrent();
        update();
    });
}

void CCheckComboBox::SetItems(const QStringList& texts) {
    clear();
    auto* items = qobject_cast<QStandardItemModel*>(model());
    for (const QString& text : texts) {
        auto* item = new QStandardItem(text);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setData(static_cast<int>(Qt::Unchecked), Qt::CheckStateRole);
        items->appendRow(item);
    }
    setCurrentIndex(texts.isEmpty() ? -1 : 0);
    OnMarksChanged(0, -1);
}

bool CCheckComboBox::IsChecked(int index) const {
    return itemData(index, Qt::CheckStateRole).toInt() == Qt::Checked;
}

void CCheckComboBox::SetChecked(int index, bool on) {
    if (index < 0 || index >= count())
        return;
    setItemData(index, static_cast<int>(on ? Qt::Checked : Qt::Unchecked), Qt::CheckStateRole);
}

void CCheckComboBox::Toggle(int index) {
    SetChecked(index, !IsChecked(index));
}

void CCheckComboBox::SetAllChecked(bool on) {
    for (int i = 0; i < count(); ++i)
        SetChecked(i, on);
}

bool CCheckComboBox::AllChecked() const {
    for (int i = 0; i < count(); ++i)
        if (!IsChecked(i))
            return false;
    return count() > 0;
}

void CCheckComboBox::BindAllBox(QAbstractButton* all) {
    m_all = all;
    if (!all)
        return;
    all->setCheckable(true);
    connect(all, &QAbstractButton::clicked, this, [this](bool on) { SetAllChecked(on); });
    all->setChecked(AllChecked());
}

void CCheckComboBox::OnMarksChanged(int first, int last) {
    for (int row = first; row <= last; ++row)
        emit checkChanged(row, IsChecked(row));
    if (m_all)
        m_all->setChecked(AllChecked());
    DescribeCurrent();
    update();
}

void CCheckComboBox::DescribeCurrent() {
    const int current = currentIndex();
    setAccessibleDescription(current < 0          ? QString()
                             : IsChecked(current) ? QStringLiteral("checked")
                                                  : QStringLiteral("not checked"));
}

void CCheckComboBox::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Space && e->modifiers() == Qt::NoModifier) {
        Toggle(currentIndex());
        e->accept();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void CCheckComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() >= 0) {
        const QSize size(style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this),
                         style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this));
        const qreal ratio = devicePixelRatioF();
        QPixmap mark(size * ratio);
        mark.setDevicePixelRatio(ratio);
        mark.fill(Qt::transparent);
        QPainter markPainter(&mark);
        QStyleOptionButton box;
        box.initFrom(this);
        box.rect = QRect(QPoint(), size);
        box.state = (box.state & QStyle::State_Enabled) |
                    (IsChecked(currentIndex()) ? QStyle::State_On : QStyle::State_Off);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &markPainter, this);
        markPainter.end();
        option.currentIcon = QIcon(mark);
        option.iconSize = size;
    }
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

bool CCheckComboBox::eventFilter(QObject* watched, QEvent* e) {
    QAbstractItemView* list = view();
    if (watched == list->viewport()) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(e);
            m_pressedRow =
                mouse->button() == Qt::LeftButton ? list->indexAt(mouse->position().toPoint()).row() : -1;
            return e->type() == QEvent::MouseButtonDblClick;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(e);
            const int row = list->indexAt(mouse->position().toPoint()).row();
            const bool clicked = mouse->button() == Qt::LeftButton && row >= 0 && row == m_pressedRow;
            m_pressedRow = -1;
            if (clicked)
                Toggle(row);
            // A release over an item keeps the list open, also the one of the press that opened it.
            return row >= 0;
        }
        default:
            break;
        }
    } else if (watched == list && e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            Toggle(list->currentIndex().row());
            return true;
        }
    }
    return QComboBox::eventFilter(watched, e);
}
