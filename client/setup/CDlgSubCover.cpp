/*
 * Builds the covert list and title box of a camera row and keeps them in two parallel vectors
 * indexed by camera.
 */
#include "setup/CDlgSubCover.h"

#include <QComboBox>
#include <QLineEdit>

void CDlgSubCover::BuildRow(int camera, QWidget* content, int left, int top) {
    auto* covert = new QComboBox(content);
    // "OFF" is position 0 and "ON" position 1.
    covert->addItems({QStringLiteral("OFF"), QStringLiteral("ON")});
    covert->setGeometry(left, top, 56, kRowHeight);
    covert->setAccessibleName(QStringLiteral("Camera %1 covert").arg(camera + 1));
    auto* title = new QLineEdit(content);
    title->setMaxLength(kTitleChars);
    title->setGeometry(left + 62, top, 92, kRowHeight);
    title->setAccessibleName(QStringLiteral("Camera %1 title").arg(camera + 1));
    m_covert.push_back(covert);
    m_title.push_back(title);
}

void CDlgSubCover::ClearRows() {
    // Both vectors are emptied together so their indexes keep matching. This drops the pointers
    // without deleting the widgets.
    m_covert.clear();
    m_title.clear();
}
