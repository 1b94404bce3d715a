/*
 * Writes, reads and creates keys through CurrentUserRegistry and checks what reaches the caller's
 * variables. Values are written first and read back by the same object, with keyExists as a second
 * view of the keys. Most failing reads start from a known output, which must be unchanged
 * afterwards; Profile's tests rely on the same size limit for stored texts.
 */
#include "system/CurrentUserRegistry.h"

#include "ScratchStore.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

using namespace ZARN;
using namespace ZARN::test;

namespace {

// Shared by most tests here, often with the same value names. The first test expects the key to be
// absent, so no test may leave it behind for another.
const char* const key = "Software\\Tolvirra\\Test";

class RegistryTest : public ScratchStore {
protected:
    CurrentUserRegistry registry;
};

} // namespace

TEST_F(RegistryTest, CreateKeyMakesTheKeyAndAcceptsAnExistingOne) {
    EXPECT_FALSE(keyExists(key));
    EXPECT_TRUE(registry.createKey(key));
    EXPECT_TRUE(keyExists(key));
    // Creating a key that exists counts as success, so callers need not ask first.
    EXPECT_TRUE(registry.createKey(key));
    EXPECT_FALSE(registry.createKey(nullptr));
}

TEST_F(RegistryTest, WritingCreatesTheKeyWithAllItsParents) {
    // Neither the key nor "a" above it was created before; one write has to make the whole chain.
    ASSERT_TRUE(registry.writeString("Software\\Tolvirra\\Test\\a\\b", "v", "text"));
    EXPECT_TRUE(keyExists("Software\\Tolvirra\\Test\\a"));
    ASSERT_TRUE(registry.writeInteger("Software\\Tolvirra\\Test\\c\\d", "v", 7));
    EXPECT_TRUE(keyExists("Software\\Tolvirra\\Test\\c\\d"));
}

TEST_F(RegistryTest, IntegersRoundTripOverTheWhole32BitRange) {
    for (int32_t value : {0, 80, -1, INT32_MIN, INT32_MAX}) {
        ASSERT_TRUE(registry.writeInteger(key, "n", value));
        // Equal to none of the stored values, so a read that reports success without storing
        // anything would show.
        int32_t read = 12345;
        ASSERT_TRUE(registry.readInteger(key, "n", &read));
        EXPECT_EQ(read, value);
    }
}

TEST_F(RegistryTest, ANewValueReplacesTheOldOneWhole) {
    // The longer text comes first, so a write that left its tail in place would show in the second
    // read.
    ASSERT_TRUE(registry.writeString(key, "t", "a much longer text than the next one"));
    ASSERT_TRUE(registry.writeString(key, "t", "short"));
    char buffer[64];
    ASSERT_TRUE(registry.readString(key, "t", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "short");
}

// The registry's size rule: the text and its NUL must fit the buffer, or the read fails.
struct SizeCase {
    // Without the NUL: a text fits when textLength + 1 is at most bufferSize, so 259 fits 260
    // bytes and the empty text needs 1.
    std::size_t textLength;
    std::size_t bufferSize;
    bool fits;
};

std::ostream& operator<<(std::ostream& out, const SizeCase& c) {
    return out << c.textLength << " characters in " << c.bufferSize << " bytes";
}

class RegistrySizes : public RegistryTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(RegistrySizes, ATextThatDoesNotFitFailsAndLeavesTheBufferAlone) {
    const SizeCase& c = GetParam();
    std::string text(c.textLength, 'r');
    ASSERT_TRUE(registry.writeString(key, "root", text.c_str()));
    // readString is told the size without the guard byte, so a NUL written one place too far
    // changes the last '#'.
    std::string buffer(c.bufferSize + 1, '#'); // one guard byte past the given size
    EXPECT_EQ(registry.readString(key, "root", buffer.data(), c.bufferSize), c.fits);
    if (c.fits) {
        // Going through c_str() ends the text at the NUL; comparing buffer itself would include
        // the filler behind it.
        EXPECT_EQ(std::string(buffer.c_str()), text);
    } else {
        // A failed read leaves no partial text: every byte is still the filler.
        EXPECT_EQ(buffer, std::string(c.bufferSize + 1, '#'));
    }
    EXPECT_EQ(buffer.back(), '#');
}

INSTANTIATE_TEST_SUITE_P(Boundaries, RegistrySizes,
                         testing::Values(SizeCase{259, 260, true}, SizeCase{260, 260, false},
                                         SizeCase{300, 260, false}, SizeCase{4, 5, true},
                                         SizeCase{5, 5, false}, SizeCase{0, 1, true},
                                         SizeCase{1, 1, false}));

TEST_F(RegistryTest, AbsentValuesAndKeysFailWithoutTouchingTheOutput) {
    // Makes the key exist, so the first read below fails for the missing value and not for a
    // missing key. The second asks for a name that exists, but under another key.
    ASSERT_TRUE(registry.writeString(key, "present", "x"));
    char buffer[16] = "unchanged";
    int32_t number = 42;
    EXPECT_FALSE(registry.readString(key, "absent", buffer, sizeof buffer));
    EXPECT_FALSE(
        registry.readString("Software\\Tolvirra\\Nothing", "present", buffer, sizeof buffer));
    EXPECT_FALSE(registry.readInteger(key, "absent", &number));
    EXPECT_STREQ(buffer, "unchanged");
    EXPECT_EQ(number, 42);
}

TEST_F(RegistryTest, AValueIsReadOnlyAsTheTypeItWasStoredAs) {
    // "80" as a text would otherwise read as the integer 0x3038, and 8080 as a text of bytes.
    ASSERT_TRUE(registry.writeString(key, "port", "80"));
    ASSERT_TRUE(registry.writeInteger(key, "root", 8080));
    int32_t number = 42;
    char buffer[16] = "unchanged";
    EXPECT_FALSE(registry.readInteger(key, "port", &number));
    EXPECT_FALSE(registry.readString(key, "root", buffer, sizeof buffer));
    EXPECT_EQ(number, 42);
    EXPECT_STREQ(buffer, "unchanged");

    // Writing replaces the type along with the data: "port" held a text until now and reads as an
    // integer afterwards.
    ASSERT_TRUE(registry.writeInteger(key, "port", 81));
    EXPECT_TRUE(registry.readInteger(key, "port", &number));
    EXPECT_EQ(number, 81);
}

TEST_F(RegistryTest, NullArgumentsFail) {
    char buffer[8];
    int32_t number;
    EXPECT_FALSE(registry.writeString(nullptr, "v", "x"));
    EXPECT_FALSE(registry.writeString(key, nullptr, "x"));
    EXPECT_FALSE(registry.writeString(key, "v", nullptr));
    EXPECT_FALSE(registry.writeInteger(nullptr, "v", 1));
    EXPECT_FALSE(registry.writeInteger(key, nullptr, 1));
    EXPECT_FALSE(registry.readString(nullptr, "v", buffer, sizeof buffer));
    EXPECT_FALSE(registry.readString(key, nullptr, buffer, sizeof buffer));
    EXPECT_FALSE(registry.readString(key, "v", nullptr, sizeof buffer));
    // A size of 0 leaves no room even for the NUL, so it is refused like a null buffer.
    EXPECT_FALSE(registry.readString(key, "v", buffer, 0));
    EXPECT_FALSE(registry.readInteger(nullptr, "v", &number));
    EXPECT_FALSE(registry.readInteger(key, nullptr, &number));
    EXPECT_FALSE(registry.readInteger(key, "v", nullptr));
}
