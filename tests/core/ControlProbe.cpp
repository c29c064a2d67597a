// Compiled three ways: as written it must build; with VESK_PROBE_MISSPELT or
// VESK_PROBE_WRONG_KIND it must not, which the build test checks.
#include "core/Form.h"

namespace vesk::test {

bool probe(const core::Form& form) {
#if defined(VESK_PROBE_MISSPELT)
    return form.text(controls::edMAPP).empty();
#elif defined(VESK_PROBE_WRONG_KIND)
    return form.checked(controls::edMAP);
#else
    return form.text(controls::edMAP).empty() && form.checked(controls::btnZHLT);
#endif
}

}  // namespace vesk::test
