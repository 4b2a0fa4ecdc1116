#pragma once

#include "controls/CSkinDialog.h"

#include <QPoint>

// The About box: the product picture, version and build, and the licence agreement to accept.
// It opens with its top-left corner at the given screen point (the live video area's corner).
class CAboutDlg : public CSkinDialog {
    Q_OBJECT
public:
    static constexpr const char* kVersion = "2.0";
    static constexpr const char* kBuildDate = "09.30.2008";

    explicit CAboutDlg(QWidget* parent = nullptr, QPoint topLeft = QPoint(-1, -1));

protected:
    bool OnInitDialog() override;

private:
    QPoint m_topLeft;
};
