#pragma once
// Makes sure the "Logs" folder beside the program exists; every CIniFile owns one. The folder is
// the recorder software's; kiln writes nothing into it.

#include <QString>
#include <functional>

class CLogHome {
public:
    // Receives the two failure messages (text, caption). Set once by the program before any burn
    // runs; it may be called from the burn worker thread.
    using Reporter = std::function<void(const QString& text, const QString& caption)>;
    static void SetReporter(Reporter reporter);

    CLogHome();

    bool Ok() const { return ok_; }
    const QString& Folder() const { return folder_; }

private:
    bool ok_ = true;
    QString folder_;
};
