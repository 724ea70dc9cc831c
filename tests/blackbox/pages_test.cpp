// The plug-in against the host's pages as the game's loader maps them, with vantorel.so: the checks
// of tests/pages/page_checks.h, which run with Vantorel.asi under Wine too (Wine.Pages).
#include <gtest/gtest.h>

#include "session_cases.h"
#include "tests/pages/page_checks.h"

namespace {

class Pages : public ::testing::TestWithParam<pages::Check> {};

TEST_P(Pages, StartUpReadsOnlyWhatIsReadable) {
    session_cases::ExpectNoFaults([this] { return pages::Run(GetParam()); });
}

INSTANTIATE_TEST_SUITE_P(Loader, Pages, ::testing::ValuesIn(pages::kChecks),
                         session_cases::CaseName<pages::Check>);

} // namespace
