/*
 * Turns the picture of the one shown search division into a saved file, in two stages joined by a
 * posted message. TakeSnapshot copies the stored frame, has it stamped and posts the result with
 * its payload; OnSnapshotTaken later receives the picture and opens the save dialog without
 * waiting for it. Choosing a file there leads to SaveTo, which picks the format by the extension
 * and goes through a staging folder when the target lies on a disc.
 */
#include "backup/SnapshotCommands.h"

#include "ClientStrings.h"
#include "app/MessagePosting.h"
#include "backup/DiscHandOff.h"
#include "controls/CMessageBox.h"
#include "display/CVideoDisplay.h"
#include "volumes/Volumes.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <memory>

namespace {
constexpr int kJpegQuality = 100;
const QString kSnapshotCaption = QStringLiteral("Snapshot");
const QString kSnapshotDiscFolder = QStringLiteral("Snapshot_Backup\\");
} // namespace

SnapshotCommands::SnapshotCommands(SharedState& state, QWidget* window, SnapshotHooks hooks)
    : QObject(window), m_state(state), m_window(window), m_hooks(std::move(hooks)) {}

QFileDialog* SnapshotCommands::SaveDialog() const {
    return m_dialog;
}

// Text and patterns come in pairs, so "A|*.BMP;*.JPG|" splits into "A", "*.BMP;*.JPG" and an empty
// tail, and gives the one filter "A (*.BMP *.bmp *.JPG *.jpg)". A last part without a partner is
// ignored.
QStringList SnapshotCommands::NameFilters() {
    // "Text|patterns|Text|patterns|": the patterns go in brackets, in both cases, since file names
    // here tell case apart.
    const QStringList parts = ClientStrings::Load(IDS_SNAPSHOT_FILTER).split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            patterns << p.trimmed() << p.trimmed().toLower();
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(QLatin1Char(' ')));
    }
    return filters;
}

void SnapshotCommands::TakeSnapshot() {
    if (m_state.Mode() != ViewMode::Search || m_state.searchDivisionCount.load() != 1 ||
        m_state.searchPlaying.load())
        return;
    CVideoDisplay* display = m_hooks.display ? m_hooks.display() : nullptr;
    // The index selects both the frame store and the channel label, so it is checked against the
    // division range before either is read.
    const int camera = m_state.searchZoomedDivision.load();
    if (!display || camera < 0 || camera >= kDivisionCount)
        return;
    auto packet = std::make_unique<SharedFramePacket>();
    if (!display->CopySearchStore(camera, *packet))
        return;
    const ChannelLabels::Texts texts = m_state.channelLabels.Search(camera);
    std::optional<SnapshotPicture> picture =
        Snapshot::Take(*packet, display->CarriesBgr(), texts.title, texts.label);
    if (!picture)
        return;
    auto payload = MakePayload<SnapshotPicture>(std::move(*picture));
    // The address of the picture inside the payload is taken first, because the payload is moved
    // into the post and can't be asked for it afterwards.
    const auto address =
        reinterpret_cast<std::intptr_t>(&static_cast<PayloadOf<SnapshotPicture>*>(payload.get())->value);
    PostToWindow(m_window, WM_SNAPSHOT_TAKEN, 0, address, std::move(payload));
}

void SnapshotCommands::OnSnapshotTaken(SnapshotPicture picture) {
    // One save dialog at a time: a picture that arrives while one exists is dropped. The pointer
    // is a QPointer, so it turns null by itself once the dialog is deleted on closing.
    if (m_dialog)
        return;
    const QString folder = m_hooks.savedFolder ? m_hooks.savedFolder() : QString();
    auto* dialog = new QFileDialog(m_window, QStringLiteral("Save as"), folder);
    dialog->setObjectName(QStringLiteral("Save as"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(QStringLiteral("bmp"));
    dialog->setNameFilters(NameFilters());
    dialog->selectFile(QStringLiteral("My Drawing"));
    dialog->setWindowModality(Qt::WindowModal);
    m_dialog = dialog;
    m_saveOpen = true;
    // open() returns at once, so the picture must outlive this call. The connected lambda shares
    // its ownership and keeps it until the dialog's connections go.
    auto shared = std::make_shared<SnapshotPicture>(std::move(picture));
    connect(dialog, &QFileDialog::fileSelected, this,
            [this, shared](const QString& path) { SaveTo(*shared, path); });
    // Cleared on OK and on cancel alike, without waiting for the dialog object to be deleted.
    connect(dialog, &QDialog::finished, this, [this] { m_saveOpen = false; });
    dialog->open();
}

bool SnapshotCommands::SaveTo(const SnapshotPicture& picture, const QString& chosen) {
    const QFileInfo info(chosen);
    QString path = chosen;
    QString staging;
    if (Volumes::IsOptical(info.absolutePath())) {
        // A disc is written by the burner: the file waits in a staging folder of its own, so a
        // backup still waiting for its disc is never swept away by a snapshot.
        staging = DiscHandOff::NewStagingFolder();
        if (staging.isEmpty()) {
            CMessageBox::Show(m_window, QStringLiteral("Failed to save image"), kSnapshotCaption,
                              QMessageBox::Ok, QMessageBox::Warning);
            return false;
        }
        // Only the file name is carried over: a choice of "pics/a.bmp" on a disc becomes "a.bmp"
        // directly in the staging folder.
        path = QDir(staging).filePath(info.fileName());
    }
    // The suffix is what follows the last dot, so "a.b.jpg" counts as JPG, while "a.jpeg" and a
    // name without a dot get the wrong-type message.
    const QString extension = info.suffix();
    bool saved = false;
    QString failure;
    if (extension.compare(QLatin1String("BMP"), Qt::CaseInsensitive) == 0) {
        saved = Snapshot::SaveSnapshotBmp(picture, path, &failure);
    } else if (extension.compare(QLatin1String("JPG"), Qt::CaseInsensitive) == 0) {
        saved = Snapshot::SaveSnapshotJpeg(picture, kJpegQuality, path, &failure);
    } else {
        CMessageBox::Show(m_window, QStringLiteral("Wrong file type has been selected."),
                          QStringLiteral("Error"), QMessageBox::Ok, QMessageBox::Warning);
    }
    // A wrong type leaves the failure text empty, so its own message above isn't followed by a
    // second one.
    if (!saved && !failure.isEmpty())
        CMessageBox::Show(m_window, failure, kSnapshotCaption, QMessageBox::Ok, QMessageBox::Warning);
    // The burner starts only for a file that is there to burn.
    if (!staging.isEmpty())
        DiscHandOff::HandOff(staging, kSnapshotDiscFolder);
    return saved;
}
