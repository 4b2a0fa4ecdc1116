#pragma once

#include <QString>

// The licence agreement the About box shows.
QString AboutLicenceText();
