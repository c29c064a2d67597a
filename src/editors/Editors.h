#pragma once

#include "core/Session.h"

// The batch editor (memoBAT) and the RAD lights-file editor (memoRAD).
namespace vesk::editors {

void btnBATOpenClick(core::Session& s);
void SpeedButton12Click(core::Session& s);  // save the batch
void btnCutClick(core::Session& s);
void btnCopyClick(core::Session& s);
void SpeedButton10Click(core::Session& s);  // paste into the batch
void btnRADOpenClick(core::Session& s);
void btnRADSaveClick(core::Session& s);
void btnRADCutClick(core::Session& s);
void btnRADCopyClick(core::Session& s);
void btnRADPasteClick(core::Session& s);

}  // namespace vesk::editors
