// Vantorel beside another plug-in, loaded before it and after it, with vantorel.so: the session of
// tests/coexist/coexist_session.h, which runs with Vantorel.asi under Wine too (Wine.Coexist).
#include <gtest/gtest.h>

#include "session_cases.h"
#include "tests/coexist/coexist_session.h"

namespace {

class Coexist : public ::testing::TestWithParam<coexist::Case> {};

TEST_P(Coexist, NothingOfTheOtherPluginIsBroken) {
    session_cases::ExpectNoFaults([this] { return coexist::RunSession(GetParam()); });
}

INSTANTIATE_TEST_SUITE_P(Orders, Coexist, ::testing::ValuesIn(coexist::kCases),
                         session_cases::CaseName<coexist::Case>);

} // namespace
