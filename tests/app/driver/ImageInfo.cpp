/*
 * Reads a PE file as plain bytes, without loading it as a program, and collects its machine,
 * magic, subsystem and imported module names. ImageInfo::read follows the headers from the DOS
 * header to the section table, then walks the import table. Import addresses refer to the loaded
 * image, so Sections turns them into file offsets before Image reads there. Image checks each
 * offset against the file's size, so a short or damaged file gives a failed read or an empty text.
 */
#include "ImageInfo.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace ZARN::test {

namespace {

class Image {
public:
    // A file that cannot be opened leaves bytes empty, so the first at call fails and no separate
    // check is needed.
    explicit Image(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // A copy of the structure at offset; false when the file is too short.
    template <typename T> bool at(std::size_t offset, T& value) const {
        // Written as a subtraction after the first test, so that a huge offset from a damaged
        // header cannot overflow a sum.
        if (offset > bytes.size() || sizeof(T) > bytes.size() - offset) {
            return false;
        }
        std::memcpy(&value, bytes.data() + offset, sizeof(T));
        return true;
    }

    // The NUL-terminated text at offset, or "" when it runs past the end.
    std::string textAt(std::size_t offset) const {
        if (offset >= bytes.size()) {
            return std::string();
        }
        const char* begin = bytes.data() + offset;
        const void* end = std::memchr(begin, '\0', bytes.size() - offset);
        return end != nullptr ? std::string(begin, static_cast<const char*>(end)) : std::string();
    }

private:
    std::vector<char> bytes;
};

// File offsets of the sections, to turn an address of the loaded image into one of the file.
struct Sections {
    std::vector<IMAGE_SECTION_HEADER> headers;

    // With a section at address 0x2000 and file position 0x800, address 0x2010 gives offset 0x810.
    // False when no section covers the address.
    bool toFileOffset(DWORD address, std::size_t& offset) const {
        for (const IMAGE_SECTION_HEADER& section : headers) {
            const DWORD size = section.Misc.VirtualSize > section.SizeOfRawData
                                   ? section.Misc.VirtualSize
                                   : section.SizeOfRawData;
            if (address >= section.VirtualAddress && address - section.VirtualAddress < size) {
                offset = address - section.VirtualAddress + section.PointerToRawData;
                return true;
            }
        }
        return false;
    }
};

} // namespace

// For a 32-bit image the members are set only at the end, so a failed read leaves them as they
// were.
bool ImageInfo::read(const std::string& path) {
    const Image image(path);
    IMAGE_DOS_HEADER dos;
    DWORD signature = 0;
    IMAGE_FILE_HEADER file;
    if (!image.at(0, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE ||
        !image.at(dos.e_lfanew, signature) || signature != IMAGE_NT_SIGNATURE ||
        !image.at(dos.e_lfanew + sizeof signature, file)) {
        return false;
    }
    const std::size_t optionalOffset = dos.e_lfanew + sizeof signature + sizeof file;
    IMAGE_OPTIONAL_HEADER32 optional;
    if (!image.at(optionalOffset, optional) || optional.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
        // A 64-bit image: report what it is, without its imports.
        WORD magicOnly = 0;
        // Magic is the first field of both optional header layouts, so it can be read alone.
        // subsystem and importedModules keep their earlier values on this path.
        image.at(optionalOffset, magicOnly);
        machine = file.Machine;
        magic = magicOnly;
        return magicOnly != 0;
    }
    Sections sections;
    sections.headers.resize(file.NumberOfSections);
    for (WORD index = 0; index < file.NumberOfSections; ++index) {
        // The section table begins after the optional header, whose length the file itself states.
        if (!image.at(optionalOffset + file.SizeOfOptionalHeader +
                          index * sizeof(IMAGE_SECTION_HEADER),
                      sections.headers[index])) {
            return false;
        }
    }
    std::vector<std::string> modules;
    const IMAGE_DATA_DIRECTORY& imports = optional.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    std::size_t offset = 0;
    if (imports.VirtualAddress != 0 && sections.toFileOffset(imports.VirtualAddress, offset)) {
        // The table has no count: an entry with Name 0 ends it, and so does the end of the file.
        for (IMAGE_IMPORT_DESCRIPTOR entry; image.at(offset, entry) && entry.Name != 0;
             offset += sizeof entry) {
            std::size_t nameOffset = 0;
            if (!sections.toFileOffset(entry.Name, nameOffset)) {
                return false;
            }
            modules.push_back(image.textAt(nameOffset));
        }
    }
    machine = file.Machine;
    magic = optional.Magic;
    subsystem = optional.Subsystem;
    importedModules = modules;
    return true;
}

} // namespace ZARN::test
