/*
 * Stores and reads settings through Profile and checks both the values and the registry key they
 * land under. The key comes from a given name or, without one, from the program's file name, so
 * two unnamed profiles in one process share their values. Window geometry is kept as one text of
 * four numbers, which the parameterised tests write directly and read back through loadGeometry.
 * The last test runs a helper program under two names and reads what each run stored.
 */
#include "system/Profile.h"

#include "ScratchStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace ZARN;
using namespace ZARN::test;

namespace {

// What loadGeometry gives for each number it could not read; short so that the table below stays
// legible.
constexpr int32_t D = Profile::useDefault;

class ProfileTest : public ScratchStore {};

} // namespace

TEST_F(ProfileTest, TheKeyIsNamedAfterTheProgramOrTheGivenName) {
    EXPECT_STREQ(Profile().getKeyPath(), "Software\\Tolvirra\\Application\\system_registry_tests");
    EXPECT_STREQ(Profile("Other").getKeyPath(), "Software\\Tolvirra\\Application\\Other");
}

TEST_F(ProfileTest, FirstStartCreatesTheKeyAndReadsEveryDefault) {
    // Without this check, a key left from before would make the test after the constructor pass by
    // itself.
    ASSERT_FALSE(keyExists("Software\\Tolvirra\\Application\\system_registry_tests"));
    Profile profile;
    EXPECT_TRUE(keyExists(profile.getKeyPath()));

    EXPECT_EQ(profile.getIntValue("ZarnWebServer", "port", 80), 80);
    char root[260] = "stale";
    // False means that the default was used, yet the buffer is filled all the same: "stale" must
    // be gone.
    EXPECT_FALSE(profile.getStringValue("Document", "root", "C:\\windows", root, sizeof root));
    EXPECT_STREQ(root, "C:\\windows");
    int32_t x = 1, y = 2, width = 3, height = 4;
    // With no geometry stored the result is false, and all four outputs are still overwritten with
    // the default marker.
    EXPECT_FALSE(profile.loadGeometry(x, y, width, height));
    EXPECT_EQ(x, D);
    EXPECT_EQ(y, D);
    EXPECT_EQ(width, D);
    EXPECT_EQ(height, D);
}

TEST_F(ProfileTest, TwoProfilesWithoutANameSeeEachOthersWrites) {
    Profile frame;
    Profile server;
    ASSERT_TRUE(server.setIntValue("ZarnWebServer", "port", 8080));
    ASSERT_TRUE(server.setStringValue("Document", "root", "C:\\www"));
    // The argument holds the edges left, top, right and bottom, while loadGeometry gives a size:
    // 740 - 100 = 640 and 530 - 50 = 480.
    frame.storeGeometry({100, 50, 740, 530});

    EXPECT_EQ(frame.getIntValue("ZarnWebServer", "port", 80), 8080);
    char root[260];
    EXPECT_TRUE(frame.getStringValue("Document", "root", "default", root, sizeof root));
    EXPECT_STREQ(root, "C:\\www");
    int32_t x, y, width, height;
    ASSERT_TRUE(server.loadGeometry(x, y, width, height));
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);

    // Written after frame has already been used, and in the other direction, so a value remembered
    // from an earlier read would show.
    ASSERT_TRUE(frame.setIntValue("ZarnWebServer", "port", 8081));
    EXPECT_EQ(server.getIntValue("ZarnWebServer", "port", 80), 8081);
}

