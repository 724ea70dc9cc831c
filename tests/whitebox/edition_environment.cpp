// The white-box tests run parts of the plug-in without its start-up, in a host laid for edition 1.0:
// the running edition is set once, before any test, as start-up sets it.
#include <gtest/gtest.h>

#include "kit/host_address.h"
#include "plugin/startup.h"
#include "sim/host/image.h"

namespace {

class RunningEdition : public ::testing::Environment {
  public:
    void SetUp() override {
        sim::LayHostImage(sim::kEdition10);
        vt::SetHostVersion(vt::RecogniseHostEdition());
        ASSERT_EQ(vt::HostVersion(), vt::kEdition10);
    }
};

[[maybe_unused]] ::testing::Environment* const kRunningEdition =
    ::testing::AddGlobalTestEnvironment(new RunningEdition);

} // namespace
