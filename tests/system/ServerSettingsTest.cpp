/*
 * Checks how ServerSettings takes its values from a Profile, changes them and stores them again.
 * The tests put raw values into the profile and look at what load makes of them, or go the other
 * way through change and save and read the profile directly. Persistence is checked with a second
 * ServerSettings object, so that the answer comes from the store and not from memory. The switches
 * share two helpers driven by a small table of names and member pointers, while the tray also has
 * a test for its separate saveTray.
 */
#include "system/ServerSettings.h"

#include "system/Profile.h"

#include "ScratchStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace ZARN;
using namespace ZARN::test;

namespace {

class ServerSettingsTest : public ScratchStore {
protected:
    // Returns a std::string copy, because the text of the local String is gone once the function
    // returns.
    std::string defaultRoot() const {
        String root;
        ServerSettings::getDefaultDocumentRoot(root);
        return root.getContents();
    }

    Profile profile;
};

} // namespace

TEST_F(ServerSettingsTest, FirstStartGivesThePlatformDefaults) {
    ServerSettings settings(profile);
    settings.load();
    EXPECT_EQ(settings.getPort(), ServerSettings::getDefaultPort());
    EXPECT_EQ(settings.getDocumentRoot(), defaultRoot());
    // Without this, two empty texts would satisfy the comparison above.
    EXPECT_FALSE(defaultRoot().empty());
}

