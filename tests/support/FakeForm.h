#pragma once

#include "ControlNames.h"
#include "core/MemoryForm.h"

namespace vesk::test {

// The main window in memory: the core's own form.
using FakeForm = core::MemoryForm;

}  // namespace vesk::test
