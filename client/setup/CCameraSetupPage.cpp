/*
 * Shows and edits the per-camera part of a setup record through four child dialogs: covert and
 * title, picture, PTZ and motion area. Refresh builds their rows for the record's channel count
 * and fills them, and SaveToRecord reads the same rows back. The page also keeps a pointer to the
 * refreshed record for the PTZ properties dialog. While the preview is active, it publishes the
 * chosen camera and the motion window in SharedState, so camera changes must go through
 * OnCameraChanged.
 */
#include "setup/CCameraSetupPage.h"

#include "SetupTemplates.h"
#include "app/SharedState.h"
#include "controls/CNumberEdit.h"
#include "setup/CDialogMotionArea.h"
#include "setup/CDlgPTZInfo.h"
#include "setup/CDlgSubColor.h"
#include "setup/CDlgSubCover.h"
#include "setup/CDlgSubPtz.h"
#include "setup/CSetupRecord.h"
#include "setup/SetupAccessibility.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {
// Limits the number before narrowing it: 300 becomes 255, where a bare cast would give 44.
std::uint8_t ByteOf(const QString& text) {
    return static_cast<std::uint8_t>(std::clamp(CNumberEdit::DecimalValue(text), 0, 255));
}
} // namespace

CCameraSetupPage::CCameraSetupPage(SharedState& state, QWidget* parent)
    : CSkinDialog(kCameraSetupPageTemplate, parent), m_state(state) {
    setWindowFlags(Qt::Widget);
}

bool CCameraSetupPage::OnInitDialog() {
    // The template's frames only mark positions. Each child dialog takes over its frame's
    // rectangle, and the frame is hidden.
    const auto place = [this](int frameId, QWidget* w) {
        if (QWidget* frame = Control(frameId)) {
            w->setGeometry(frame->geometry());
            frame->hide();
        }
    };
    m_cover = new CDlgSubCover(this);
    m_cover->SetName(QStringLiteral("Covert and title of each camera"));
    place(IDC_CAMERA_COVER_FRAME, m_cover);
    m_color = new CDlgSubColor(this);
    m_color->SetName(QStringLiteral("Picture controls of each camera"));
    place(IDC_CAMERA_COLOR_FRAME, m_color);
    m_ptz = new CDlgSubPtz(this);
    m_ptz->SetName(QStringLiteral("PTZ line of each camera"));
    // The PTZ rows report only a camera number; the page adds the record when it opens the dialog.
    m_ptz->openProperties = [this](int camera) { OpenPtzProperties(camera); };
    place(IDC_CAMERA_PTZ_FRAME, m_ptz);
    m_motion = new CDialogMotionArea(m_state, this);
    place(IDC_CAMERA_MOTION_FRAME, m_motion);
    const auto legend = [this](int id, QColor colour) {
        if (auto* label = Get<QLabel>(id)) {
            // A label does not paint its own background by default, so without this the palette
            // colour would not show.
            label->setAutoFillBackground(true);
            QPalette p = label->palette();
            p.setColor(QPalette::Window, colour);
            label->setPalette(p);
        }
    };
    legend(IDC_MOTION_SELECT_LEGEND, QColor(0xC0, 0x00, 0xFF));
    legend(IDC_MOTION_DESELECT_LEGEND, QColor(32, 32, 32));
    if (auto* cameraNo = Get<QComboBox>(IDC_SETUP_CAMERA_NO))
        connect(cameraNo, &QComboBox::currentIndexChanged, this, &CCameraSetupPage::OnCameraChanged);
    NameComboLists(this);
    return true;
}

