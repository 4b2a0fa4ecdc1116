#pragma once

#include "logs/LogItem.h"

#include <memory>
#include <vector>

// What the log viewer holds of the latest search: the items in arrival order (the first
// kStoreSize of them), how many came, and the page of kPageSize rows shown. Plain logic; the
// dialog shows what it says.
class LogViewerModel {
public:
    static constexpr int kPageSize = 100;
    static constexpr int kStoreSize = 10000;

    LogViewerModel();

    // A new search: nothing stored, page 0.
    void Clear();

    // One arriving item: numbered, its texts filled, stored while there is room. True when it
    // belongs on the rows of the page shown (the first page, unless the operator moved on).
    bool Add(LogItem& item, int cameraCount);

    int Count() const { return m_count; }
    int Stored() const { return static_cast<int>(m_store.size()); }
    int Page() const { return m_page; }
    const LogItem& Item(int index) const { return m_store[static_cast<std::size_t>(index)]; }

    // The stored items of a page: indexes [first, end).
    int PageFirst() const { return m_page * kPageSize; }
    int PageEnd() const;

    bool HasPreviousPage() const { return m_page > 0; }
    bool HasNextPage() const { return (m_page + 1) * kPageSize < Stored(); }
    // Move to the next or previous page; false (and nothing changes) when there is none.
    bool NextPage();
    bool PreviousPage();

private:
    std::vector<LogItem> m_store; // reserved once for kStoreSize items
    int m_count = 0;              // items since the search began; may pass kStoreSize
    int m_page = 0;
};
