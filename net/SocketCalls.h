#pragma once
// The per-OS socket calls the networking classes are written over.
#include "net/NativeTypes.h"
#include "system/NativeTypes.h"

#include <cstddef>
#include <cstdint>

namespace ZARN {

// The last socket error of this thread (WSAGetLastError, errno).
int lastSocketError();
bool isWouldBlock(int error);
// Whether a failed accept says that the listening socket itself is broken (closed, not
// listening, the network down). Any other failure concerns one connection (it went away before
// it was taken, it was reset before its address was known) or a passing lack of resources, and
// an accept loop goes on.
bool isListeningSocketBroken(int error);
// Whether an error says that the process or the system is short of descriptors, buffers or
// memory for a moment.
bool isResourceShortage(int error);
// Whether a failed bind says that another socket holds the address and port.
bool isAddressInUse(int error);
void describeSocketError(int error, char* text, std::size_t size);

int closeSocket(NativeSocket s);
int setNonBlocking(NativeSocket s, bool on);
// Sends what fits in the socket's buffer now, without waiting for room even on a blocking
// descriptor, and never raises SIGPIPE.
long sendBytes(NativeSocket s, const void* data, std::size_t length, int flags);
// For sendBytes' flags: the bytes may wait for the socket's next send or its close, which sends
// them with its FIN in one segment (MSG_MORE); 0 where the system has no such flag.
extern const int sendHeldForClose;
// Receive that never waits: with nothing there it fails with a would-block error.
long receiveBytes(NativeSocket s, void* data, std::size_t length);
// Accepts the next connection, IPv4 or IPv6, with its address in peer; the new socket is
// non-blocking when nonBlocking is set, as Winsock makes it when the listening socket is.
NativeSocket acceptConnection(NativeSocket s, sockaddr_storage& peer, bool nonBlocking);
// Whether sendFileBytes is there: the system can send a file's bytes from its own cache.
bool canSendFile();
// Sends headLength bytes of head (none: 0), then up to length bytes of file from offset, which
// the socket takes straight from the system's file cache (sendfile; an answer of a few KiB is
// copied, which costs less); the head is held back for the file's first bytes so that they
// share segments. Never raises SIGPIPE: where the system call has no flag for it, the signal
// is blocked in the calling thread. Answers the bytes taken, head first, or -1 with the error
// in lastSocketError(). Only where canSendFile().
long sendFileBytes(NativeSocket s, const void* head, std::size_t headLength, NativeFile file,
                   uint64_t offset, std::size_t length);
// Waits at most microseconds (negative: no limit) until s is readable or writable as asked;
// answers 1 when it is, 0 on time-out, -1 on failure.
int waitSocket(NativeSocket s, bool forWrite, long long microseconds);
// The text of an IPv6 address (zero groups shortened, lower-case hexadecimal) into 46 bytes.
void formatAddress(const in6_addr& address, char (&text)[46]);
// Makes an IPv6 socket take IPv6 connections only (on), or IPv4 ones too, as IPv4-mapped
// addresses (off); answers 0 when the system did so.
int setIPv6Only(NativeSocket s, bool on);

} // namespace ZARN
