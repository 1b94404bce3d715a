// The resources of ZarnWebServer.exe, read back from a program that links them as the real one
// does, through the calls the system itself uses on them.
#include "app/resource.h"

#include "DrivenProcess.h"
#include "ZarnVersion.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <set>
#include <string>
#include <vector>

using ZARN::test::programFolder;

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

// The six first commands as they always were, Addresses after Server Setting, and the View
// menu between File and Tool: Transfers, checked as the list is shown at first, and the tray.
TEST_F(Resources, TheMenuHoldsTheCommandsInOrderWithoutSeparators) {
    const std::vector<Popup> expected = {
        {"File(&F)",
         {{"Start(&S)", 1000},
          {"Stop(&E)", 1001},
          {"Open in browser(&O)", 1002},
          {"Clear(&C)", 2001},
          {"Exit(&X)", 2002}}},
        {"View(&V)", {{"Transfers(&T)", 2005}, {"Minimise to the notification area(&N)", 2006}}},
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
            EXPECT_EQ((GetMenuState(items, item, MF_BYPOSITION) & MF_CHECKED) != 0,
                      expected[popup].items[item].id == 2005);
        }
    }
    DestroyMenu(menu);
}

TEST(ResourceIds, TheProgramsCommandIdsAreTheMenus) {
    const UINT ids[] = {ID_FILE_START,         ID_FILE_STOP,      ID_FILE_OPEN_BROWSER,
                        ID_FILE_CLEAR,         ID_FILE_EXIT,      ID_TOOL_SERVER_SETTING,
                        ID_TOOL_ADDRESSES,     ID_VIEW_TRANSFERS, ID_HELP_VERSION,
                        ID_TRANSFER_DISCONNECT};
    const UINT expected[] = {1000, 1001, 1002, 2001, 2002, 2003, 2004, 2005, 3000, 2101};
    EXPECT_TRUE(std::equal(std::begin(ids), std::end(ids), std::begin(expected)));
}

TEST_F(Resources, TheProgramCarriesOnlyItsIconMenuVersionAndManifest) {
    std::set<ULONG_PTR> types;
    EnumResourceTypesA(module, collectType, reinterpret_cast<LONG_PTR>(&types));
    const std::set<ULONG_PTR> expected = {
        reinterpret_cast<ULONG_PTR>(RT_ICON), reinterpret_cast<ULONG_PTR>(RT_GROUP_ICON),
        reinterpret_cast<ULONG_PTR>(RT_MENU), reinterpret_cast<ULONG_PTR>(RT_VERSION),
        reinterpret_cast<ULONG_PTR>(RT_MANIFEST)};
    EXPECT_EQ(types, expected);
}

// The icon group the shell shows for the file (the first, id 1) holds each size it asks for.
TEST_F(Resources, TheIconComesInEverySizeTheShellShows) {
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(IDI_ZARNWEBSERVER), RT_GROUP_ICON);
    ASSERT_NE(found, nullptr);
    HGLOBAL loaded = LoadResource(module, found);
    ASSERT_NE(loaded, nullptr);
    const auto* bytes = static_cast<const BYTE*>(LockResource(loaded));
    const DWORD size = SizeofResource(module, found);
    // A header of three words, then 14 bytes an entry: its width first (0 for 256).
    ASSERT_GE(size, 6u);
    const WORD count = static_cast<WORD>(bytes[4] | (bytes[5] << 8));
    ASSERT_GE(size, 6u + 14u * count);
    std::set<int> widths;
    for (WORD i = 0; i < count; ++i) {
        const BYTE width = bytes[6 + 14 * i];
        widths.insert(width == 0 ? 256 : width);
    }
    EXPECT_EQ(widths, (std::set<int>{16, 24, 32, 48, 256}));
    EXPECT_NE(LoadImageA(module, MAKEINTRESOURCEA(IDI_ZARNWEBSERVER), IMAGE_ICON, 32, 32, 0),
              nullptr);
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
}

