#include "server/ServerContext.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>

namespace ZARN {

namespace {

// Formats into 1024 bytes (a longer text is cut to 1023 characters) and appends the text.
template <class Owner> void appendFormatted(Owner& owner, const char* format, va_list arguments) {
    char text[1024];
    if (std::vsnprintf(text, sizeof text, format, arguments) < 0) {
        text[0] = '\0';
    }
    owner.appendLog(text);
}

} // namespace

ServerContext::ServerContext() : link(std::make_shared<ContextLink>(*this)) {}

ServerContext::~ServerContext() { link->cut(); }

void ServerContext::disconnectServerThreads() { link->cut(); }

void ServerContext::logFormat(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    appendFormatted(*this, format, arguments);
    va_end(arguments);
}

void ContextLink::cut() {
    std::lock_guard<std::mutex> guard(lock);
    context = nullptr;
}

void ContextLink::appendLog(const char* text) {
    std::lock_guard<std::mutex> guard(lock);
    if (context != nullptr) {
        context->appendLog(text);
    }
}

void ContextLink::logFormat(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    appendFormatted(*this, format, arguments);
    va_end(arguments);
}

String ContextLink::documentRoot() const {
    std::lock_guard<std::mutex> guard(lock);
    return context != nullptr ? context->documentRoot() : String();
}

String ContextLink::serverName() const {
    std::lock_guard<std::mutex> guard(lock);
    return context != nullptr ? context->serverName() : String();
}

ServerLimits ContextLink::limits() const {
    std::lock_guard<std::mutex> guard(lock);
    return context != nullptr ? context->limits() : ServerLimits{};
}

void ContextLink::listenerEnded() {
    std::lock_guard<std::mutex> guard(lock);
    if (context != nullptr) {
        context->listenerEnded();
    }
}

void ContextLink::abortHandlers() {}

void ContextLink::handlerStarted() {
    std::lock_guard<std::mutex> guard(handlerLock);
    ++handlers;
}

void ContextLink::handlerFinished() {
    {
        std::lock_guard<std::mutex> guard(handlerLock);
        --handlers;
    }
    handlerGone.notify_all();
}

int ContextLink::activeHandlers() const {
    std::lock_guard<std::mutex> guard(handlerLock);
    return handlers;
}

bool ContextLink::waitForHandlersBelow(int count, int milliseconds) const {
    std::unique_lock<std::mutex> guard(handlerLock);
    return handlerGone.wait_for(guard, std::chrono::milliseconds(milliseconds),
                                [&] { return handlers < count; });
}

} // namespace ZARN
