#include "support/Sandbox.h"

#include <gmock/gmock.h>

namespace {

/// Lets the tests of one process behave as they do under ctest, where each has its own.
class SandboxCleaner final : public testing::EmptyTestEventListener {
public:
    explicit SandboxCleaner(const vorn::test::Sandbox& sandboxToClear) : sandbox(sandboxToClear) {}

    void OnTestEnd(const testing::TestInfo&) override { sandbox.clear(); }

private:
    const vorn::test::Sandbox& sandbox;
};

} // namespace

int main(int argc, char** argv) {
    const vorn::test::Sandbox sandbox;
    testing::InitGoogleMock(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new SandboxCleaner(sandbox));
    return RUN_ALL_TESTS();
}
