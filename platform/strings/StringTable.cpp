#include "strings/StringTable.h"

const StringEntry* StringTable::Find(int id) const {
    for (const StringEntry& e : m_entries)
        if (e.id == id)
            return &e;
    return nullptr;
}

QString StringTable::Text(int id) const {
    const StringEntry* e = Find(id);
    return e ? QString::fromUtf8(e->text) : QString();
}

bool StringTable::Has(int id) const {
    return Find(id) != nullptr;
}
