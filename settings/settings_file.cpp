#include "settings/settings_record.h"

namespace vt {

SettingsRecordBlock SettingsRecord;
uint8_t settingsWindowOpen;

} // namespace vt
