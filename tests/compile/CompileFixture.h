#pragma once

#include <gtest/gtest.h>

#include <string>

#include "FakeSession.h"
#include "core/Session.h"
#include "platform/PathRules.h"

namespace vesk::test {

// A session over a form with the new window's defaults, the default tool
// names and a launcher that records what it is asked to start.
struct CompileSession : FakeSession {
    explicit CompileSession(platform::PathRules rules = platform::PathRules::native()) {
        session.rules = rules;
    }
};

}  // namespace vesk::test
