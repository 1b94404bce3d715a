#include "net/SocketLibrary.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Winsock must be started before the first socket of any test (nothing to do on POSIX).
class SocketLibraryEnvironment : public ::testing::Environment {
public:
    void SetUp() override { library = std::make_unique<ZARN::SocketLibrary>(); }
    void TearDown() override { library.reset(); }

private:
    std::unique_ptr<ZARN::SocketLibrary> library;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new SocketLibraryEnvironment);

} // namespace
