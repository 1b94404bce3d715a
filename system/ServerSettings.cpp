/*
 * Holds the web server's settings in memory, between the Profile that stores them and the callers
 * that change them. The constructor fills in the default port and document root; load then takes
 * each setting from the profile, or its default. change and changeLogFile alter memory alone, so a
 * new value lasts only once save has run, and the tray setting only after saveTray. Checks answer
 * null for a good value and a message otherwise.
 */
#include "system/ServerSettings.h"

#include "system/LogFile.h"
#include "system/Profile.h"

#include <cstring>

namespace ZARN {

namespace {

// atoi without its undefined behaviour: numbers beyond the int range saturate (and so fail
// the range check) instead of overflowing.
int64_t convertLikeAtoi(const char* text) {
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) {
        ++p;
    }
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') {
        ++p;
    }
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Further digits are skipped over once value has passed INT32_MAX, which keeps it far
        // inside 64 bits: "99999999999" stops at 9999999999 and is then refused as a port.
        if (value <= INT32_MAX) {
            value = value * 10 + (*p - '0');
        }
    }
    return negative ? -value : value;
}

} // namespace

const char* const ServerSettings::portSection = "ZarnWebServer";
const char* const ServerSettings::portValue = "port";
const char* const ServerSettings::rootSection = "Document";
const char* const ServerSettings::rootValue = "root";
const char* const ServerSettings::listingValue = "listing";
const char* const ServerSettings::logFileValue = "logFile";
const char* const ServerSettings::localOnlyValue = "localOnly";
const char* const ServerSettings::trayValue = "tray";
const char* const ServerSettings::invalidPortMessage = "Invalid port number.";
const char* const ServerSettings::missingRootMessage = "Document root path does not exist.";
const char* const ServerSettings::logFileMessage =
    "The log file cannot be created: its folder must exist.";
const char* const ServerSettings::notRegularLogFileMessage =
    "The log file cannot be used: it is not a regular file.";

ServerSettings::ServerSettings(const Profile& profile) : profile(profile), port(getDefaultPort()) {
    getDefaultDocumentRoot(documentRoot);
}

// Lenient like atoi: "80abc" gives 80, while null, "" and "abc" give 0, which is accepted. port is
// written only on success.
const char* ServerSettings::checkPort(const char* text, uint16_t& port) {
    int64_t value = convertLikeAtoi(text != nullptr ? text : "");
    if (value < 0 || value > 65535) {
        return invalidPortMessage;
    }
    port = static_cast<uint16_t>(value);
    return nullptr;
}

// An empty or null path is accepted without touching the disk. For another path the check can
// leave a new, empty file behind, because canAppendTo creates what is not there.
const char* ServerSettings::checkLogFile(const char* path) {
    if (path == nullptr || *path == '\0') {
        return nullptr;
    }
    switch (LogFile::canAppendTo(path)) {
    case LogFile::Appendable::yes:
        return nullptr;
    case LogFile::Appendable::notRegular:
        return notRegularLogFileMessage;
    case LogFile::Appendable::cannotCreate:
        break;
    }
    return logFileMessage;
}

const char* ServerSettings::changeLogFile(const char* path) {
    if (const char* message = checkLogFile(path)) {
        return message;
    }
    logFile = path != nullptr ? path : "";
    return nullptr;
}

// Stricter than checkPort: the text must be digits from start to end, so "", "+80", " 80" and
// "80x" are refused.
const char* ServerSettings::checkPortArgument(const char* text, uint16_t& port) {
    if (text == nullptr || *text == '\0') {
        return invalidPortMessage;
    }
    int32_t value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') {
            return invalidPortMessage;
        }
        value = value * 10 + (*p - '0');
        // Tested after each digit, so value never exceeds 655359 and a text of any length cannot
        // overflow it. Leading zeros do no harm.
        if (value > 65535) {
            return invalidPortMessage;
        }
    }
    port = static_cast<uint16_t>(value);
    return nullptr;
}

void ServerSettings::load() {
    uint16_t defaultPort = getDefaultPort();
    int32_t stored = defaultPort;
    const bool portStored = profile.findIntValue(portSection, portValue, stored);
    // Only a hand-edited value can be out of range; it is not taken modulo 65536.
    port = stored >= 0 && stored <= 65535 ? static_cast<uint16_t>(stored) : defaultPort;

    String defaultRoot;
    getDefaultDocumentRoot(defaultRoot);
    char buffer[rootSize];
    const bool rootStored = profile.getStringValue(
        rootSection, rootValue, defaultRoot.getContents(), buffer, sizeof buffer);
    // The flags are needed because a default looks the same as a stored value. Either one being
    // stored rules out a first start, even a port that was out of range.
    firstStart = !portStored && !rootStored;
    documentRoot = buffer; // throws OutOfMemoryException when the copy fails

    // Only a stored 1 switches this on; any other number counts as off, as does a missing value.
    listing = profile.getIntValue(rootSection, listingValue, 0) == 1;

    profile.getStringValue(rootSection, logFileValue, "", buffer, sizeof buffer);
    logFile = buffer;
    localOnly = profile.getIntValue(portSection, localOnlyValue, 0) == 1;
    tray = profile.getIntValue(portSection, trayValue, 0) == 1;
}

const char* ServerSettings::change(const char* portText, const char* rootText) {
    // Held back until the root has passed too: with port 80, a change to 8080 and a bad root keeps
    // both old settings. A null argument leaves its setting as it is.
    uint16_t newPort = port;
    if (portText != nullptr) {
        if (const char* message = checkPort(portText, newPort)) {
            return message;
        }
    }
    if (rootText != nullptr) {
        if (const char* message = checkDocumentRoot(rootText)) {
            return message;
        }
        documentRoot = rootText;
    }
    port = newPort;
    return nullptr;
}

bool ServerSettings::save() const {
    // Each result gets its own variable so that every write is tried even after one fails; calls
    // chained with && would stop at the first failure.
    bool portSaved = profile.setIntValue(portSection, portValue, port);
    bool rootSaved = profile.setStringValue(rootSection, rootValue, getDocumentRoot());
    bool listingSaved = profile.setIntValue(rootSection, listingValue, listing ? 1 : 0);
    bool logFileSaved = profile.setStringValue(rootSection, logFileValue, getLogFile());
    bool localOnlySaved = profile.setIntValue(portSection, localOnlyValue, localOnly ? 1 : 0);
    return portSaved && rootSaved && listingSaved && logFileSaved && localOnlySaved;
}

bool ServerSettings::saveTray() const {
    return profile.setIntValue(portSection, trayValue, tray ? 1 : 0);
}

const char* ServerSettings::getLogFile() const {
    // An empty String may have null contents; callers, save among them, get "" instead.
    const char* text = logFile.getContents();
    return text != nullptr ? text : "";
}

const char* ServerSettings::getDocumentRoot() const {
    const char* text = documentRoot.getContents();
    return text != nullptr ? text : "";
}

} // namespace ZARN
