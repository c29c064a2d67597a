#pragma once

#include "core/Session.h"
#include "editors/AreaFile.h"
#include "editors/AreaText.h"
#include "editors/RtfText.h"

// The batch editor (memoBAT) and the RAD lights-file editor (memoRAD).
namespace vesk::editors {

// Open a file into the area, replacing its text; save the area to a file.
void btnBATOpenClick(core::Session& s);
// The batch page's save: the window connects SpeedButton12 to it directly.
void saveBatchPage(core::Session& s);
void btnRADOpenClick(core::Session& s);
void btnRADSaveClick(core::Session& s);

// Clipboard commands on the area's selection, whichever control has the focus.
void btnCutClick(core::Session& s);
void btnCopyClick(core::Session& s);
// The batch page's paste: the window connects SpeedButton10 to it directly.
void pasteIntoBatchPage(core::Session& s);
void btnRADCutClick(core::Session& s);
void btnRADCopyClick(core::Session& s);
void btnRADPasteClick(core::Session& s);

}  // namespace vesk::editors
