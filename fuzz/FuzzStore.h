#pragma once
// A settings store of the fuzz run's own: $XDG_CONFIG_HOME in a new folder below $TMPDIR
// (scripts/fuzz.sh points that into the build tree), removed when the run ends normally.
// Values are planted as files, the way a hand edit or a damaged disk would leave them.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzz {

class ScratchStore {
public:
    ScratchStore() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") + "/zarn-fuzz-store-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        folder = pattern;
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    ~ScratchStore() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Writes bytes as the value file of name in the key (parts separated by backslashes).
    void plant(const std::string& key, const std::string& name, const std::string& bytes) const {
        std::string path = folder + "/zarn-registry/HKEY_CURRENT_USER";
        std::string part;
        for (char c : key + "\\") {
            if (c == '\\') {
                path += "/" + part;
                part.clear();
            } else {
                part += c;
            }
        }
        std::filesystem::create_directories(path);
        std::ofstream(path + "/" + name + ".value", std::ios::binary | std::ios::trunc) << bytes;
    }

private:
    std::string folder;
};

} // namespace fuzz
