#include "KilnStrings.h"

#include "strings/StringTable.h"

namespace {

constexpr StringEntry kEnglish[] = {
    {IDS_INSTALL_BURNER, "Please install Nero CD software before using auto CD backup function"},
    {IDS_DEVICE_NOT_OPENED, "Device could not be opened"},
    {IDS_INSERT_DISC,
     "Please put in a writeable CD or DVD, press Retry to continue, or press Cancel to cancel the backup"},
    {IDS_UNKNOWN_CD_FORMAT, "Kiln() : unknown CD format"},
    {IDS_INVALID_DRIVE, "Kiln() : invalid drive"},
    {IDS_FUNCTION_NOT_ALLOWED, "Kiln() : function not allowed"},
    {IDS_DRIVE_NOT_ALLOWED, "Kiln() : drive not allowed"},
    {IDS_USER_ABORTED, "Kiln() : user aborted"},
    {IDS_BAD_MESSAGE_FILE, "Kiln() : bad message file"},
    {IDS_UNKNOWN_ERROR, "Kiln() : unknown error"},
    {IDS_CANNOT_OPEN_LIBRARY, "Cannot open NeroAPI.DLL"},
    {IDS_RETRIEVING_VERSION, "Retrieving version information."},
    {IDS_FILLING_SETTINGS, "Filling NERO_SETTINGS structure"},
    {IDS_INIT_OK, "Initialization of the NeroAPI successful."},
    {IDS_INVALID_ARGUMENTS, "The arguments are not valid."},
    {IDS_INIT_ERROR, "An error occured. The type of error cannot be determined."},
    {IDS_NO_DEVICES, "NeroGetAvailableDrivesEx() returned no available devices."},
    {IDS_FOUND_DEVICES, "Found the following devices:"},
    {IDS_DEVICE_COUNT_ZERO, "The number of available devices is 0."},
    {IDS_NOT_ENOUGH_SPACE,
     "There is not enough space to burn this compilation to this disc.\nPlease insert another disc that has "
     "enough space....\n press Retry to continue, or press Cancel to cancel the backup"},
    {IDS_BURN_FAILED, "Kiln() : burn failed"},
};

constexpr StringEntry kSpanish[] = {
    {IDS_INSERT_DISC, "Incierte por favor el CD o DVD vacío. Apriete \"Reintentar\" para continuar o "
                      "\"Cancelar\" para cancelar el backup."},
};

constexpr StringEntry kFrench[] = {
    {IDS_INSTALL_BURNER,
     "Veuillez installer le logiciel de gravure Nero avant d'utiliser la fonction de sauvegarde automatique "
     "sur CD"},
};

} // namespace

QString KilnStrings::Load(int id, QLocale::Language language) {
    // As with the system's resource lookup: the user's language when the table has the string
    // in it, the neutral (English) table otherwise.
    if (language == QLocale::Spanish) {
        if (StringTable table(kSpanish); table.Has(id))
            return table.Text(id);
    } else if (language == QLocale::French) {
        if (StringTable table(kFrench); table.Has(id))
            return table.Text(id);
    }
    return StringTable(kEnglish).Text(id);
}

QString KilnStrings::Load(int id) {
    return Load(id, QLocale().language());
}
