// The plug-in against the host's pages as the game's loader maps them, with vantorel.so: the checks
// of tests/pages/page_checks.h, which run with Vantorel.asi under Wine too (Wine.Pages).
#include <gtest/gtest.h>

#include "scratch_dir.h"
#include "tests/pages/page_checks.h"

namespace {

class Pages : public ::testing::TestWithParam<pages::Check> {};

TEST_P(Pages, StartUpReadsOnlyWhatIsReadable) {
    ScratchDir dir;
    for (const std::string& fault : pages::Run(GetParam()))
        ADD_FAILURE() << fault;
}

std::string CheckName(const ::testing::TestParamInfo<pages::Check>& param) {
    return param.param.id;
}

INSTANTIATE_TEST_SUITE_P(Loader, Pages, ::testing::ValuesIn(pages::kChecks), CheckName);

} // namespace
