#include "settings/StateFile.h"

// Placeholder bodies; the settings work replaces them.
namespace vesk::settings {
void SaveStateFile(core::Session&) {}
void LoadStateFile(core::Session&) {}
void btnZHLTClick(core::Session&) {}
void SaveWadList(core::Session&) {}
void LoadWadList(core::Session&) {}
void btnWADAddClick(core::Session&) {}
void btnWADDelClick(core::Session&) {}
void btnStoreClick(core::Session&) {}
void btnRetrieveClick(core::Session&) {}
void btnSetDelClick(core::Session&) {}
void RefreshSettingsList(core::Session&) {}
}  // namespace vesk::settings
