/*
 * Builds a camera's four number boxes and stores them as one row, which Edit looks up by camera
 * and field.
 */
#include "setup/CDlgSubColor.h"

#include "controls/CNumberEdit.h"

void CDlgSubColor::BuildRow(int camera, QWidget* content, int left, int top) {
    // Same order as the Field enum, which indexes the finished row.
    static const char* const kNames[] = {"brightness", "contrast", "tint", "colour"};
    std::array<CNumberEdit*, 4> row{};
    for (int f = 0; f < 4; ++f) {
        auto* edit = new CNumberEdit(content);
        edit->SetLimit(3);
        edit->SetMax(100);
        edit->setGeometry(left + f * 51, top, 46, kRowHeight);
        edit->setAccessibleName(QStringLiteral("Camera %1 %2").arg(camera + 1).arg(QLatin1String(kNames[f])));
        row[f] = edit;
    }
    // Rows are found by position, so they must be built in camera order from 0.
    m_edits.push_back(row);
}