// A first start is one with neither port nor root stored; the other values do not count.
TEST_F(ServerSettingsTest, AFirstStartIsOneWithNeitherPortNorRootStored) {
    struct Case {
        const char* name; // of the case's own profile, which starts empty
        const char* section;
        const char* value; // stored as an integer 1, except the root, a text; null for none
        bool firstStart;
    };
    const Case cases[] = {
        {"first_start_nothing", nullptr, nullptr, true},
        {"first_start_listing", "Document", "listing", true},
        {"first_start_local_only", "ZarnWebServer", "localOnly", true},
        {"first_start_log_file", "Document", "logFile", true},
        {"first_start_port", "ZarnWebServer", "port", false},
        {"first_start_root", "Document", "root", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A profile for each case keeps the rows apart: a port left by one row would make the next
        // row's false come from the wrong value.
        Profile own(c.name);
        if (c.value != nullptr) {
            // root and logFile are stored as the text "/srv"; listing, localOnly and port as the
            // integer 1.
            const bool text = std::string(c.value) == "root" || std::string(c.value) == "logFile";
            ASSERT_TRUE(text ? own.setStringValue(c.section, c.value, "/srv")
                             : own.setIntValue(c.section, c.value, 1));
        }
        ServerSettings settings(own);
        EXPECT_FALSE(settings.isFirstStart()) << "not before load";
        settings.load();
        EXPECT_EQ(settings.isFirstStart(), c.firstStart);
    }
}

TEST_F(ServerSettingsTest, LoadReadsWhatTheDialogStored) {
    ASSERT_TRUE(profile.setIntValue("ZarnWebServer", "port", 8181));
    ASSERT_TRUE(profile.setStringValue("Document", "root", "/srv/www"));
    ServerSettings settings(profile);
    settings.load();
    EXPECT_EQ(settings.getPort(), 8181);
    EXPECT_STREQ(settings.getDocumentRoot(), "/srv/www");
}

TEST_F(ServerSettingsTest, UnusableStoredValuesGiveTheDefaults) {
    // Cut to 16 bits, 70000 would become 4464, -1 would become 65535 and 65536 would become 0, so
    // the range has to be checked before narrowing.
    for (int32_t port : {70000, -1, 65536}) {
        ASSERT_TRUE(profile.setIntValue("ZarnWebServer", "port", port));
        ServerSettings settings(profile);
        settings.load();
        EXPECT_EQ(settings.getPort(), ServerSettings::getDefaultPort()) << port;
    }
    ASSERT_TRUE(profile.setStringValue("ZarnWebServer", "port", "8080")); // a text, not a number
    // With its terminator this text needs 261 bytes, one more than the buffer for the root holds.
    ASSERT_TRUE(profile.setStringValue("Document", "root", std::string(260, 'r').c_str()));
    ServerSettings settings(profile);
    settings.load();
    EXPECT_EQ(settings.getPort(), ServerSettings::getDefaultPort());
    EXPECT_EQ(settings.getDocumentRoot(), defaultRoot());
}

TEST_F(ServerSettingsTest, AFailedCheckChangesNothing) {
    const TemporaryFolder scratch;
    const std::string& folder = scratch.path;
    ServerSettings settings(profile);
    settings.load();
    uint16_t port = settings.getPort();
    // A copy of the text, since a kept pointer could end up being compared with itself after a
    // change in place.
    std::string root = settings.getDocumentRoot();

    EXPECT_STREQ(settings.change("65536", folder.c_str()), "Invalid port number.");
    // The port is good here and only the root fails, which catches a change that takes over the
    // port before it has checked the root.
    EXPECT_STREQ(settings.change("8080", (folder + "missing").c_str()),
                 "Document root path does not exist.");
    EXPECT_EQ(settings.getPort(), port);
    EXPECT_EQ(settings.getDocumentRoot(), root);
    // Neither load nor a refused change may create the section's key.
    EXPECT_FALSE(keyExists("Software\\Tolvirra\\Application\\system_registry_tests\\Document"));
}

TEST_F(ServerSettingsTest, ChangedSettingsAreSavedAndSurviveANewStart) {
    const TemporaryFolder scratch;
    const std::string& folder = scratch.path;
    {
        ServerSettings settings(profile);
        settings.load();
        ASSERT_EQ(settings.change("8080", folder.c_str()), nullptr);
        EXPECT_TRUE(settings.save());
    }
    // Built like the fixture's profile, it reads the same place, but shares no object with the
    // settings that were saved.
    Profile another;
    ServerSettings next(another);
    next.load();
    EXPECT_EQ(next.getPort(), 8080);
    EXPECT_EQ(next.getDocumentRoot(), folder);

    // A null text keeps the current value.
    ASSERT_EQ(next.change("9090", nullptr), nullptr);
    EXPECT_EQ(next.getDocumentRoot(), folder);
    // This needs the default root to exist on the machine, because change refuses a missing
    // folder.
    ASSERT_EQ(next.change(nullptr, defaultRoot().c_str()), nullptr);
    EXPECT_EQ(next.getPort(), 9090);
}

namespace {

// A switch of the settings: where it is stored, how it is read and changed.
struct Switch {
    const char* section;
    const char* value;
    // Pointers to members, called as (settings.*option.get)(), so that one helper can serve
    // several switches.
    bool (ServerSettings::*get)() const;
    void (ServerSettings::*change)(bool);
};

const Switch listingSwitch = {"Document", "listing", &ServerSettings::getListing,
                              &ServerSettings::changeListing};
const Switch localOnlySwitch = {"ZarnWebServer", "localOnly", &ServerSettings::getLocalOnly,
                                &ServerSettings::changeLocalOnly};
// Used only with expectOnOnlyForAStoredOne; storing the tray goes through saveTray and has its own
// test.
const Switch traySwitch = {"ZarnWebServer", "tray", &ServerSettings::getTray,
                           &ServerSettings::changeTray};

// Only a stored integer 1 turns a switch on; anything else, damaged or absent, is off.
void expectOnOnlyForAStoredOne(Profile& profile, const Switch& option) {
    // The absent row must stay first: the rows share one profile and nothing is removed between
    // them, so after the row that stores 1 it would read as on.
    const struct {
        const char* what;
        bool store;
        int32_t value;    // stored as an integer, unless text is set
        const char* text; // stored as a text instead
        bool on;
    } cases[] = {
        {"absent", false, 0, nullptr, false},    {"one", true, 1, nullptr, true},
        {"zero", true, 0, nullptr, false},       {"another number", true, 2, nullptr, false},
        {"minus one", true, -1, nullptr, false}, {"a text", true, 0, "1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.text != nullptr) {
            ASSERT_TRUE(profile.setStringValue(option.section, option.value, c.text));
        } else if (c.store) {
            ASSERT_TRUE(profile.setIntValue(option.section, option.value, c.value));
        }
        ServerSettings settings(profile);
        settings.load();
        EXPECT_EQ((settings.*option.get)(), c.on);
    }
}

// Saved as 0 or 1 where it is read from, and read back; the other switch stays off.
void expectSavedAsZeroOrOne(Profile& profile, const Switch& option, const Switch& other) {
    // On comes before off, so that the second round finds a stored 1 and save has to overwrite it
    // with 0 rather than leave it out.
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        ServerSettings settings(profile);
        settings.load();
        (settings.*option.change)(on);
        ASSERT_TRUE(settings.save());
        // The fallback 7 is neither 0 nor 1, so a value that was never written fails here and on
        // the next line.
        EXPECT_EQ(profile.getIntValue(option.section, option.value, 7), on ? 1 : 0);
        EXPECT_EQ(profile.getIntValue(other.section, other.value, 7), 0);
        ServerSettings again(profile);
        again.load();
        EXPECT_EQ((again.*option.get)(), on);
        EXPECT_FALSE((again.*other.get)());
    }
}

} // namespace

