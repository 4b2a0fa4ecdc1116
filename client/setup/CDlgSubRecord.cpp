/*
 * Builds the four lists of a camera row without their choices and stores them in the order of the
 * Field enum.
 */
#include "setup/CDlgSubRecord.h"

#include <QComboBox>

void CDlgSubRecord::BuildRow(int camera, QWidget* content, int left, int top) {
    static const char* const kNames[] = {"resolution", "frame rate", "quality", "audio"};
    static const int kWidths[] = {90, 76, 76, 56};
    std::array<QComboBox*, 4> row{};
    int x = left;
    for (int f = 0; f < 4; ++f) {
        auto* combo = new QComboBox(content);
        combo->setGeometry(x, top, kWidths[f], kRowHeight);
        combo->setAccessibleName(
            QStringLiteral("Camera %1 %2").arg(camera + 1).arg(QLatin1String(kNames[f])));
        // Leaves a gap of 5 after each list, so they start at left, left + 95, left + 176 and left
        // + 257.
        x += kWidths[f] + 5;
        row[f] = combo;
    }
    m_combos.push_back(row);
}
