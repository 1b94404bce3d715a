#pragma once
#include "core/Object.h"
#include "core/String.h"

#include <cstdint>
#include <memory>

namespace ZARN {

// The version resource of a module file (Windows only): the file name and twelve standard
// version strings, each looked up in the string tables of the resource's translation list,
// in the list's order. A key the resource lacks leaves its text empty; so does a file without
// a version resource, which is no error.
class FileVersion : public Object {
public:
    // A module path in UTF-8, or null for the running program. Throws OutOfMemoryException when
    // a text cannot be copied.
    explicit FileVersion(const char* path = nullptr);
    ~FileVersion() override;
    FileVersion(const FileVersion&) = delete;
    FileVersion& operator=(const FileVersion&) = delete;

    // The key's text from the first translation that has one; false, and string unchanged,
    // when none has.
    bool queryString(const char* key, String& string) const;

    const String& getFileName() const { return fileName; }
    const String& getComments() const { return comments; }
    const String& getCompanyName() const { return companyName; }
    const String& getFileDescription() const { return fileDescription; }
    const String& getFileVersion() const { return fileVersion; }
    const String& getInternalName() const { return internalName; }
    const String& getLegalCopyright() const { return legalCopyright; }
    const String& getLegalTrademarks() const { return legalTrademarks; }
    const String& getOriginalFilename() const { return originalFilename; }
    const String& getProductName() const { return productName; }
    const String& getProductVersion() const { return productVersion; }
    const String& getPrivateBuild() const { return privateBuild; }
    const String& getSpecialBuild() const { return specialBuild; }

private:
    void readVersionData(const char* path);

    std::unique_ptr<unsigned char[]> versionData;
    // (language, code page) pairs inside versionData.
    const uint16_t* translations = nullptr;
    int translationCount = 0;
    String fileName;
    String comments;
    String companyName;
    String fileDescription;
    String fileVersion;
    String internalName;
    String legalCopyright;
    String legalTrademarks;
    String originalFilename;
    String productName;
    String productVersion;
    String privateBuild;
    String specialBuild;
};

} // namespace ZARN
