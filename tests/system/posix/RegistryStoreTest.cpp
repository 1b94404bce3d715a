// The Linux store under the registry calls: its layout and permissions, its answers for damaged
// or hand-edited files, a read-only store and two processes writing at once.
#include "system/CurrentUserRegistry.h"
#include "system/Profile.h"
#include "system/ServerSettings.h"

#include "ScratchStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ZARN;
using namespace ZARN::test;

namespace {

// The backslash form of the path that keyFolder spells as folders; the two must be changed
// together, or planted files and registry calls no longer meet.
const char* const key = "Software\\Tolvirra\\Test";

class RegistryStoreTest : public ScratchStore {
protected:
    // Asks the environment at each call, so after a test sets XDG_CONFIG_HOME anew it answers the
    // new folder, and keyFolder and valueFile follow it.
    std::string configHome() const { return getenv("XDG_CONFIG_HOME"); }
    std::string keyFolder() const {
        return configHome() + "/zarn-registry/HKEY_CURRENT_USER/Software/Tolvirra/Test/";
    }
    std::string valueFile(const char* name) const { return keyFolder() + name + ".value"; }

    // Writes a value file past the registry, with any bytes a test likes. The folders are made
    // first because nothing else has created the key yet, and the stream is a temporary, so the
    // file is closed and complete when the statement ends.
    void plant(const char* name, const std::string& content) const {
        std::filesystem::create_directories(keyFolder());
        std::ofstream(valueFile(name), std::ios::binary) << content;
    }

    static std::string contents(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Keeps the permission bits and drops the file type from st_mode. A path that cannot be
    // examined gives 0, which fails a comparison with 0700 or 0600.
    static mode_t permissions(const std::string& path) {
        struct stat info;
        return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }

    // Files of the key's folder other than values: what a write left behind.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> found;
        // With an error code a missing key folder gives an empty walk instead of an exception, so
        // a key that was never made counts as having no leftovers.
        std::error_code ignored;
        for (auto& entry : std::filesystem::directory_iterator(keyFolder(), ignored)) {
            if (entry.path().extension() != ".value") {
                found.push_back(entry.path().filename().string());
            }
        }
        return found;
    }

    CurrentUserRegistry registry;
};

} // namespace

TEST_F(RegistryStoreTest, KeysAreFoldersAndValuesAreFilesOnlyTheUserCanRead) {
    mode_t saved = umask(0); // the modes must not depend on the umask
    Profile profile("ZarnWebServer");
    bool written = profile.setIntValue("ZarnWebServer", "port", 8080) &&
                   profile.setStringValue("Document", "root", "/srv/www");
    // Restored before the assertion, because a failing ASSERT returns at once and would leave the
    // whole test program with a umask of 0.
    umask(saved);
    ASSERT_TRUE(written);

    std::string application =
        configHome() +
        "/zarn-registry/HKEY_CURRENT_USER/Software/Tolvirra/Application/ZarnWebServer";
    EXPECT_EQ(contents(application + "/ZarnWebServer/port.value"), "REG_DWORD\n8080\n");
    EXPECT_EQ(contents(application + "/Document/root.value"), "REG_SZ 8\n/srv/www\n");
    // Climbs from Document up to zarn-registry, seven folders in all. The loop ends once the path
    // is no longer than the configuration folder, which is checked by itself below.
    for (std::string folder = application + "/Document"; folder.size() > configHome().size();
         folder = std::filesystem::path(folder).parent_path().string()) {
        EXPECT_EQ(permissions(folder), 0700u) << folder;
    }
    EXPECT_EQ(permissions(configHome()), 0700u);
    EXPECT_EQ(permissions(application + "/Document/root.value"), 0600u);
}

