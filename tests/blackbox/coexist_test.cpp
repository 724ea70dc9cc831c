// Vantorel beside another plug-in, loaded before it and after it, with vantorel.so: the session of
// tests/coexist/coexist_session.h, which runs with Vantorel.asi under Wine too (Wine.Coexist).
#include <gtest/gtest.h>

#include "scratch_dir.h"
#include "tests/coexist/coexist_session.h"

namespace {

class Coexist : public ::testing::TestWithParam<coexist::Case> {};

TEST_P(Coexist, NothingOfTheOtherPluginIsBroken) {
    ScratchDir dir;
    for (const std::string& fault : coexist::RunSession(GetParam()))
        ADD_FAILURE() << fault;
}

std::string CaseName(const ::testing::TestParamInfo<coexist::Case>& param) {
    return param.param.id;
}

INSTANTIATE_TEST_SUITE_P(Orders, Coexist, ::testing::ValuesIn(coexist::kCases), CaseName);

} // namespace
