#pragma once

#include <QStringList>

// Test suites with the Qt test main fail a test whenever a catalogue message reaches a receiver
// without a handler for it. A test that posts such a message on purpose holds one of these: while
// it lives, the reports are collected here instead.
class CapturedUnhandledMessages {
public:
    CapturedUnhandledMessages();
    ~CapturedUnhandledMessages();
    CapturedUnhandledMessages(const CapturedUnhandledMessages&) = delete;
    CapturedUnhandledMessages& operator=(const CapturedUnhandledMessages&) = delete;

    QStringList Reports() const;
};
