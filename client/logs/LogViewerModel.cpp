#include "logs/LogViewerModel.h"

#include <algorithm>

LogViewerModel::LogViewerModel() {
    m_store.reserve(kStoreSize);
}

void LogViewerModel::Clear() {
    m_store.clear();
    m_count = 0;
    m_page = 0;
}

bool LogViewerModel::Add(LogItem& item, int cameraCount) {
    // Counted and numbered even past the store, so the operator sees how many there were.
    if (m_count < INT32_MAX)
        ++m_count;
    item.number = m_count;
    FillCameraText(item, cameraCount);
    FillDateText(item);
    if (m_count > kStoreSize)
        return false;
    m_store.push_back(item);
    const int index = m_count - 1;
    return index >= PageFirst() && index < PageFirst() + kPageSize;
}

int LogViewerModel::PageEnd() const {
    return std::min(PageFirst() + kPageSize, Stored());
}

bool LogViewerModel::NextPage() {
    if (!HasNextPage())
        return false;
    ++m_page;
    return true;
}

bool LogViewerModel::PreviousPage() {
    if (!HasPreviousPage())
        return false;
    --m_page;
    return true;
}