TEST_F(ServerSettingsTest, TheListingIsOnOnlyForAStoredOne) {
    expectOnOnlyForAStoredOne(profile, listingSwitch);
}

TEST_F(ServerSettingsTest, TheListingIsSavedAsZeroOrOneBesideTheRoot) {
    // The two switches lie in different sections, so a save that wrote only one section would be
    // noticed.
    expectSavedAsZeroOrOne(profile, listingSwitch, localOnlySwitch);
}

TEST_F(ServerSettingsTest, ThisComputerOnlyIsOnOnlyForAStoredOne) {
    expectOnOnlyForAStoredOne(profile, localOnlySwitch);
}

TEST_F(ServerSettingsTest, ThisComputerOnlyIsSavedAsZeroOrOneBesideThePort) {
    expectSavedAsZeroOrOne(profile, localOnlySwitch, listingSwitch);
}

TEST_F(ServerSettingsTest, TheTrayIsOnOnlyForAStoredOne) {
    expectOnOnlyForAStoredOne(profile, traySwitch);
}

// The tray is toggled from the menu and stored at once, alone; the settings dialog's OK saves
// settings that never read it, and must leave it as it was.
TEST_F(ServerSettingsTest, TheTrayIsStoredAloneBesideThePortAndTheDialogsSaveKeepsIt) {
    ServerSettings first(profile);
    first.load();
    first.changeTray(true);
    ASSERT_TRUE(first.saveTray());
    int32_t other = 0;
    // findIntValue tells whether a value is there at all, which shows that saveTray wrote no port,
    // not even a default one.
    EXPECT_FALSE(profile.findIntValue("ZarnWebServer", "port", other));
    EXPECT_FALSE(profile.findIntValue("ZarnWebServer", "localOnly", other));
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        ServerSettings settings(profile);
        settings.load();
        settings.changeTray(on);
        ASSERT_TRUE(settings.saveTray());
        EXPECT_EQ(profile.getIntValue("ZarnWebServer", "tray", 7), on ? 1 : 0);

        // There is no load here, so this object has not seen the stored tray. In the round with 1
        // stored, a save that wrote its own idea of the tray could lose it.
        ServerSettings dialog(profile);
        ASSERT_EQ(dialog.change("8081", defaultRoot().c_str()), nullptr);
        ASSERT_TRUE(dialog.save());
        ServerSettings again(profile);
        again.load();
        EXPECT_EQ(again.getTray(), on);
        EXPECT_EQ(profile.getIntValue("ZarnWebServer", "tray", 7), on ? 1 : 0);
    }
}

TEST_F(ServerSettingsTest, TheLogFileIsStoredAsATextBesideTheRootAndEmptyMeansNone) {
    {
        ServerSettings settings(profile);
        settings.load();
        EXPECT_STREQ(settings.getLogFile(), "") << "none until one is chosen";
    }
    const std::string folder = makeTemporaryFolder();
    // The path comes first, so that the empty text has to replace a stored one.
    for (const std::string& path : {folder + "server.log", std::string()}) {
        SCOPED_TRACE(path);
        ServerSettings settings(profile);
        settings.load();
        ASSERT_EQ(settings.changeLogFile(path.c_str()), nullptr);
        ASSERT_TRUE(settings.save());
        char stored[ServerSettings::rootSize] = "";
        // The fallback "absent" tells a stored empty text from no value.
        EXPECT_TRUE(profile.getStringValue("Document", "logFile", "absent", stored, sizeof stored));
        EXPECT_EQ(stored, path);
        ServerSettings again(profile);
        again.load();
        EXPECT_EQ(again.getLogFile(), path);
    }
    std::filesystem::remove_all(folder);
}
