#include "connection/CameraInfoTable.h"

namespace {
bool InRange(int slot, int camera) {
    return slot >= 0 && slot < 16 && camera >= 0 && camera < DVR_MAX_CAMERAS;
}
} // namespace

void CameraInfoTable::Set(int slot, const _sDVR_CAMERA_INFO& info) {
    if (slot < 0 || slot >= kSlots)
        return;
    std::lock_guard lock(m_lock);
    m_entries[slot].valid = true;
    m_entries[slot].info = info;
}

void CameraInfoTable::Clear(int slot) {
    if (slot < 0 || slot >= kSlots)
        return;
    std::lock_guard lock(m_lock);
    m_entries[slot] = Entry{};
}

bool CameraInfoTable::Has(int slot) const {
    if (slot < 0 || slot >= kSlots)
        return false;
    std::lock_guard lock(m_lock);
    return m_entries[slot].valid;
}

QString CameraInfoTable::Title(int slot, int camera) const {
    if (!InRange(slot, camera))
        return QString();
    std::lock_guard lock(m_lock);
    const _sDVR_CAMERA_ENTRY& c = m_entries[slot].info.cameras[camera];
    return m_entries[slot].valid ? QString::fromUtf8(c.title, qstrnlen(c.title, sizeof c.title)) : QString();
}

bool CameraInfoTable::IsCovert(int slot, int camera) const {
    if (!InRange(slot, camera))
        return false;
    std::lock_guard lock(m_lock);
    return m_entries[slot].valid && m_entries[slot].info.cameras[camera].covert != 0;
}
