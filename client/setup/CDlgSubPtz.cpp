/*
 * Builds a camera's address, protocol, baud rate and properties controls and keeps them in four
 * parallel vectors. The accessors index these by camera, so rows have to be added in camera order
 * and cleared together. A click on the properties button passes the row's camera on to the
 * openProperties callback.
 */
#include "setup/CDlgSubPtz.h"

#include "controls/CNumberEdit.h"
#include "setup/SetupEncodings.h"

#include <QComboBox>
#include <QPushButton>

void CDlgSubPtz::BuildRow(int camera, QWidget* content, int left, int top) {
    const QString n = QString::number(camera + 1);
    auto* address = new CNumberEdit(content);
    address->SetLimit(3);
    address->SetMax(255);
    address->setGeometry(left, top, 46, kRowHeight);
    address->setAccessibleName(QStringLiteral("Camera %1 PTZ address").arg(n));
    // The protocol list stays empty here, unlike the baud rates, which are filled in below.
    auto* protocol = new QComboBox(content);
    protocol->setGeometry(left + 52, top, 90, kRowHeight);
    protocol->setAccessibleName(QStringLiteral("Camera %1 PTZ protocol").arg(n));
    auto* baud = new QComboBox(content);
    baud->addItems(SetupEncodings::BaudRates());
    baud->setGeometry(left + 148, top, 66, kRowHeight);
    baud->setAccessibleName(QStringLiteral("Camera %1 baud rate").arg(n));
    auto* properties = new QPushButton(QStringLiteral("..."), content);
    properties->setGeometry(left + 220, top, 26, kRowHeight);
    properties->setAccessibleName(QStringLiteral("Camera %1 PTZ properties").arg(n));
    properties->setToolTip(QStringLiteral("PTZ Properties"));
    // On the click rather than the press: a modal dialog opened on the press would keep the
    // button held down under it.
    connect(properties, &QPushButton::clicked, this, [this, camera] {
        // Looked up at the click, so the callback may be set after the rows exist; calling an
        // empty one would throw.
        if (openProperties)
            openProperties(camera);
    });
    m_address.push_back(address);
    m_protocol.push_back(protocol);
    m_baud.push_back(baud);
    m_properties.push_back(properties);
}

void CDlgSubPtz::ClearRows() {
    m_address.clear();
    m_protocol.clear();
    m_baud.clear();
    m_properties.clear();
}
