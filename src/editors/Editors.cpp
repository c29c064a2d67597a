#include "editors/Editors.h"

// Placeholder bodies; the editors work replaces them.
namespace vesk::editors {
void btnBATOpenClick(core::Session&) {}
void SpeedButton12Click(core::Session&) {}
void btnCutClick(core::Session&) {}
void btnCopyClick(core::Session&) {}
void SpeedButton10Click(core::Session&) {}
void btnRADOpenClick(core::Session&) {}
void btnRADSaveClick(core::Session&) {}
void btnRADCutClick(core::Session&) {}
void btnRADCopyClick(core::Session&) {}
void btnRADPasteClick(core::Session&) {}
}  // namespace vesk::editors