TEST_F(RegistryStoreTest, ACarefulHandEditIsRead) {
    // The count is that of the text alone: "/srv1" has 5 bytes, and the newline closing the file
    // is not among them.
    plant("root", "REG_SZ 5\n/srv1\n");
    // Leading zeros are allowed and do not make the number octal: -0081 is -81.
    plant("port", "REG_DWORD\n-0081\n");
    // The length is given because a string built from the bare literal would stop at the NUL. The
    // head takes 9 bytes, "ab", NUL and "cd" take 5, and the last newline makes 15.
    plant("nul", std::string("REG_SZ 5\nab\0cd\n", 15));
    plant("empty", "REG_SZ 0\n\n");
    char buffer[16];
    int32_t number = 0;
    ASSERT_TRUE(registry.readString(key, "root", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "/srv1");
    ASSERT_TRUE(registry.readInteger(key, "port", &number));
    EXPECT_EQ(number, -81);
    ASSERT_TRUE(registry.readString(key, "nul", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "ab"); // the text ends at its first NUL, as in the registry
    ASSERT_TRUE(registry.readString(key, "empty", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");
}

// The content is a std::string and not a char pointer so that a case may hold NUL bytes, as the
// last one does.
struct DamageCase {
    const char* what;
    std::string content;
};

// GoogleTest prints a parameter through this operator, so a failure names its case instead of
// dumping the bytes of the structure.
std::ostream& operator<<(std::ostream& out, const DamageCase& c) {
    return out << c.what;
}

class DamagedValue : public RegistryStoreTest, public testing::WithParamInterface<DamageCase> {};

// Each damaged file is read both as text and as an integer, and both must refuse it. The outputs
// are filled beforehand because a refused read must also leave them as they were; Profile-like
// callers can then keep a default there.
TEST_P(DamagedValue, ReadsAsAbsent) {
    plant("v", GetParam().content);
    char buffer[64] = "unchanged";
    int32_t number = 42;
    EXPECT_FALSE(registry.readString(key, "v", buffer, sizeof buffer));
    EXPECT_FALSE(registry.readInteger(key, "v", &number));
    EXPECT_STREQ(buffer, "unchanged");
    EXPECT_EQ(number, 42);
}

// "/srv/www" has 8 bytes: a count of 4 leaves text over where the newline should be, and a count
// of 9 takes the newline as text and finds none after it. The integers 2147483648 and -2147483649
// lie one step outside the range of int32_t, and "8O80" holds a capital letter O. The garbage is
// given its length of 12 because its third byte is a NUL.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedValue,
    testing::Values(DamageCase{"empty", ""}, DamageCase{"textCutInItsData", "REG_SZ 8\n/srv/w"},
                    DamageCase{"textCutBeforeItsNewline", "REG_SZ 8\n/srv/www"},
                    DamageCase{"textCutInItsHead", "REG_SZ 8"},
                    DamageCase{"textLongerThanItsCount", "REG_SZ 4\n/srv/www\n"},
                    DamageCase{"textShorterThanItsCount", "REG_SZ 9\n/srv/www\n"},
                    DamageCase{"textCountHuge", "REG_SZ 99999999999999999999\n/srv\n"},
                    DamageCase{"textCountNegative", "REG_SZ -4\n/srv\n"},
                    DamageCase{"textCountMissing", "REG_SZ \n\n"},
                    DamageCase{"integerCut", "REG_DWORD\n80"},
                    DamageCase{"integerEmpty", "REG_DWORD\n\n"},
                    DamageCase{"integerTooBig", "REG_DWORD\n2147483648\n"},
                    DamageCase{"integerTooSmall", "REG_DWORD\n-2147483649\n"},
                    DamageCase{"integerWithALetter", "REG_DWORD\n8O80\n"},
                    DamageCase{"integerWithABlank", "REG_DWORD\n 80\n"},
                    DamageCase{"integerFollowedByMore", "REG_DWORD\n80\n81\n"},
                    DamageCase{"lowerCaseType", "reg_dword\n80\n"},
                    DamageCase{"unknownType", "REG_BINARY 2\n80\n"},
                    DamageCase{"garbage", std::string("\xff\xfe\x00\x01garbage\n", 12)}));

TEST_F(RegistryStoreTest, AnythingButARegularFileIsNoValue) {
    // Makes a folder under the very name a value file would have, and with it the key's folder,
    // which mkfifo on the next line needs.
    std::filesystem::create_directories(valueFile("folder"));
    ASSERT_EQ(mkfifo(valueFile("fifo").c_str(), 0600), 0);
    char buffer[16];
    int32_t number;
    EXPECT_FALSE(registry.readString(key, "folder", buffer, sizeof buffer));
    EXPECT_FALSE(registry.readInteger(key, "fifo", &number)); // and does not wait for a writer
    EXPECT_FALSE(registry.writeString(key, "folder", "x"));
    EXPECT_TRUE(std::filesystem::is_directory(valueFile("folder")));
    // The folder and the FIFO both end in .value and are not counted, so whatever is found here
    // comes from the refused write. The check has to stand before the file Blocked is made, which
    // would be counted.
    EXPECT_TRUE(leftovers().empty());

    // A file where a key's folder should be.
    std::ofstream(keyFolder() + "Blocked") << "x";
    EXPECT_FALSE(registry.writeInteger("Software\\Tolvirra\\Test\\Blocked", "v", 1));
    EXPECT_FALSE(registry.readInteger("Software\\Tolvirra\\Test\\Blocked", "v", &number));
}

TEST_F(RegistryStoreTest, AnOversizedFileIsNoValue) {
    plant("big", "REG_SZ 2000000\n");
    ASSERT_EQ(truncate(valueFile("big").c_str(), 2000000 + 16), 0);
    // Twice as large as the count in the file, so that the read cannot be refused merely for lack
    // of room in the buffer.
    std::string buffer(4000000, '\0');
    EXPECT_FALSE(registry.readString(key, "big", buffer.data(), buffer.size()));
    // 1048577 characters, one more than 1 MiB.
    EXPECT_FALSE(registry.writeString(key, "big", std::string((1 << 20) + 1, 'x').c_str()));
}

TEST_F(RegistryStoreTest, KeyPathsCannotLeaveTheStore) {
    // In turn: steps upwards, a step that stays in place, an empty name in the middle, at the end
    // and at the start, and a slash inside a name, which Linux would take as a separator of
    // folders.
    const char* paths[] = {"Software\\..\\..\\..\\..\\escape",
                           "Software\\.\\x",
                           "Software\\\\x",
                           "Software\\",
                           "\\Software",
                           "Soft/ware"};
    // Both calls turn the key path into folders, so both have to refuse it.
    for (const char* path : paths) {
        EXPECT_FALSE(registry.writeString(path, "v", "x")) << path;
        EXPECT_FALSE(registry.createKey(path)) << path;
    }
    // The name of a value becomes part of a file path as well, so it is held to the same rule as
    // the key.
    EXPECT_FALSE(registry.writeString(key, "../../escape", "x"));
    EXPECT_FALSE(std::filesystem::exists(configHome() + "/escape.value"));
    EXPECT_FALSE(std::filesystem::exists(configHome() + "/zarn-registry/escape"));
}

TEST_F(RegistryStoreTest, ARelativeConfigHomeIsIgnoredAsTheXdgRulesSay) {
    std::string home = configHome() + "/home";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", "relative", 1);
    ASSERT_TRUE(registry.writeInteger(key, "v", 1));
    EXPECT_TRUE(std::filesystem::exists(
        home + "/.config/zarn-registry/HKEY_CURRENT_USER/Software/Tolvirra/Test/v.value"));
    EXPECT_FALSE(std::filesystem::exists("relative"));
}

namespace {

// Runs checks in a child process that cannot write where its owner may not: as root, whom
// permissions do not stop, it first becomes the user "nobody", who owns the store for this.
// Answers the child's exit status.
template <typename Checks> int runUnprivileged(const std::string& store, Checks checks) {
    // The change of owner is made here in the parent, while the process still has the rights for
    // it; the child gives them up. For a user other than root nothing changes hands, since
    // permissions already bind that user.
    if (geteuid() == 0) {
        for (auto& entry : std::filesystem::recursive_directory_iterator(store)) {
            EXPECT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0);
        }
        // The recursive walk yields what is inside the folder but not the folder itself.
        EXPECT_EQ(chown(store.c_str(), 65534, 65534), 0);
    }
    pid_t child = fork();
    if (child == 0) {
        // The group goes first: once the user is no longer root, the process may not change its
        // group any more.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(100);
        }
        // _exit runs no destructors and no exit handlers. A normal end would let the child carry
        // on with the copied test program, and remove the scratch folder the parent still uses.
        _exit(checks());
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal has no exit status; -1 cannot be mistaken for one, as those run
    // from 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST_F(RegistryStoreTest, AReadOnlyStoreStillReadsAndRefusesWritesCleanly) {
    ASSERT_TRUE(registry.writeString(key, "root", "/srv/www"));
    // The folder above the configuration home, not that home itself: mkdtemp made it for its owner
    // alone, so the unprivileged child must own it to get through to the store.
    std::string store = std::filesystem::path(configHome()).parent_path().string();
    // Reading and entering stay allowed, but no entry of the folder can be created, replaced or
    // removed.
    ASSERT_EQ(chmod(keyFolder().c_str(), 0500), 0);
    int status = runUnprivileged(store, [this] {
        char buffer[64] = "";
        // Each check has a bit of its own, so the exit status tells which ones failed: 5 would
        // mean that the text was overwritten (1) and that reading it failed (4). Together they
        // reach 31 at most, clear of the 100 for a failed change of user.
        int failures = 0;
        failures |= registry.writeString(key, "root", "/elsewhere") ? 1 : 0;
        failures |= registry.writeInteger(key, "port", 80) ? 2 : 0;
        failures |= registry.readString(key, "root", buffer, sizeof buffer) ? 0 : 4;
        failures |= std::string(buffer) == "/srv/www" ? 0 : 8;
        // Already the default a caller would keep: the refused write must have left no value, so
        // the read has to fail and the 80 has to stay.
        int32_t port = 80;
        failures |= registry.readInteger(key, "port", &port) || port != 80 ? 16 : 0;
        return failures;
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(RegistryStoreTest, AConfigHomeThatCannotBeMadeGivesDefaults) {
    // A sibling of the configuration home inside the scratch folder. It exists but is closed to
    // writing, so the config folder below it can never be made.
    std::string parent = configHome() + "-parent";
    std::filesystem::create_directories(parent);
    setenv("XDG_CONFIG_HOME", (parent + "/config").c_str(), 1);
    ASSERT_EQ(chmod(parent.c_str(), 0500), 0);
    int status = runUnprivileged(parent, [] {
        Profile profile; // its createKey fails
        int failures = profile.setIntValue("ZarnWebServer", "port", 8080) ? 1 : 0;
        // With nothing stored the default passed in must come back. An answer of 8080 would show
        // that the refused value had been kept somewhere.
        failures |= profile.getIntValue("ZarnWebServer", "port", 80) == 80 ? 0 : 2;
        return failures;
    });
    EXPECT_EQ(status, 0);
    chmod(parent.c_str(), 0700);
    std::filesystem::remove_all(parent);
}

namespace {

// Writes one of two whole texts many times over, in a process of its own.
pid_t startWriter(const CurrentUserRegistry& registry, const char* name, char fill, int times) {
    // The caller gets the process id and has to pass it to exitStatus, which waits for the child.
    // The child leaves with 1 at its first failed write, so a status of 0 stands for all of them.
    pid_t child = fork();
    if (child == 0) {
        std::string text(64 * 1024, fill);
        for (int i = 0; i < times; ++i) {
            if (!registry.writeString(key, name, text.c_str())) {
                _exit(1);
            }
        }
        _exit(0);
    }
    return child;
}

// Waits until the child has ended and collects it, so it may be called only once for each process.
// Death by a signal gives -1.
int exitStatus(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The length catches a text cut short, and the comparison with a single repeated letter catches
// one put together from both writers.
bool isWhole(const std::string& text) {
    return text.size() == 64 * 1024 &&
           (text == std::string(text.size(), 'a') || text == std::string(text.size(), 'b'));
}

} // namespace

TEST_F(RegistryStoreTest, TwoProcessesWritingAtOnceLeaveOneWholeValue) {
    // Stored before the writers start, so that even the earliest read below finds a value.
    ASSERT_TRUE(registry.writeString(key, "root", std::string(64 * 1024, 'a').c_str()));
    pid_t first = startWriter(registry, "root", 'a', 200);
    pid_t second = startWriter(registry, "root", 'b', 200);

    // Every read while they write sees one of the two texts, whole.
    std::string buffer(64 * 1024 + 1, '\0');
    // Failed reads and mixed texts are counted apart: a value missing for a moment lowers reads,
    // while a half-replaced one raises torn.
    int reads = 0;
    int torn = 0;
    for (int i = 0; i < 300; ++i) {
        if (registry.readString(key, "root", buffer.data(), buffer.size())) {
            ++reads;
            torn += isWhole(buffer.c_str()) ? 0 : 1;
        }
    }
    // Both writers are waited for before the last checks, because a search for leftovers during a
    // write could meet that write's unfinished work.
    EXPECT_EQ(exitStatus(first), 0);
    EXPECT_EQ(exitStatus(second), 0);
    EXPECT_EQ(reads, 300); // a value being replaced is never missing
    EXPECT_EQ(torn, 0);
    ASSERT_TRUE(registry.readString(key, "root", buffer.data(), buffer.size()));
    EXPECT_TRUE(isWhole(buffer.c_str()));
    EXPECT_TRUE(leftovers().empty());
}

// The key does not exist beforehand, so the two processes may also be making its folders at the
// same moment, and neither may fail because the other was first.
TEST_F(RegistryStoreTest, TwoProcessesWritingDifferentValuesOfOneKeyLoseNeither) {
    pid_t first = startWriter(registry, "one", 'a', 50);
    pid_t second = startWriter(registry, "two", 'b', 50);
    EXPECT_EQ(exitStatus(first), 0);
    EXPECT_EQ(exitStatus(second), 0);
    // Room for the 65536 letters and the closing NUL.
    std::string buffer(64 * 1024 + 1, '\0');
    ASSERT_TRUE(registry.readString(key, "one", buffer.data(), buffer.size()));
    EXPECT_EQ(std::string(buffer.c_str()), std::string(64 * 1024, 'a'));
    ASSERT_TRUE(registry.readString(key, "two", buffer.data(), buffer.size()));
    EXPECT_EQ(std::string(buffer.c_str()), std::string(64 * 1024, 'b'));
}

// The document root is compared with the directory the test program was started in, whatever that
// is, so the test depends on no fixed path.
TEST(ServerSettingsOnLinux, DefaultsArePort8080AndTheCurrentDirectory) {
    EXPECT_EQ(ServerSettings::getDefaultPort(), 8080);
    String root;
    ServerSettings::getDefaultDocumentRoot(root);
    EXPECT_EQ(std::string(root.getContents()), std::filesystem::current_path().string());
}
