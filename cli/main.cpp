// zarnwebserver: serves a folder over HTTP/1.0 without a window; the log goes to standard output.
#include "cli/Arguments.h"
#include "cli/ConsoleContext.h"
#include "cli/ConsoleOutput.h"
#include "cli/MemoryUse.h"
#include "cli/OpenFiles.h"
#include "cli/StopSignal.h"
#include "core/Exception.h"
#include "core/QRCode.h"
#include "core/Trace.h"
#include "net/LocalAddresses.h"
#include "net/SocketCalls.h"
#include "net/SocketLibrary.h"
#include "server/HTTPListener.h"
#include "system/LogFile.h"
#include "system/Profile.h"
#include "system/ServerSettings.h"

#include "ZarnVersion.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace ZARN;

namespace {

constexpr int drainSeconds = 5; // how long running transfers may go on after a stop
// How long aborted handlers get to log their transfer and end.
constexpr int abortMilliseconds = 2000;

struct Options {
    const char* port = nullptr; // as given: digits only, 0 to 65535
    const char* root = nullptr;
    const char* log = nullptr; // as given; empty for none
    bool list = false;         // on; otherwise as stored
    bool local = false;        // this computer only; otherwise as stored
    bool save = false;
    bool trace = false;
    bool qr = false; // the first URL's QR code on a terminal
};

void printUsage(std::FILE* out) {
    std::fputs(
        "Usage: zarnwebserver [--port N] [--root DIR] [--list] [--local] [--log FILE] [--save]\n"
        "                     [--qr] [--trace] [--help] [--version]\n"
        "Serves the files below DIR over HTTP/1.0 on port N of every local address, IPv4\n"
        "and IPv6.\n"
        "N is 0 to 65535 in digits; with 0 the system chooses a free port.\n"
        "--list lists the folders that have no index.html instead of answering 404.\n"
        "--local serves this computer only: it listens on 127.0.0.1 and ::1.\n"
        "Without --port, --root, --list or --local the stored settings are used (at first\n"
        "port 8080, the current directory, no listing, everyone on the network); --save\n"
        "stores the ones given as the new defaults.\n"
        "Every request and transfer is logged to standard output; --log also appends the\n"
        "log to FILE (its folder must exist; an empty FILE for none), reopened when it is\n"
        "moved away. The URLs of the machine's other addresses follow the start line on\n"
        "standard error; --trace adds diagnostics there. --qr shows the QR code of the\n"
        "first of them (of http://127.0.0.1 with --local) when standard output is a\n"
        "terminal. Stop with Ctrl+C (SIGINT) or SIGTERM.\n",
        out);
}

// The same data as the version resource of the Windows program.
void printVersion() {
    std::printf("zarnwebserver %s\n", ZARN_VERSION_TEXT);
    const char* const rows[][2] = {
        {"CompanyName", ZARN_COMPANY_NAME},          {"FileDescription", ZARN_FILE_DESCRIPTION},
        {"FileVersion", ZARN_VERSION_RESOURCE_TEXT}, {"InternalName", ZARN_INTERNAL_NAME},
        {"LegalCopyright", ZARN_LEGAL_COPYRIGHT},    {"OriginalFilename", ZARN_ORIGINAL_FILENAME},
        {"ProductName", ZARN_PRODUCT_NAME},          {"ProductVersion", ZARN_VERSION_RESOURCE_TEXT},
    };
    for (const auto& row : rows) {
        std::printf("%-17s %s\n", row[0], row[1]);
    }
}

void traceToStandardError(const char* text) {
    std::fputs(text, stderr);
    std::fflush(stderr);
}

// Answers -1 to go on, otherwise the exit status.
int parseArguments(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        bool hasValue = i + 1 < argc;
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            printUsage(stdout);
            return 0;
        } else if (std::strcmp(a, "--version") == 0) {
            printVersion();
            return 0;
        } else if (std::strcmp(a, "--trace") == 0) {
            options.trace = true;
        } else if (std::strcmp(a, "--list") == 0) {
            options.list = true;
        } else if (std::strcmp(a, "--local") == 0) {
            options.local = true;
        } else if (std::strcmp(a, "--qr") == 0) {
            options.qr = true;
        } else if (std::strcmp(a, "--save") == 0) {
            options.save = true;
        } else if (std::strcmp(a, "--port") == 0 && hasValue) {
            options.port = argv[++i];
        } else if (std::strcmp(a, "--root") == 0 && hasValue) {
            options.root = argv[++i];
        } else if (std::strcmp(a, "--log") == 0 && hasValue) {
            options.log = argv[++i];
        } else {
            std::fprintf(stderr, "zarnwebserver: unknown or incomplete option '%s'\n", a);
            printUsage(stderr);
            return 2;
        }
    }
    return -1;
}

