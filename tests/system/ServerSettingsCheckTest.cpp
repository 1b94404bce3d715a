#include "system/ServerSettings.h"

#include "ScratchStore.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace ZARN;
using namespace ZARN::test;

namespace {

struct PortCase {
    const char* text;
    bool valid;
    uint16_t port;
};

std::ostream& operator<<(std::ostream& out, const PortCase& c) {
    return out << testing::PrintToString(std::string(c.text));
}

class PortCheck : public testing::TestWithParam<PortCase> {};

} // namespace

namespace {

// A check of a port text as both checks answer: null and the value, or the message and the
// value untouched.
void expectPortCheck(const char* (*check)(const char*, uint16_t&), const PortCase& c) {
    uint16_t port = 1234;
    const char* message = check(c.text, port);
    if (c.valid) {
        EXPECT_EQ(message, nullptr);
        EXPECT_EQ(port, c.port);
    } else {
        EXPECT_STREQ(message, "Invalid port number.");
        EXPECT_EQ(port, 1234);
    }
}

} // namespace

TEST_P(PortCheck, ConvertsLikeAtoiAndAcceptsOnly0To65535) {
    expectPortCheck(ServerSettings::checkPort, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PortCheck,
    testing::Values(PortCase{"8080", true, 8080}, PortCase{"65535", true, 65535},
                    PortCase{"65536", false, 0}, PortCase{"0", true, 0},
                    PortCase{"", true, 0}, // an empty field gives 0, which passes
                    PortCase{"-1", false, 0}, PortCase{" 42abc", true, 42}, PortCase{"+7", true, 7},
                    PortCase{"abc", true, 0},
                    PortCase{"4294967376", false, 0}, // would be 80 if it wrapped
                    PortCase{"99999999999999999999999", false, 0}));

class PortArgumentCheck : public testing::TestWithParam<PortCase> {};

TEST_P(PortArgumentCheck, AcceptsOnlyDigitsFrom0To65535) {
    expectPortCheck(ServerSettings::checkPortArgument, GetParam());
}

// What atoi would take from a command line is a typing error there: refused, not served on
// some other port.
INSTANTIATE_TEST_SUITE_P(
    Texts, PortArgumentCheck,
    testing::Values(PortCase{"8080", true, 8080}, PortCase{"0", true, 0},
                    PortCase{"65535", true, 65535}, PortCase{"0080", true, 80},
                    PortCase{"000000000000000000080", true, 80}, PortCase{"65536", false, 0},
                    PortCase{"4294967376", false, 0}, PortCase{"99999999999999999999999", false, 0},
                    PortCase{"", false, 0}, PortCase{"abc", false, 0}, PortCase{"80abc", false, 0},
                    PortCase{" 80", false, 0}, PortCase{"80 ", false, 0}, PortCase{"+80", false, 0},
                    PortCase{"-0", false, 0}, PortCase{"0x50", false, 0},
                    PortCase{"8\n", false, 0}));

TEST(PortArgumentCheck, NullIsRefused) {
    uint16_t port = 1234;
    EXPECT_STREQ(ServerSettings::checkPortArgument(nullptr, port), "Invalid port number.");
    EXPECT_EQ(port, 1234);
}

// A plain file is refused: requests below it could only ever be answered with 404.
TEST(RootCheck, OnlyAnExistingDirectoryPasses) {
    std::string folder = makeTemporaryFolder();
    std::string file = folder + "index.html";
    std::ofstream(file) << "<html></html>";

    EXPECT_EQ(ServerSettings::checkDocumentRoot(folder.c_str()), nullptr);
    for (const std::string& bad : {file, folder + "missing", std::string()}) {
        EXPECT_STREQ(ServerSettings::checkDocumentRoot(bad.c_str()),
                     "Document root path does not exist.");
    }
    EXPECT_STREQ(ServerSettings::checkDocumentRoot(nullptr), "Document root path does not exist.");
    std::filesystem::remove_all(folder);
}

TEST(RootCheck, ARootTooLongToBeReadBackIsRefused) {
    // An existing folder whose path does not fit the 260-byte buffer the root is read into.
    std::string folder = makeTemporaryFolder();
    std::string path = folder;
    while (path.size() < ServerSettings::rootSize) {
        path += std::string(40, 'd') + "/";
    }
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) {
        GTEST_SKIP() << "cannot make a path of " << path.size() << " characters here";
    }
    EXPECT_STREQ(ServerSettings::checkDocumentRoot(path.c_str()),
                 "Document root path does not exist.");
    std::filesystem::remove_all(folder, error);
}

// The dialog's check of the log file creates it, so that a path that cannot be written is
// refused at once and not only at the first entry.
TEST(LogFileCheck, AnEmptyTextOrAFileInAnExistingFolderPasses) {
    std::string folder = makeTemporaryFolder();
    const char* const missingFolder = "The log file cannot be created: its folder must exist.";
    const char* const notRegular = "The log file cannot be used: it is not a regular file.";
    struct Case {
        std::string path;
        const char* message; // null: it passes
    };
    const Case cases[] = {
        {"", nullptr},
        {folder + "server.log", nullptr},
        {folder + "missing/server.log", missingFolder},
        {folder, notRegular},
        {devicePath(), notRegular},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const char* message = ServerSettings::checkLogFile(c.path.c_str());
        if (c.message == nullptr) {
            EXPECT_EQ(message, nullptr);
        } else {
            EXPECT_STREQ(message, c.message);
        }
    }
    EXPECT_TRUE(std::filesystem::exists(folder + "server.log")) << "the check creates the file";
    EXPECT_EQ(ServerSettings::checkLogFile(nullptr), nullptr);

    std::filesystem::remove_all(folder);
}
