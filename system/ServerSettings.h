#pragma once
#include "core/Object.h"
#include "core/String.h"

#include <cstddef>
#include <cstdint>

namespace ZARN {

class Profile;

// The server's persistent settings (the TCP port, the document root, whether folders without
// an index.html are listed, the file that keeps a copy of the log): read through a profile,
// checked and stored. Shared by the GUI program and the headless one.
class ServerSettings : public Object {
public:
    static const char* const portSection;        // "ZarnWebServer"
    static const char* const portValue;          // "port"
    static const char* const rootSection;        // "Document"
    static const char* const rootValue;          // "root"
    static const char* const listingValue;       // "listing", in rootSection
    static const char* const logFileValue;       // "logFile", in rootSection
    static const char* const localOnlyValue;     // "localOnly", in portSection
    static const char* const trayValue;          // "tray", in portSection
    static const char* const invalidPortMessage; // "Invalid port number."
    static const char* const missingRootMessage; // "Document root path does not exist."
    // "The log file cannot be created: its folder must exist."
    static const char* const logFileMessage;
    // "The log file cannot be used: it is not a regular file."
    static const char* const notRegularLogFileMessage;
    // The document root is read into a buffer of this size, so a root must be shorter.
    static constexpr std::size_t rootSize = 260;

    // Starts with the platform's defaults; the profile must outlive this object.
    explicit ServerSettings(const Profile& profile);

    // Port 80 and the Windows directory on Windows; port 8080 (80 needs privileges) and the
    // current directory on Linux, which has no Windows directory.
    static uint16_t getDefaultPort();
    static void getDefaultDocumentRoot(String& root);

    // The settings dialog's checks. Null when the text passes (port receives its value), else
    // the message to show. A port text converts like atoi: leading digits, an empty text is 0;
    // only an existing directory passes as a root.
    static const char* checkPort(const char* text, uint16_t& port);
    static const char* checkDocumentRoot(const char* path);
    // The log file's check: an empty text (no log file) passes; any other must name a regular
    // file that can be opened for appending, which is created when it is not there. A folder, a
    // device or a FIFO there gets notRegularLogFileMessage, any other failure logFileMessage.
    static const char* checkLogFile(const char* path);
    // The command line's stricter port check: digits only, at least one, 0 to 65535 (0 lets
    // the system choose). Answers as checkPort does.
    static const char* checkPortArgument(const char* text, uint16_t& port);

    // Reads the settings; what is missing, unreadable or out of range gives the default. The
    // listing, localOnly and the tray are each on only for a stored integer 1: absent, another
    // number or another type is off.
    void load();
    // After load: true when neither the port (as an integer) nor the root (as a text) was
    // stored, as on a program's very first start. False before load.
    bool isFirstStart() const { return firstStart; }
    // Checks both texts and, when both pass, takes them; a null text keeps the current value.
    // Answers null, or the message of the first check that failed: then nothing changes.
    const char* change(const char* portText, const char* rootText);
    // Takes whether folders are listed; there is nothing to check.
    void changeListing(bool on) { listing = on; }
    // Checks the log file's path and takes it when it passes; answers as change does.
    const char* changeLogFile(const char* path);
    // Takes whether the server is for this computer only; there is nothing to check.
    void changeLocalOnly(bool on) { localOnly = on; }
    // Takes whether the main window goes to the notification area when it is minimised.
    void changeTray(bool on) { tray = on; }
    // Stores the settings (the listing and localOnly as the integer 0 or 1); false when any
    // write failed. The tray is not among them: the settings dialog, whose OK saves, does not
    // show it.
    bool save() const;
    // Stores the tray alone, as the integer 0 or 1; false when the write failed.
    bool saveTray() const;

    uint16_t getPort() const { return port; }
    const char* getDocumentRoot() const;
    // Off until load or changeListing says otherwise.
    bool getListing() const { return listing; }
    // The file that keeps a copy of the log; empty for none (also until load or changeLogFile).
    const char* getLogFile() const;
    // Whether only this computer may connect (the server listens on the loopback addresses);
    // off, everyone on the network, until load or changeLocalOnly says otherwise.
    bool getLocalOnly() const { return localOnly; }
    // Whether the main window hides behind a notification-area icon when it is minimised; off
    // until load or changeTray says otherwise.
    bool getTray() const { return tray; }

private:
    const Profile& profile;
    uint16_t port;
    String documentRoot;
    bool listing = false;
    String logFile;
    bool localOnly = false;
    bool tray = false;
    bool firstStart = false;
};

} // namespace ZARN