namespace {

// The activation context the loader makes of the program's manifest, and what the system reads
// from it: the DPI settings and the common controls that windows get.
class ManifestContext : public testing::Test {
protected:
    void SetUp() override {
        const std::string path = probePath();
        ACTCTXA description = {};
        description.cbSize = sizeof description;
        description.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        description.lpSource = path.c_str();
        description.lpResourceName = MAKEINTRESOURCEA(1);
        context = CreateActCtxA(&description);
        ASSERT_NE(context, INVALID_HANDLE_VALUE) << "the loader refuses the manifest";
    }
    void TearDown() override {
        if (context != INVALID_HANDLE_VALUE) {
            ReleaseActCtx(context);
        }
    }

    // A windowsSettings value; "none" when the manifest has none.
    std::wstring setting(const wchar_t* space, const wchar_t* name) const {
        wchar_t value[128] = {};
        SIZE_T written = 0;
        if (!QueryActCtxSettingsW(0, context, space, name, value, 128, &written)) {
            return L"none";
        }
        return value;
    }

    HANDLE context = INVALID_HANDLE_VALUE;
};

std::string narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

} // namespace

TEST_F(ManifestContext, DeclaresPerMonitorV2DpiAwarenessWithTheSystemAwareFallback) {
    struct Case {
        const wchar_t* space;
        const wchar_t* name;
        const wchar_t* value;
    };
    const Case cases[] = {
        // Read by Windows 10 1607 and later, which take the first value they know.
        {L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness",
         L"PerMonitorV2, PerMonitor"},
        // Read by older systems: "true" makes them system aware; "/pm" is for Windows 8.1.
        {L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware", L"true/pm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.name));
        EXPECT_EQ(narrow(setting(c.space, c.name)), narrow(c.value));
    }
}

TEST_F(ManifestContext, GivesTheProgramVersion6OfTheCommonControls) {
    ULONG_PTR cookie = 0;
    ASSERT_TRUE(ActivateActCtx(context, &cookie));
    // Loaded inside the context: the library that the program's windows are made with. It comes
    // from the side-by-side store of the 6.0 assembly (DllGetVersion would not tell: Wine's
    // answers 5.81 for both libraries).
    HMODULE controls = LoadLibraryA("comctl32.dll");
    DeactivateActCtx(0, cookie);
    ASSERT_NE(controls, nullptr);
    char path[MAX_PATH] = "";
    ASSERT_GT(GetModuleFileNameA(controls, path, sizeof path), 0u);
    FreeLibrary(controls);
    std::string folder = path;
    std::transform(folder.begin(), folder.end(), folder.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_NE(folder.find("\\winsxs\\"), std::string::npos) << path;
    EXPECT_NE(folder.find("_microsoft.windows.common-controls_6595b64144ccf1df_6.0."),
              std::string::npos)
        << path;
}

TEST_F(Resources, TheManifestNamesTheCommonControlsOfTheBuildsArchitecture) {
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), RT_MANIFEST);
    ASSERT_NE(found, nullptr);
    HGLOBAL loaded = LoadResource(module, found);
    ASSERT_NE(loaded, nullptr);
    const std::string text(static_cast<const char*>(LockResource(loaded)),
                           SizeofResource(module, found));
    const std::string::size_type at = text.find("name=\"Microsoft.Windows.Common-Controls\"");
    ASSERT_NE(at, std::string::npos) << text;
    const std::string identity = text.substr(at, text.find("/>", at) - at);
    EXPECT_NE(identity.find("version=\"6.0.0.0\""), std::string::npos) << identity;
    EXPECT_NE(identity.find("publicKeyToken=\"6595b64144ccf1df\""), std::string::npos) << identity;
    // This test is built like the program, for the same processor.
    const char* architecture =
        sizeof(void*) == 8 ? "processorArchitecture=\"amd64\"" : "processorArchitecture=\"x86\"";
    EXPECT_NE(identity.find(architecture), std::string::npos) << identity;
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
