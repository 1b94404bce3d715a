// A program for the profile tests: stores a text through a profile named after this program's
// file, as the server does, so that a copy under another name shows which key it uses.
// Usage: profile_probe <section> <value name> <text>; exit status 0 when the text was stored.
#include "system/Profile.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        return 2;
    }
    ZARN::Profile profile;
    return profile.setStringValue(argv[1], argv[2], argv[3]) ? 0 : 1;
}
