// Fuzz target: what the client reads of the recorder library's memory: the pages of the log
// (_sDVR_LOG_BUFFER) through the range reader into the log viewer, the calendar and the day map,
// and the camera info block (_sDVR_CAMERA_INFO) into the titles drawn over the pictures.
//
// Input: the camera info block, a camera count and a view byte, the range asked for (two
// _sDVR_DTIME) and the day of the day map, then pages: a byte (bit 0: the read fails), the page's
// count as the library gives it (i32), the number of entries present and their leading bytes. A
// reader that asks past the last page gets a failed read.
//
// Beyond reading safely: every row of the viewer shows a date text that Go to Timeline reads back
// to the same moment (or "Invalid date"), and every title fits its place over the picture.

#include "FuzzCheck.h"

#include "app/SharedState.h"
#include "connection/CameraInfoTable.h"
#include "display/ChannelLabels.h"
#include "logs/LogItem.h"
#include "logs/LogViewerModel.h"
#include "search/DayLog.h"

#include <QDate>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The bytes of an entry the client reads: time, camera, kind, code, sub-code, extra.
constexpr std::size_t kEntryBytes = offsetof(_sDVR_LOG_ENTRY, reserved);

struct Page {
    bool fails = false;
    std::unique_ptr<_sDVR_LOG_BUFFER> buffer;
};

template <class T> T Take(FuzzInput& in) {
    T value{};
    const auto bytes = in.Bytes(sizeof value);
    std::memcpy(&value, bytes.data(), bytes.size());
    return value;
}

// The recorder library's log as a list of pages; each reading starts again at the first.
LogPages PagesOf(const std::vector<Page>& pages, std::size_t& next) {
    LogPages log;
    log.read = [&pages, &next](const _sDVR_DTIME&, const _sDVR_DTIME&, _sDVR_LOG_BUFFER** out) {
        if (next >= pages.size() || pages[next].fails) {
            ++next;
            return DVR_ERR_TRANSFER;
        }
        // A copy the reader owns until it releases it, as the library's page is.
        *out = new _sDVR_LOG_BUFFER(*pages[next++].buffer);
        return DVR_OK;
    };
    log.release = [](_sDVR_LOG_BUFFER* page) { delete page; };
    return log;
}

void CheckRow(const LogItem& item) {
    FUZZ_CHECK(std::memchr(item.dateText, '\0', sizeof item.dateText) &&
                   std::memchr(item.cameraText, '\0', sizeof item.cameraText) &&
                   std::memchr(item.description, '\0', sizeof item.description),
               "a text of a log row runs past its field");
    const QStringList row = RowTexts(item);
    FUZZ_CHECK(row.size() == 4, "a log row without its four texts");
    const QDateTime at = DateOfDateText(row[2]);
    if (!HasValidTime(item)) {
        FUZZ_CHECK(row[2] == QLatin1String(kInvalidDateText) && !at.isValid(), "an impossible date shown");
        return;
    }
    const std::tm& t = item.time;
    FUZZ_CHECK(at.isValid() && at.date() == QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday) &&
                   at.time() == QTime(t.tm_hour, t.tm_min, t.tm_sec),
               "Go to Timeline reads a row's date as another moment");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const _sDVR_CAMERA_INFO info = Take<_sDVR_CAMERA_INFO>(in);
    const int cameraCount = static_cast<std::int8_t>(in.U8());
    const std::uint8_t view = in.U8();
    const _sDVR_DTIME from = Take<_sDVR_DTIME>(in);
    const _sDVR_DTIME to = Take<_sDVR_DTIME>(in);
    const QDate day(1990 + in.U8() % 80, 1 + in.U8() % 12, 1 + in.U8() % 31);
    const std::int32_t zone[2] = {from.zoneA, from.zoneB};

    std::vector<Page> pages;
    while (in.Left() > 0 && pages.size() < 8) {
        Page page;
        page.fails = in.U8() & 1;
        page.buffer = std::make_unique<_sDVR_LOG_BUFFER>();
        page.buffer->capacity = DVR_MAX_LOG_ENTRIES;
        page.buffer->count = static_cast<std::int32_t>(in.U32());
        const int present = in.U8() % (DVR_MAX_LOG_ENTRIES + 1);
        for (int i = 0; i < present; ++i) {
            const auto bytes = in.Bytes(kEntryBytes);
            std::memcpy(&page.buffer->entries[i], bytes.data(), bytes.size());
        }
        pages.push_back(std::move(page));
    }

    // The log viewer: one query, page by page, every entry a row.
    std::size_t next = 0;
    const LogPages log = PagesOf(pages, next);
    LogRangeReader reader(from, to);
    LogViewerModel model;
    const auto show = [&](const _sDVR_LOG_ENTRY& entry) {
        LogItem item = MakeLogItem(entry);
        FUZZ_CHECK(item.camera >= 0 && item.camera < 16, "a log entry's camera outside 0..15");
        model.Add(item, cameraCount);
        CheckRow(item);
        (void)QuarterHourOf(entry.time, day);
    };
    for (int step = 0; step <= static_cast<int>(pages.size()); ++step)
        if (reader.ReadPage(log, show) != LogRangeReader::Step::More)
            break;
    FUZZ_CHECK(next <= pages.size() + 1, "the log was read past a failed or missing page");
    while (model.NextPage()) {
    }

    // The calendar and the time bar.
    next = 0;
    (void)DayHasRecordings(day, zone, log);
    next = 0;
    DayMapBytes map{};
    (void)ReadDayMap(day, zone, cameraCount, log, map);

    // The camera info block: the table the display threads read and the titles over the pictures.
    SharedState state;
    state.cameraInfo.Set(0, info);
    RecorderEntry entry{};
    entry.cameraCount = static_cast<std::int32_t>(info.cameraCount);
    state.recorders[0].store(&entry);
    state.SetMode(view & 1 ? ViewMode::Search : ViewMode::Live);
    UpdateCameraTitles(state, 0);
    for (int c = 0; c < 16; ++c) {
        (void)state.cameraInfo.IsCovert(0, c);
        const ChannelLabels::Texts texts =
            view & 1 ? state.channelLabels.Search(c) : state.channelLabels.Live(c);
        FUZZ_CHECK(texts.title.size() <= ChannelLabels::kTitleChars &&
                       texts.label.size() <= ChannelLabels::kLabelChars,
                   "a title does not fit its place over the picture");
    }
    state.recorders[0].store(nullptr);
    return 0;
}
