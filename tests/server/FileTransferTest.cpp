// The transfer loop on its own, over a socket pair: what arrives, and when it gives up.
#include "server/FileTransfer.h"

#include "net/SocketStream.h"
#include "support/LocalNetwork.h"
#include "support/ScratchFolder.h"
#include "support/TestClient.h"
#include "support/TestSocket.h"
#include "system/Clock.h"
#include "system/File.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <ostream>
#include <string>

using namespace ZARN;
using namespace ZARN::test;

namespace {

const std::string head = "HTTP/1.0 200 OK\r\nContent-Length: n\r\n\r\n";
constexpr uint64_t longStall = 30000; // ms: only a fault waits this long

// Bytes that differ from place to place, so that a piece sent from the wrong offset shows.
std::string patterned(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    }
    return bytes;
}

class FileTransferTest : public testing::Test {
protected:
    void SetUp() override { startSockets(); }

    // A file of contents in the scratch folder, opened so that others may also write and
    // delete it (on Windows; the test cuts it short).
    void openFile(const std::string& contents) {
        folder.write("f.bin", contents);
        filePath = folder.path() + "/f.bin";
        ASSERT_EQ(file.open(filePath.c_str(), File::shareRead | 0x2 | 0x4), 1);
    }

    // The server end as the stream under test, the other as the client.
    void connectPair(int clientReceiveBuffer = 0) {
        NativeSocket serverEnd = invalidSocket;
        NativeSocket clientEnd = invalidSocket;
        ASSERT_TRUE(makeSocketPair(serverEnd, clientEnd, clientReceiveBuffer));
        stream = std::make_unique<SocketStream>(serverEnd);
        client.adopt(clientEnd);
    }

    // The transfer on a thread of its own; the stream is closed once it returns.
    std::future<uint64_t> startTransfer(uint64_t stall, uint64_t first, uint64_t length) {
        return std::async(std::launch::async, [this, stall, first, length] {
            FileTransfer transfer(*stream, file, stall);
            if (!known.empty()) {
                transfer.knowStart(known.data(), static_cast<uint32_t>(known.size()));
            }
            uint64_t sent =
                transfer.send(head.data(), static_cast<int>(head.size()), first, length);
            // As the server closes: what the client still sent is taken first, so that the
            // close does not reset the connection under bytes the client has yet to read.
            char scratch[4096];
            for (int i = 0; i < 16 && stream->receive(scratch, sizeof scratch) > 0; ++i) {
            }
            stream->close();
            return sent;
        });
    }

    ScratchFolder folder;
    std::string known; // the file's start as the transfer is told it, when not empty
    std::string filePath;
    File file;
    std::unique_ptr<SocketStream> stream;
    TestClient client;
};

struct Piece {
    const char* name;
    std::size_t fileSize;
    uint64_t first;
    uint64_t length;
};

void PrintTo(const Piece& p, std::ostream* out) {
    *out << p.name;
}

class FileTransferPieces : public FileTransferTest, public testing::WithParamInterface<Piece> {};

