// The resources of ZarnWebServer.exe, read back from a program that links them as the real one
// does, through the calls the system itself uses on them.
#include "app/resource.h"

#include "DrivenProcess.h"
#include "ZarnVersion.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

using ZARN::Driver::programFolder;

namespace {

const WORD japanese = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);

std::string probePath() {
    return programFolder() + "app_resource_probe.exe";
}

class Resources : public testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryExA(probePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr) << probePath();
    }
    void TearDown() override {
        if (module != nullptr) {
            FreeLibrary(module);
        }
    }

    HMODULE module = nullptr;
};

// No exception may unwind through the system's enumeration: a failure ends it.
BOOL CALLBACK collectLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR data) {
    try {
        reinterpret_cast<std::vector<WORD>*>(data)->push_back(language);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

std::vector<WORD> languagesOf(HMODULE module, LPCSTR type, LPCSTR name) {
    std::vector<WORD> languages;
    EnumResourceLanguagesA(module, type, name, collectLanguage,
                           reinterpret_cast<LONG_PTR>(&languages));
    return languages;
}

BOOL CALLBACK collectType(HMODULE, LPSTR type, LONG_PTR data) {
    // Named types are not expected; they are recorded as 0.
    try {
        reinterpret_cast<std::set<ULONG_PTR>*>(data)->insert(
            IS_INTRESOURCE(type) ? reinterpret_cast<ULONG_PTR>(type) : 0);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

std::string menuText(HMENU menu, UINT position) {
    char text[256] = {};
    GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
    return text;
}

struct Item {
    const char* text;
    UINT id;
};

struct Popup {
    const char* text;
    std::vector<Item> items;
};

} // namespace

TEST_F(Resources, TheMenuIsJapaneseAndFoundByItsNameInAnyCase) {
    EXPECT_NE(FindResourceExA(module, RT_MENU, ZARN_MENU_NAME, japanese), nullptr);
    EXPECT_EQ(languagesOf(module, RT_MENU, ZARN_MENU_NAME), std::vector<WORD>{japanese});

    HMENU menu = LoadMenuA(module, "ZarnWebServer");
    ASSERT_NE(menu, nullptr);
    DestroyMenu(menu);
}

// The six first commands as they always were, Addresses after Server Setting.
TEST_F(Resources, TheMenuHoldsTheCommandsInOrderWithoutSeparators) {
    const std::vector<Popup> expected = {
        {"File(&F)",
         {{"Start(&S)", 1000}, {"Stop(&E)", 1001}, {"Clear(&C)", 2001}, {"Exit(&X)", 2002}}},
        {"Tool(&T)", {{"Server Setting(&C)", 2003}, {"Addresses(&A)", 2004}}},
        {"Help(&H)", {{"Version(&V)", 3000}}},
    };
    HMENU menu = LoadMenuA(module, ZARN_MENU_NAME);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(GetMenuItemCount(menu), static_cast<int>(expected.size()));
    for (UINT popup = 0; popup < expected.size(); ++popup) {
        SCOPED_TRACE(expected[popup].text);
        EXPECT_EQ(menuText(menu, popup), expected[popup].text);
        HMENU items = GetSubMenu(menu, popup);
        ASSERT_NE(items, nullptr);
        ASSERT_EQ(GetMenuItemCount(items), static_cast<int>(expected[popup].items.size()));
        for (UINT item = 0; item < expected[popup].items.size(); ++item) {
            EXPECT_EQ(menuText(items, item), expected[popup].items[item].text);
            EXPECT_EQ(GetMenuItemID(items, item), expected[popup].items[item].id);
            EXPECT_EQ(GetMenuState(items, item, MF_BYPOSITION) & (MF_SEPARATOR | MF_POPUP), 0u);
        }
    }
    DestroyMenu(menu);
}

TEST(ResourceIds, TheProgramsCommandIdsAreTheMenus) {
    const UINT ids[] = {ID_FILE_START,          ID_FILE_STOP,      ID_FILE_CLEAR,  ID_FILE_EXIT,
                        ID_TOOL_SERVER_SETTING, ID_TOOL_ADDRESSES, ID_HELP_VERSION};
    const UINT expected[] = {1000, 1001, 2001, 2002, 2003, 2004, 3000};
    EXPECT_TRUE(std::equal(std::begin(ids), std::end(ids), std::begin(expected)));
}

TEST_F(Resources, TheProgramCarriesOnlyItsMenuVersionAndManifest) {
    std::set<ULONG_PTR> types;
    EnumResourceTypesA(module, collectType, reinterpret_cast<LONG_PTR>(&types));
    const std::set<ULONG_PTR> expected = {reinterpret_cast<ULONG_PTR>(RT_MENU),
                                          reinterpret_cast<ULONG_PTR>(RT_VERSION),
                                          reinterpret_cast<ULONG_PTR>(RT_MANIFEST)};
    EXPECT_EQ(types, expected);
}

TEST_F(Resources, TheManifestAsksToRunAsTheInvokerWithoutUiAccess) {
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), RT_MANIFEST);
    ASSERT_NE(found, nullptr);
    // One manifest only: a second one (the toolchain's default) would make the loader's choice
    // depend on the language.
    EXPECT_EQ(languagesOf(module, RT_MANIFEST, MAKEINTRESOURCEA(1)).size(), 1u);
    HGLOBAL loaded = LoadResource(module, found);
    ASSERT_NE(loaded, nullptr);
    const std::string text(static_cast<const char*>(LockResource(loaded)),
                           SizeofResource(module, found));
    // Ours, not the toolchain's default, which asks for the same level.
    EXPECT_NE(text.find("<description>ZarnWebServer Application</description>"), std::string::npos)
        << text;
    EXPECT_NE(text.find("level=\"asInvoker\""), std::string::npos) << text;
    EXPECT_NE(text.find("uiAccess=\"false\""), std::string::npos) << text;
    // The program uses the common controls of the system's default version.
    EXPECT_EQ(text.find("Common-Controls"), std::string::npos) << text;
}

namespace {

class VersionBlock : public testing::Test {
protected:
    void SetUp() override {
        DWORD handle = 0;
        const DWORD size = GetFileVersionInfoSizeA(probePath().c_str(), &handle);
        ASSERT_GT(size, 0u);
        block.resize(size);
        ASSERT_TRUE(GetFileVersionInfoA(probePath().c_str(), 0, size, block.data()));
    }

    // The value at the path, or null.
    void* query(const std::string& path, UINT& length) {
        void* value = nullptr;
        length = 0;
        return VerQueryValueA(block.data(), path.c_str(), &value, &length) ? value : nullptr;
    }

    std::vector<char> block;
};

} // namespace

TEST_F(VersionBlock, FixedPartComesFromTheBuildsVersion) {
    UINT length = 0;
    auto* fixed = static_cast<VS_FIXEDFILEINFO*>(query("\\", length));
    ASSERT_NE(fixed, nullptr);
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    const DWORD high = MAKELONG(ZARN_VERSION_MINOR, ZARN_VERSION_MAJOR);
    const DWORD low = MAKELONG(ZARN_VERSION_TWEAK, ZARN_VERSION_PATCH);
    EXPECT_EQ(fixed->dwFileVersionMS, high);
    EXPECT_EQ(fixed->dwFileVersionLS, low);
    EXPECT_EQ(fixed->dwProductVersionMS, high);
    EXPECT_EQ(fixed->dwProductVersionLS, low);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
}

TEST_F(VersionBlock, HasOneJapaneseUnicodeTranslation) {
    UINT length = 0;
    auto* pairs = static_cast<WORD*>(query("\\VarFileInfo\\Translation", length));
    ASSERT_NE(pairs, nullptr);
    ASSERT_EQ(length, 2 * sizeof(WORD));
    EXPECT_EQ(pairs[0], 0x0411);
    EXPECT_EQ(pairs[1], 0x04B0);
}

TEST_F(VersionBlock, StringsAreTheProgramsAndNoOthers) {
    struct Case {
        const char* key;
        const char* value; // null: not present
    };
    const Case cases[] = {
        {"CompanyName", ZARN_COMPANY_NAME},
        {"FileDescription", "ZarnWebServer Application"},
        {"FileVersion", "1, 0, 0, 1"},
        {"InternalName", "ZarnWebServer"},
        {"LegalCopyright", ZARN_LEGAL_COPYRIGHT},
        {"OriginalFilename", "ZarnWebServer.exe"},
        {"ProductName", "ZarnWebServer Application"},
        {"ProductVersion", "1, 0, 0, 1"},
        {"Comments", nullptr},
        {"LegalTrademarks", nullptr},
        {"PrivateBuild", nullptr},
        {"SpecialBuild", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        UINT length = 0;
        auto* value = static_cast<const char*>(
            query(std::string("\\StringFileInfo\\041104b0\\") + c.key, length));
        if (c.value == nullptr) {
            EXPECT_EQ(value, nullptr);
        } else {
            ASSERT_NE(value, nullptr);
            EXPECT_STREQ(value, c.value);
        }
    }
    EXPECT_STRNE(ZARN_COMPANY_NAME, "");
    EXPECT_STRNE(ZARN_LEGAL_COPYRIGHT, "");
}
