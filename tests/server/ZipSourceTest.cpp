// The bytes of a zip from files on disk: the whole archive with each file's CRC-32 in its
// descriptor and central entry, every range of it the same bytes as the whole has there (the
// CRCs of the files before a range read first), and a file changed since the layout was fixed
// ending the bytes short.
#include "server/ZipSource.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace ZARN;
using namespace ZARN::test;

namespace {

const std::vector<std::pair<std::string, std::string>> files = {
    {"a.txt", "alpha"},
    {"d/", ""},
    {"d/b.bin", std::string(70000, 'b')},
    {"d/empty", ""},
    {"z.txt", "zz"}};

uint64_t le32(const std::string& bytes, std::size_t at) {
    uint64_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
    }
    return value;
}

class ZipOfFiles : public testing::Test {
protected:
    void SetUp() override {
        for (const auto& [name, contents] : files) {
            if (name.back() == '/') {
                folder.makeFolder(name.substr(0, name.size() - 1));
            }
        }
        writeFiles();
    }

    // The files afresh, all at one time: written at the clock's, two archives of them would
    // differ whenever the writes cross an even second of the entries' DOS times.
    void writeFiles() {
        for (const auto& [name, contents] : files) {
            if (name.back() != '/') {
                folder.write(name, contents);
                folder.setModified(name, 1700000000);
            }
        }
    }

    std::string pathOf(const ZipEntry& entry) const { return folder.path() + "/" + entry.name; }

    // The layout of the files as they are now.
    ZipLayout layout() const {
        std::vector<ZipEntry> entries;
        for (const auto& [name, contents] : files) {
            ZipEntry entry;
            entry.name = name;
            if (!entry.isFolder()) {
                File file;
                EXPECT_EQ(file.open(pathOf(entry).c_str(), File::shareRead), 1);
                file.getFacts(entry.size, entry.written);
            }
            entries.push_back(entry);
        }
        return ZipLayout(entries);
    }

    // What a source gives from first up to end, read as a transfer reads it, in pieces.
    std::string read(ZipLayout& layout, uint64_t first, uint64_t end,
                     const std::function<void(const ZipEntry&)>& afterOpen = {}) const {
        ZipSource source(
            layout,
            [&](const ZipEntry& entry, File& file) {
                bool opened = file.open(pathOf(entry).c_str(), File::shareRead) == 1;
                if (opened && afterOpen) {
                    afterOpen(entry);
                }
                return opened;
            },
            end);
        EXPECT_TRUE(source.seek(first));
        std::string bytes;
        char buffer[4096];
        uint32_t got = 0;
        while (bytes.size() < end - first && source.read(buffer, sizeof buffer, &got) && got > 0) {
            bytes.append(buffer, got);
        }
        return bytes;
    }

    ScratchFolder folder;
};

} // namespace

TEST_F(ZipOfFiles, EachFilesCrcFollowsItsDataAndIsInTheCentralDirectory) {
    ZipLayout zip = layout();
    const std::string whole = read(zip, 0, zip.length());
    ASSERT_EQ(whole.size(), zip.length());
    std::size_t central = zip.centralOffset();
    for (std::size_t i = 0; i < files.size(); ++i) {
        const ZipEntry& entry = zip.entries()[i];
        const std::string& contents = files[i].second;
        uint32_t crc =
            static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(contents.data()),
                                        static_cast<uInt>(contents.size())));
        std::size_t data = entry.offset + 30 + entry.name.size();
        EXPECT_EQ(whole.substr(data, contents.size()), contents) << entry.name;
        if (!entry.isFolder()) {
            EXPECT_EQ(le32(whole, data + contents.size()), 0x08074b50U) << entry.name;
            EXPECT_EQ(le32(whole, data + contents.size() + 4), crc) << entry.name;
        }
        ASSERT_EQ(le32(whole, central), 0x02014b50U);
        EXPECT_EQ(le32(whole, central + 16), entry.isFolder() ? 0 : crc) << entry.name;
        central += 46 + entry.name.size();
    }
}

// From every offset to the end (which holds all CRCs), and to an end before the central
// directory (which needs only the CRC of the file the range starts in).
TEST_F(ZipOfFiles, EveryRangeIsThoseBytesOfTheWhole) {
    ZipLayout zip = layout();
    const std::string whole = read(zip, 0, zip.length());
    ASSERT_EQ(whole.size(), zip.length());
    const uint64_t beforeCentral = zip.centralOffset() - 3;
    for (uint64_t first = 0; first < zip.length(); first += first < 200 ? 1 : 997) {
        ZipLayout fresh = layout();
        ASSERT_EQ(read(fresh, first, fresh.length()), whole.substr(first)) << first;
        if (first < beforeCentral) {
            ZipLayout again = layout();
            ASSERT_EQ(read(again, first, beforeCentral), whole.substr(first, beforeCentral - first))
                << first;
        }
    }
}

// A file that is not as the layout found it: the bytes end short, and what came is right.
TEST_F(ZipOfFiles, AChangedFileEndsTheBytesShort) {
    ZipLayout before = layout();
    const std::string whole = read(before, 0, before.length());
    const std::string bin = folder.path() + "/d/b.bin";
    bool grown = false;
    auto growBin = [&](const ZipEntry& entry) {
        if (entry.name == "d/b.bin") {
            std::ofstream more(bin, std::ios::app | std::ios::binary);
            grown = static_cast<bool>(more << "more" << std::flush);
        }
    };
    struct Case {
        const char* name;
        std::function<void()> change;
        std::function<void(const ZipEntry&)> afterOpen;
    };
    const std::vector<Case> cases = {
        {"Resized", [&] { folder.write("d/b.bin", "shorter"); }, {}},
        {"Touched", [&] { folder.setModified("d/b.bin", 784111777); }, {}},
        {"Removed", [&] { std::remove(bin.c_str()); }, {}},
        {"GrownWhileRead", [] {}, growBin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFiles();
        ZipLayout zip = layout();
        c.change();
        grown = false;
        std::string got = read(zip, 0, zip.length(), c.afterOpen);
        // On Windows the open lets no one write: the file cannot grow while it is read.
        if (c.afterOpen && !grown) {
            EXPECT_EQ(got, whole);
            continue;
        }
        EXPECT_LT(got.size(), zip.length());
        EXPECT_EQ(got, whole.substr(0, got.size()));
    }
}
