// Every core measures the processor's clock when it is created, a fifth of
// a second at least and more on a busy machine; the test programs that
// create cores take their samples from this stand-in instead.
#include <gtest/gtest.h>

#include "base/Processor.h"

namespace {

class FastCpuSampler : public ::testing::Environment {
 public:
  void SetUp() override { SetCpuSampler([] { return CpuSample{1000u * 60000u, 60000u}; }); }
};

const ::testing::Environment* const kFastCpuSampler = ::testing::AddGlobalTestEnvironment(new FastCpuSampler);

}  // namespace
