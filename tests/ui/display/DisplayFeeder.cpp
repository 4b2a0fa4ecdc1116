// A look at the display before the connection threads exist: starts the main window in Live view
// with one 16-camera recorder placed in the divisions and feeds the display thread as a
// connection thread would, from a running ubo-recorder (--port P) or with synthetic colour bars.
// Writes a picture of the window (--shot FILE) after --seconds and exits. Not a test.
//
//   build/bin/ubo-recorder --port 7000 &
//   build/bin/display_feeder --port 7000 --shot shot.png
#include "FakeCredentialStore.h"
#include "app/CMainDialog.h"
#include "app/DivisionModel.h"
#include "app/FixedText.h"
#include "app/MessagePosting.h"
#include "app/ProgramFolder.h"
#include "display/CDirectXDisplay.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

struct NoMarks : ITreeMarker {
    void MarkTreeItem(TreeItemHandle, bool) override {}
};

// Hands a planar 4:2:0 picture to the display as the connection thread does.
void Hand(CDisplayThread* display, int slot, const _sDVR_FRAME_HEADER& header, const std::uint8_t* planar) {
    std::lock_guard lock(display->FrameMutex());
    SharedFramePacket& p = FramePacket();
    p.handle = 1;
    p.slot = slot;
    p.header = header;
    std::memcpy(p.picture, planar, std::size_t(header.width) * header.height * 3 / 2);
    PostToThread(display, WM_FRAME_READY, 0, reinterpret_cast<std::intptr_t>(&p));
}

void FeedFromRecorder(SharedState& state, CDisplayThread* display, int port, std::atomic<bool>& stop) {
    const int handle = dvrOpen("127.0.0.1", port, "ADMIN", "1234", nullptr, 5000);
    if (handle < 0) {
        qWarning("display_feeder: cannot log in to 127.0.0.1:%d", port);
        return;
    }
    _sDVR_CAMERA_INFO* info = nullptr;
    if (dvrGetCameraInfo(handle, &info) == 0 && info)
        state.cameraInfo.Set(0, *info);
    dvrPlayLiveStream(handle, 0xFFFF, 0, 0);
    std::vector<std::uint8_t> planar(DVR_MAX_VIDEO_BYTES);
    while (!stop.load()) {
        _sDVR_FRAME_HEADER header{};
        if (dvrPeekFrame(handle, &header, 500) != 0)
            continue;
        if (header.kind != DVR_FRAME_VIDEO) {
            std::vector<std::uint8_t> audio(DVR_AUDIO_FRAME_BYTES);
            dvrGetFrame(handle, audio.data(), &header, DVR_FORMAT_YUV420, 1, 500);
            continue;
        }
        if (dvrGetFrame(handle, planar.data(), &header, DVR_FORMAT_YUV420, 1, 500) != 0 || !header.length)
            continue;
        Hand(display, 0, header, planar.data());
    }
    dvrStopStream(handle);
    dvrClose(handle);
}

void FeedColourBars(CDisplayThread* display, std::atomic<bool>& stop) {
    static const std::uint8_t bars[8][3] = {{235, 128, 128}, {210, 16, 146}, {170, 166, 16}, {145, 54, 34},
                                            {106, 202, 222}, {81, 90, 240},  {41, 240, 110}, {16, 128, 128}};
    const int width = 352, height = 288;
    std::vector<std::uint8_t> planar(width * height * 3 / 2);
    std::uint8_t* cu = planar.data() + width * height;
    std::uint8_t* cv = cu + width * height / 4;
    for (int frame = 0; !stop.load(); ++frame) {
        for (int camera = 0; camera < 16 && !stop.load(); ++camera) {
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; x += 2) {
                    const auto* c = bars[((x * 8 / width) + camera + frame / 25) % 8];
                    planar[y * width + x] = planar[y * width + x + 1] = c[0];
                    cu[(y / 2) * (width / 2) + x / 2] = c[1];
                    cv[(y / 2) * (width / 2) + x / 2] = c[2];
                }
            _sDVR_FRAME_HEADER header{};
            header.camera = std::uint8_t(camera);
            header.kind = DVR_FRAME_VIDEO;
            header.width = width;
            header.height = height;
            header.time = {2024, 0, 3, 7, 9, 5, 0, 0, std::uint8_t(frame / 25 % 60), {}};
            Hand(display, 0, header, planar.data());
            // One packet serves all cameras: give the display the time to draw it.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"port", "ubo-recorder port (colour bars without)", "P"},
                       {"shot", "picture of the window", "FILE"},
                       {"seconds", "run time", "S", "4"},
                       {"divisions", "1, 4, 9 or 16", "N", "16"},
                       {"bilinear", "bilinear scaling instead of fast bilinear"}});
    parser.process(app);
    if (parser.isSet("bilinear"))
        CDirectXDisplay::SetScalerAlgorithm(YuvScaler::Algorithm::Bilinear);

    QTemporaryDir folder;
    ProgramFolder::SetForTests(folder.path());
    SharedState state;
    FakeCredentialStore keyring;
    CMainDialog dialog(state, &keyring);
    dialog.OnInitDialog();
    dialog.show();

    RecorderEntry entry{};
    SetField(entry.name, QStringLiteral("Ubo Server"));
    entry.slot = 0;
    entry.cameraCount = 16;
    entry.connected = 1;
    state.recorders[0] = &entry;
    state.recorderCount = 1;
    state.activeRecorder = &entry;
    state.SetPreviousMode(ViewMode::Idle);
    state.SetMode(ViewMode::Live);
    NoMarks marks;
    const WinRect first = state.divisions[0].rect.Load();
    PlaceRecorder(state, {first.left + 2, first.top + 2}, entry, marks);

    std::atomic<bool> stop{false};
    CDisplayThread* display = dialog.DirectXDisplay();
    std::thread feeder;
    if (display && parser.isSet("port")) {
        const int port = parser.value("port").toInt();
        feeder = std::thread([&] { FeedFromRecorder(state, display, port, stop); });
    } else if (display) {
        feeder = std::thread([&] { FeedColourBars(display, stop); });
    }
    QTimer::singleShot(1500, [&] {
        UpdateCameraTitles(state, 0);
        const int divisions = parser.value("divisions").toInt();
        if (divisions != 16)
            PostToThread(display, WM_SET_DIVISIONS, 0, divisions);
    });
    QTimer::singleShot(int(parser.value("seconds").toDouble() * 1000), [&] {
        if (parser.isSet("shot"))
            dialog.grab().save(parser.value("shot"));
        stop = true;
        if (feeder.joinable())
            feeder.join();
        app.quit();
    });
    const int result = app.exec();
    state.activeRecorder = nullptr;
    state.recorders[0] = nullptr;
    return result;
}
