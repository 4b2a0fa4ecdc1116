#include "app/ModeRules.h"

SwitchVerdict CheckModeChange(ViewMode current, ViewMode next, bool searchPlaying) {
    if (next == current && current != ViewMode::Idle)
        return SwitchVerdict::SameMode;
    if (searchPlaying)
        return SwitchVerdict::PlaybackRunning;
    return SwitchVerdict::Allowed;
}

AccountRights RightsForGroup(int accountGroup, const QString& userName) {
    AccountRights rights;
    if (accountGroup < 1 || accountGroup > 3)
        return rights;
    rights.known = true;
    rights.search = accountGroup <= 2;
    rights.setupMenu = accountGroup == 1;
    rights.setupButton = accountGroup == 1 && userName == QStringLiteral("ADMIN");
    return rights;
}
