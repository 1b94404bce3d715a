// zarnwebserver: serves a folder over HTTP/1.0 without a window; the log goes to standard output.
#include "cli/ConsoleContext.h"
#include "cli/Paths.h"
#include "cli/StopSignal.h"
#include "core/Exception.h"
#include "core/Trace.h"
#include "net/SocketCalls.h"
#include "net/SocketLibrary.h"
#include "server/HTTPListener.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#ifndef ZARN_VERSION_TEXT
#define ZARN_VERSION_TEXT "0.0.0.0"
#endif

using namespace ZARN;

namespace {

constexpr int drainSeconds = 5; // how long running transfers may go on after a stop

struct Options {
    long port = 8080;
    String root;
    bool trace = false;
};

void printUsage(std::FILE* out) {
    std::fputs("Usage: zarnwebserver [--port N] [--root DIR] [--trace] [--help] [--version]\n"
               "Serves the files below DIR (default: the current directory) over HTTP/1.0 on\n"
               "port N (default 8080) of every local IPv4 address. Every request and transfer\n"
               "is logged to standard output; --trace adds diagnostics on standard error.\n"
               "Stop with Ctrl+C (SIGINT) or SIGTERM.\n",
               out);
}

bool parsePort(const char* text, long& port) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (text[0] == '\0' || *end != '\0' || value < 1 || value > 65535) {
        return false;
    }
    port = value;
    return true;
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
            std::printf("zarnwebserver %s\n", ZARN_VERSION_TEXT);
            return 0;
        } else if (std::strcmp(a, "--trace") == 0) {
            options.trace = true;
        } else if (std::strcmp(a, "--port") == 0 && hasValue) {
            if (!parsePort(argv[++i], options.port)) {
                std::fprintf(stderr, "zarnwebserver: Invalid port number.\n");
                return 2;
            }
        } else if (std::strcmp(a, "--root") == 0 && hasValue) {
            options.root = argv[++i];
        } else {
            std::fprintf(stderr, "zarnwebserver: unknown or incomplete option '%s'\n", a);
            printUsage(stderr);
            return 2;
        }
    }
    if (options.root.getContents() == nullptr) {
        options.root = currentDirectory();
    }
    if (!isDirectory(options.root.getContents())) {
        std::fprintf(stderr, "zarnwebserver: Document root path does not exist.\n");
        return 2;
    }
    return -1;
}

int serve(const Options& options) {
    SocketLibrary sockets;
    auto context = std::make_unique<ConsoleContext>(static_cast<uint16_t>(options.port),
                                                    options.root.getContents(), stdout);
    auto listener = std::make_unique<HTTPListener>(*context);
    if (listener->isListening()) {
        std::fprintf(stderr, "zarnwebserver: serving %s at http://127.0.0.1:%ld/\n",
                     options.root.getContents(), options.port);
    }
    listener->start();
    if (!listener->isListening()) {
        listener->wait(Thread::infinite);
        char reason[256];
        describeSocketError(listener->getSetupError(), reason, sizeof reason);
        std::fprintf(stderr, "zarnwebserver: cannot listen on port %ld: %s\n", options.port,
                     reason);
        return 1;
    }
    while (!waitForStopSignal(1000)) {
    }
    listener->stop();
    listener->wait(Thread::infinite);
    listener.reset();
    context->getLink()->waitForHandlersBelow(1, drainSeconds * 1000);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    installStopSignal();
    Options options;
    int status = parseArguments(argc, argv, options);
    if (status >= 0) {
        return status;
    }
    if (options.trace) {
        setTraceSink(traceToStandardError);
    }
    try {
        return serve(options);
    } catch (const Exception& e) {
        std::fprintf(stderr, "zarnwebserver: %s (%d)\n",
                     e.getMessage() != nullptr ? e.getMessage() : "failure", e.getCode());
        return 1;
    }
}
