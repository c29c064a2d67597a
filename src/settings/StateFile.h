#pragma once

#include "core/Session.h"

// The state file "vesk.ini" in ProgramDir, the tool sets, the WAD list and
// the stored settings.
namespace vesk::settings {

void SaveStateFile(core::Session& s);
void LoadStateFile(core::Session& s);
void btnZHLTClick(core::Session& s);

void SaveWadList(core::Session& s);
void LoadWadList(core::Session& s);
void btnWADAddClick(core::Session& s);
void btnWADDelClick(core::Session& s);

void btnStoreClick(core::Session& s);
void btnRetrieveClick(core::Session& s);
void btnSetDelClick(core::Session& s);
void RefreshSettingsList(core::Session& s);

}  // namespace vesk::settings