void CCameraSetupPage::Refresh(CSetupRecord& record, int recorderSlot) {
    Create();
    // The address is kept for OpenPtzProperties after this call returns, so the record must stay
    // alive until the next Refresh or as long as the page can open that dialog.
    m_record = &record;
    const int n = record.channels;
    // The rows must exist before the loop below asks for their controls.
    m_cover->Rebuild(n);
    m_color->Rebuild(n);
    m_ptz->Rebuild(n);
    for (int c = 0; c < n; ++c) {
        const CSetupRecord::Camera& cam = record.cameras[c];
        m_cover->Covert(c)->setCurrentIndex(cam.covert < 2 ? cam.covert : -1);
        m_cover->Title(c)->setText(QString::fromLatin1(record.Title(c).c_str()));
        m_color->Edit(c, CDlgSubColor::Brightness)->setText(QString::number(cam.brightness));
        m_color->Edit(c, CDlgSubColor::Contrast)->setText(QString::number(cam.contrast));
        m_color->Edit(c, CDlgSubColor::Tint)->setText(QString::number(cam.tint));
        m_color->Edit(c, CDlgSubColor::Colour)->setText(QString::number(cam.colour));
        m_ptz->Address(c)->setText(QString::number(cam.ptzAddress));
        QComboBox* protocol = m_ptz->Protocol(c);
        protocol->clear();
        int selected = -1;
        for (int i = 0; i < CSetupRecord::kPtzProtocols; ++i) {
            const CSetupRecord::PtzProtocolEntry entry = record.PtzProtocol(i);
            // Entries with id -1 are left out, so a list position may differ from the table index,
            // and the id travels as item data. With ids -1, 3, 5 and a camera on 5, the list holds
            // 3 and 5 and `selected` is 1. If an id occurs twice, the first one is selected.
            if (entry.id == -1)
                continue;
            protocol->addItem(QString::fromLatin1(entry.name.c_str()), entry.id);
            if (selected < 0 && entry.id == cam.ptzProtocol)
                selected = protocol->count() - 1;
        }
        protocol->setCurrentIndex(selected < 0 ? 0 : selected);
        QComboBox* baud = m_ptz->BaudRate(c);
        const QString rate = QString::asprintf("%d", static_cast<int>(record.PtzBaudRate(c)));
        int item = -1;
        // Compares the start of the item text, so an item may carry more text after the number.
        // The search ends at the first match.
        for (int i = 0; i < baud->count() && item < 0; ++i)
            if (baud->itemText(i).startsWith(rate))
                item = i;
        baud->setCurrentIndex(item);
    }
    const int size = record.motionGridSize;
    m_motion->Reset(n, size, recorderSlot);
    for (int c = 0; c < n; ++c) {
        const std::uint8_t* grid = record.MotionGrid(c);
        // The grid is stored row by row: with a size of 16, the cell at x 3, y 2 is byte 2 * 16 +
        // 3 = 35. SaveToRecord uses the same formula.
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                m_motion->Grid(c).SetSelected(x, y, grid[y * size + x] != 0);
    }
    if (auto* cameraNo = Get<QComboBox>(IDC_SETUP_CAMERA_NO)) {
        // Clearing and refilling the box would otherwise call OnCameraChanged with -1 and then 0
        // in the middle of the rebuild.
        const QSignalBlocker block(cameraNo);
        cameraNo->clear();
        for (int c = 0; c < n; ++c)
            cameraNo->addItem(QString::number(c + 1));
        cameraNo->setCurrentIndex(0);
    }
    // Called directly because the signals were blocked. It shows the first camera and, with an
    // active preview, moves the preview there too.
    OnCameraChanged(0);
    NameComboLists(this);
}

void CCameraSetupPage::SaveToRecord(CSetupRecord& record) {
    // Stops at the rows built by Refresh if this record has more channels.
    const int n = std::min(record.channels, m_cover->Rows());
    for (int c = 0; c < n; ++c) {
        CSetupRecord::Camera& cam = record.cameras[c];
        if (const int covert = m_cover->Covert(c)->currentIndex(); covert >= 0)
            cam.covert = static_cast<std::uint8_t>(covert);
        // Latin-1 uses one byte per character, so cutting to kTitleChars characters also limits
        // the bytes stored. Refresh reads the title back with the same encoding.
        record.SetTitle(c,
                        m_cover->Title(c)->text().left(CDlgSubCover::kTitleChars).toLatin1().toStdString());
        cam.brightness = ByteOf(m_color->Edit(c, CDlgSubColor::Brightness)->text());
        cam.contrast = ByteOf(m_color->Edit(c, CDlgSubColor::Contrast)->text());
        cam.tint = ByteOf(m_color->Edit(c, CDlgSubColor::Tint)->text());
        cam.colour = ByteOf(m_color->Edit(c, CDlgSubColor::Colour)->text());
        cam.ptzAddress = ByteOf(m_ptz->Address(c)->text());
        // An empty protocol list has no current data, and the stored protocol then stays.
        if (const QVariant id = m_ptz->Protocol(c)->currentData(); id.isValid())
            cam.ptzProtocol = static_cast<std::uint8_t>(id.toInt());
        record.SetPtzBaudRate(
            c, static_cast<std::uint32_t>(CNumberEdit::DecimalValue(m_ptz->BaudRate(c)->currentText())));
    }
    const int size = record.motionGridSize;
    for (int c = 0; c < n; ++c) {
        std::uint8_t* grid = record.MotionGrid(c);
        // Cells are written as 0 or 1, so another nonzero byte that Refresh showed as selected
        // comes back as 1.
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                grid[y * size + x] = m_motion->Grid(c).Selected(x, y) ? 1 : 0;
    }
}

// Camera -1 and a null window mean that no preview is wanted. The flag is remembered so that later
// camera changes update the shared state only while the preview is on.
void CCameraSetupPage::SetPreviewActive(bool active) {
    m_previewActive = active;
    m_state.setupPreviewCamera = active ? m_motion->Camera() : -1;
    m_state.setupPreviewWindow = active ? static_cast<QObject*>(m_motion) : nullptr;
}

void CCameraSetupPage::OnCameraChanged(int index) {
    // A combo box reports -1 when it loses its selection, and no camera has that number.
    if (index < 0)
        return;
    m_motion->ShowCamera(index);
    if (m_previewActive)
        m_state.setupPreviewCamera = index;
}

void CCameraSetupPage::OpenPtzProperties(int camera) {
    // There is no record to work on before the first Refresh.
    if (!m_record)
        return;
    CDlgPTZInfo dialog(*m_record, camera, this);
    dialog.DoModal();
}