// The stored settings with the options' changes; answers -1 to go on, otherwise the exit
// status. Nothing is stored when a check fails.
int settle(const Options& options, ServerSettings& settings) {
    settings.load();
    // The command line's own port rule first; the digits it lets through, change() then reads
    // as the same number.
    uint16_t port = 0;
    const char* failure =
        options.port != nullptr ? ServerSettings::checkPortArgument(options.port, port) : nullptr;
    if (failure == nullptr) {
        failure = settings.change(options.port, options.root);
    }
    if (failure == nullptr && options.log != nullptr) {
        failure = settings.changeLogFile(options.log);
    }
    if (failure == nullptr) {
        // A stored root may have gone since it was stored.
        failure = ServerSettings::checkDocumentRoot(settings.getDocumentRoot());
    }
    if (failure != nullptr) {
        std::fprintf(stderr, "zarnwebserver: %s\n", failure);
        return 2;
    }
    if (options.list) {
        settings.changeListing(true);
    }
    if (options.local) {
        settings.changeLocalOnly(true);
    }
    if (options.save && !settings.save()) {
        std::fprintf(stderr, "zarnwebserver: the settings could not be stored\n");
        return 1;
    }
    return -1;
}

// On standard output before the log, and only on a terminal: a file or a pipe keeps the log alone.
void showQRCode(const std::string& url) {
    if (!isTerminal(stdout)) {
        return;
    }
    std::fflush(stdout);
    writeToTerminal(stdout, QRCode::encode(url).halfBlocks());
}

// A stored log file that can no longer be written does not stop the server: the log says so.
int serve(uint16_t port, const char* root, bool listing, bool localOnly, const char* logPath,
          bool qr) {
    SocketLibrary sockets;
    auto context = std::make_unique<ConsoleContext>(port, root, listing, stdout, localOnly);
    // The context closes it after the last handler has logged.
    if (*logPath != '\0') {
        context->setLogFile(std::make_unique<LogFile>(logPath));
    }
    // For measuring what the transfer notices cost: nothing of them is shown.
    const char* notices = std::getenv("ZARN_TRANSFER_NOTICES");
    context->setTransferNotices(notices != nullptr && std::strcmp(notices, "1") == 0);
    auto listener = std::make_unique<HTTPListener>(*context);
    if (listener->isListening()) {
        const uint16_t bound = listener->getLocalPort();
        std::fprintf(stderr, "zarnwebserver: serving %s at http://127.0.0.1:%u/\n", root,
                     static_cast<unsigned>(bound));
        // Serving this computer only, no other address would answer.
        const std::vector<std::string> others =
            localOnly ? std::vector<std::string>() : addressURLs(listLocalAddresses(), bound);
        for (const std::string& url : others) {
            std::fprintf(stderr, "zarnwebserver: also at %s\n", url.c_str());
        }
        const std::vector<AddressURL> reachable =
            reachableURLs(listAdapterAddresses(), bound, localOnly);
        if (qr && !reachable.empty()) {
            showQRCode(reachable.front().url);
        }
    }
    listener->start();
    if (!listener->isListening()) {
        listener->wait(Thread::infinite);
        char reason[256];
        describeSocketError(listener->getSetupError(), reason, sizeof reason);
        std::fprintf(stderr, "zarnwebserver: cannot listen on port %u: %s\n",
                     static_cast<unsigned>(port), reason);
        return 1;
    }
    while (!waitForStopSignal(-1)) {
    }
    listener->stop();
    listener->wait(Thread::infinite);
    listener.reset();
    const std::shared_ptr<ContextLink>& link = context->getLink();
    if (!link->waitForHandlersBelow(1, drainSeconds * 1000)) {
        // Cut, the transfers still running are logged as aborted instead of vanishing.
        link->abortHandlers();
        link->waitForHandlersBelow(1, abortMilliseconds);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    useBinaryConsoleOutput();
    shareAllocatorArenas();
    raiseOpenFileLimit();
    installStopSignal();
    // Kept for the whole run: the options point into these texts.
    std::vector<std::string> arguments = programArguments(argc, argv);
    std::vector<char*> texts;
    texts.reserve(arguments.size());
    for (std::string& argument : arguments) {
        texts.push_back(argument.data());
    }
    Options options;
    int status = parseArguments(static_cast<int>(texts.size()), texts.data(), options);
    if (status >= 0) {
        return status;
    }
    if (options.trace) {
        setTraceSink(traceToStandardError);
    }
    try {
        Profile profile;
        ServerSettings settings(profile);
        status = settle(options, settings);
        if (status >= 0) {
            return status;
        }
        return serve(settings.getPort(), settings.getDocumentRoot(), settings.getListing(),
                     settings.getLocalOnly(), settings.getLogFile(), options.qr);
    } catch (const Exception& e) {
        std::fprintf(stderr, "zarnwebserver: %s (%d)\n",
                     e.getMessage() != nullptr ? e.getMessage() : "failure", e.getCode());
        return 1;
    }
}
