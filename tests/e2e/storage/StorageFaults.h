#pragma once
// The storage faults brought about on a folder the program writes into: the disk filling up (a
// file size limit on this process, see FileSizeLimit.h), the folder removed with what it holds, and
// the folder renamed. Each test takes the fault away again to show the program goes on working.
#include "FileSizeLimit.h"

#include <QDir>
#include <QString>
#include <optional>

enum class StorageFault { DiskFull, FolderRemoved, FolderRenamed };

struct StorageFaultCase {
    const char* what;
    StorageFault fault;
};

inline constexpr StorageFaultCase kStorageFaults[] = {
    {"disk full", StorageFault::DiskFull},
    {"folder removed", StorageFault::FolderRemoved},
    {"folder renamed", StorageFault::FolderRenamed},
};

class FolderFault {
public:
    // `room`: the size no file may grow past while the disk is full.
    FolderFault(StorageFault fault, QString folder, rlim_t room)
        : m_fault(fault), m_folder(std::move(folder)), m_room(room) {}
    ~FolderFault() { Heal(); }
    FolderFault(const FolderFault&) = delete;
    FolderFault& operator=(const FolderFault&) = delete;

    // A full disk is full from the start; a folder goes while its files are being written.
    bool BeforeWriting() const { return m_fault == StorageFault::DiskFull; }

    bool Inflict() {
        switch (m_fault) {
        case StorageFault::DiskFull:
            m_limit.emplace(m_room);
            return m_limit->IsSet();
        case StorageFault::FolderRemoved:
            return QDir(m_folder).removeRecursively();
        case StorageFault::FolderRenamed:
            QDir(Moved()).removeRecursively();
            return QDir().rename(m_folder, Moved());
        }
        return false;
    }
    // The folder as it was before the fault, with the files written before it where they are kept.
    void Heal() {
        m_limit.reset();
        if (m_fault == StorageFault::FolderRenamed && QDir(Moved()).exists() && !QDir(m_folder).exists())
            QDir().rename(Moved(), m_folder);
        QDir().mkpath(m_folder);
    }

    // Where the files written before the fault are now; empty when they went with their folder.
    QString KeptIn() const {
        switch (m_fault) {
        case StorageFault::DiskFull:
            return m_folder;
        case StorageFault::FolderRemoved:
            return QString();
        case StorageFault::FolderRenamed:
            return Moved();
        }
        return QString();
    }
    // A file of the folder, where the fault left it.
    QString KeptPath(const QString& path) const {
        const QString in = KeptIn();
        return in.isEmpty() ? QString() : QDir(in).filePath(QDir(m_folder).relativeFilePath(path));
    }

private:
    QString Moved() const { return m_folder + QStringLiteral("-moved"); }

    StorageFault m_fault;
    QString m_folder;
    rlim_t m_room;
    std::optional<FileSizeLimit> m_limit;
};