TEST_P(FileTransferPieces, TheHeadThenExactlyTheBytesAskedFor) {
    const Piece& p = GetParam();
    const std::string contents = patterned(p.fileSize);
    openFile(contents);
    connectPair();
    std::future<uint64_t> sent = startTransfer(longStall, p.first, p.length);
    std::string received = client.receiveAll(20000);
    ASSERT_EQ(sent.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(sent.get(), p.length);
    ASSERT_EQ(received.size(), head.size() + p.length);
    EXPECT_EQ(received.substr(0, head.size()), head);
    EXPECT_TRUE(received.compare(head.size(), std::string::npos, contents, p.first, p.length) == 0)
        << "the file's bytes came wrong";
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, FileTransferPieces,
    testing::Values(Piece{"EmptyFile", 0, 0, 0}, Piece{"SmallWhole", 1000, 0, 1000},
                    Piece{"LargeWhole", (9u << 20) + 123, 0, (9u << 20) + 123},
                    Piece{"RangeInTheMiddle", 300000, 70001, 150000},
                    Piece{"RangeToTheEnd", (5u << 20), (5u << 20) - 4097, 4097},
                    Piece{"LongRangePastManyPieces", (6u << 20), 12345, (5u << 20)}),
    [](const testing::TestParamInfo<Piece>& info) { return std::string(info.param.name); });

// The start known stands for the file's first bytes (here it differs, to tell the two apart).
TEST_F(FileTransferTest, AnAnswerWithinTheStartKnownIsSentFromItAndAnyOtherFromTheFile) {
    known = "KNOWN-START";
    openFile("abcdefghijklmnop");
    struct Case {
        uint64_t first;
        uint64_t length;
        std::string body;
    } cases[] = {{0, 11, "KNOWN-START"}, {2, 3, "OWN"}, {0, 12, "abcdefghijkl"}, {9, 4, "jklm"}};
    for (const Case& c : cases) {
        connectPair();
        std::future<uint64_t> sent = startTransfer(longStall, c.first, c.length);
        std::string received = client.receiveAll(20000);
        ASSERT_EQ(sent.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        EXPECT_EQ(sent.get(), c.length) << c.first << "+" << c.length;
        EXPECT_EQ(received, head + c.body) << c.first << "+" << c.length;
        client.close();
        ASSERT_TRUE(file.seek(0));
    }
}

TEST_F(FileTransferTest, AClientThatTakesNothingIsGivenUpAfterTheStallLimit) {
    const uint64_t size = 16u << 20; // far more than the connection's buffers hold
    openFile(patterned(size));
    connectPair(4096);
    const uint64_t stall = 400;
    const uint64_t started = monotonicMilliseconds();
    std::future<uint64_t> sent = startTransfer(stall, 0, size);
    ASSERT_EQ(sent.wait_for(std::chrono::seconds(20)), std::future_status::ready)
        << "the transfer waited for a client that takes nothing";
    EXPECT_GE(monotonicMilliseconds() - started, stall);
    EXPECT_LT(sent.get(), size);
}

TEST_F(FileTransferTest, AClientThatClosesMidwayEndsTheTransferAtOnce) {
    const uint64_t size = 16u << 20;
    openFile(patterned(size));
    connectPair(4096);
    std::future<uint64_t> sent = startTransfer(longStall, 0, size);
    EXPECT_EQ(client.receive(100000).size(), 100000u);
    client.close();
    ASSERT_EQ(sent.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "the transfer went on for a client that had gone";
    EXPECT_LT(sent.get(), size);
}

TEST_F(FileTransferTest, AFileThatShrankEndsWithItsLastByte) {
    const std::size_t size = 1u << 20;
    const std::size_t left = 300001;
    const std::string contents = patterned(size);
    openFile(contents);
    // The answer's head told of the whole file; then it was cut short.
    std::filesystem::resize_file(std::filesystem::u8path(filePath), left);
    connectPair();
    std::future<uint64_t> sent = startTransfer(longStall, 0, size);
    std::string received = client.receiveAll(20000);
    ASSERT_EQ(sent.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(sent.get(), left);
    ASSERT_EQ(received.size(), head.size() + left);
    EXPECT_TRUE(received.compare(head.size(), std::string::npos, contents, 0, left) == 0);
}

TEST_F(FileTransferTest, WhatTheClientSendsMeanwhileDoesNotStopTheTransfer) {
    const uint64_t size = 6u << 20;
    const std::string contents = patterned(size);
    openFile(contents);
    connectPair();
    ASSERT_TRUE(client.send(std::string(20000, 'u')));
    client.shutdownSending(); // a half-close is no reason to stop
    std::future<uint64_t> sent = startTransfer(longStall, 0, size);
    std::string received = client.receiveAll(20000);
    ASSERT_EQ(sent.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(sent.get(), size);
    EXPECT_EQ(received.size(), head.size() + size);
}

} // namespace
