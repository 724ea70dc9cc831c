// The black-box face of a session that the Windows programs run under Wine as well (the coexist
// sessions, the page checks): one test per case, each fault the session found one failure.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scratch_dir.h"

namespace session_cases {

// Runs `session` in a scratch folder of its own; every line it returns is a failure.
template <typename Session> void ExpectNoFaults(Session session) {
    ScratchDir dir;
    for (const std::string& fault : session())
        ADD_FAILURE() << fault;
}

// A case's test name: its id.
template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
    return param.param.id;
}

} // namespace session_cases