TEST_F(ProfileTest, DefaultTextIsCutToTheBuffer) {
    Profile profile("Cut");
    // Room for four characters and the NUL, so "C:\windows" is cut to "C:\w".
    char buffer[5];
    EXPECT_FALSE(profile.getStringValue("Document", "root", "C:\\windows", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "C:\\w");
    // A null default counts as the empty text, and the buffer is still terminated.
    EXPECT_FALSE(profile.getStringValue("Document", "root", nullptr, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");
}

TEST_F(ProfileTest, RootsOf259CharactersFitThe260ByteBufferLongerOnesGiveTheDefault) {
    Profile profile;
    char root[260];
    ASSERT_TRUE(profile.setStringValue("Document", "root", std::string(259, 'r').c_str()));
    EXPECT_TRUE(profile.getStringValue("Document", "root", "C:\\windows", root, sizeof root));
    EXPECT_EQ(std::string(root), std::string(259, 'r'));
    // With its NUL this text needs 261 bytes. A stored text that does not fit is not cut, as a
    // default would be, but replaced by the default.
    ASSERT_TRUE(profile.setStringValue("Document", "root", std::string(260, 'r').c_str()));
    EXPECT_FALSE(profile.getStringValue("Document", "root", "C:\\windows", root, sizeof root));
    EXPECT_STREQ(root, "C:\\windows");
}

struct GeometryCase {
    const char* text;
    int32_t x, y, width, height;
};

std::ostream& operator<<(std::ostream& out, const GeometryCase& c) {
    return out << testing::PrintToString(std::string(c.text));
}

class ProfileGeometry : public ProfileTest, public testing::WithParamInterface<GeometryCase> {};

TEST_P(ProfileGeometry, ParsingStopsAtTheFirstNumberThatIsNotThere) {
    const GeometryCase& c = GetParam();
    Profile profile;
    ASSERT_TRUE(profile.setStringValue("Windows", "Geometry", c.text));
    int32_t x = 0, y = 0, width = 0, height = 0;
    // True even for texts without a single number: the result says that a geometry was stored, not
    // that it could be read in full.
    EXPECT_TRUE(profile.loadGeometry(x, y, width, height));
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
}

// After the first failure nothing more is read, even if numbers follow: the comma in "10,20 30 40"
// leaves only 10, and the lone minus in "1 - 2 3" hides the 2 and the 3. Text behind the fourth
// number is ignored.
INSTANTIATE_TEST_SUITE_P(
    Texts, ProfileGeometry,
    testing::Values(GeometryCase{"100 50 640 480", 100, 50, 640, 480},
                    GeometryCase{"10 20 300", 10, 20, 300, D},
                    GeometryCase{"-8 -8 1040 784", -8, -8, 1040, 784},
                    GeometryCase{"  1\t2\n3   4 trailing", 1, 2, 3, 4},
                    GeometryCase{"1 2 3 4 5", 1, 2, 3, 4}, GeometryCase{"10,20 30 40", 10, D, D, D},
                    GeometryCase{"x 1 2 3", D, D, D, D}, GeometryCase{"", D, D, D, D},
                    GeometryCase{"1 - 2 3", 1, D, D, D},
                    // Out of range is no number (scanf's behaviour there is undefined).
                    GeometryCase{"1 99999999999 3 4", 1, D, D, D},
                    GeometryCase{"-2147483648 2147483647 0 0", INT32_MIN, INT32_MAX, 0, 0}));

TEST_F(ProfileTest, StoreGeometryWritesPositionAndSize) {
    Profile profile;
    // Edges left of and above the origin add to the size: 1032 - (-8) = 1040 and 776 - (-8) = 784.
    profile.storeGeometry({-8, -8, 1032, 776});
    char text[128];
    ASSERT_TRUE(profile.getStringValue("Windows", "Geometry", "", text, sizeof text));
    EXPECT_STREQ(text, "-8 -8 1040 784");
}

// "Software\Tolvirra\Application\" has 30 characters, so with a name of 1020 the path would need
// 1050.
TEST_F(ProfileTest, ANameTooLongForASectionPathTouchesNoKey) {
    // The key path is cut at 1023 characters; a section below it would address a cut key.
    Profile profile(std::string(1020, 'n').c_str());
    EXPECT_FALSE(profile.setIntValue("ZarnWebServer", "port", 8080));
    // A read that cannot form the section path falls back to the default, just as for an absent
    // value.
    EXPECT_EQ(profile.getIntValue("ZarnWebServer", "port", 80), 80);
}

TEST_F(ProfileTest, ARenamedProgramUsesTheKeyOfItsNewName) {
    const TemporaryFolder scratch;
    const std::string& folder = scratch.path;
    std::string probe = programFolder() + "profile_probe" + programSuffix;
    std::string renamed = folder + "Other" + programSuffix;
    ASSERT_TRUE(copyProgram(probe, renamed));

    // Both runs write the same section and value name. If the copy used the key of the original
    // name, its text would replace the first one.
    ASSERT_EQ(runProgram(probe, {"Probe", "name", "from the probe"}), 0);
    ASSERT_EQ(runProgram(renamed, {"Probe", "name", "from Other"}), 0);

    char text[64];
    // Profiles with explicit names look into both keys, as this process has a program name of its
    // own.
    ASSERT_TRUE(Profile("profile_probe").getStringValue("Probe", "name", "", text, sizeof text));
    EXPECT_STREQ(text, "from the probe");
    ASSERT_TRUE(Profile("Other").getStringValue("Probe", "name", "", text, sizeof text));
    EXPECT_STREQ(text, "from Other");

    std::error_code ignored;
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail the test.
    std::filesystem::remove_all(folder, ignored);
}
