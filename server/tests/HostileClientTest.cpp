// Hostile clients against the real binary: each is cut off by a limit while an honest
// client is still served, and the server's memory stays bounded.

#include "core/Messages.h"
#include "support/HttpClient.h"
#include "support/ServerProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

using namespace sharetest;

namespace {

class HostileClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    key = addAccount(dir.path(), "ana@example.com");
    key.pop_back();
    // A short request time so the slow client is cut off quickly; the default upload limit.
    server.emplace(dir.path(), std::vector<std::string>{"--request-timeout-ms", "1500"});
  }

  // An honest client must get its answer while the hostile one is connected.
  void expectHonestClientServed() {
    HttpClient honest(server->port());
    const Reply reply = honest.post("/api/ping", {{"X-Veru-Key", key}});
    EXPECT_EQ(reply.status, 200) << reply.body;
  }

  TempDir dir;
  std::string key;
  std::optional<ServerProcess> server;
};

// Far above what a bounded server holds for one request (25 MB body) under the sanitizers,
// far below what buffering a 1 GB body would take.
constexpr long kMemoryBoundKb = 400 * 1024;

}  // namespace

TEST_F(HostileClientTest, OneGigabyteChunkedBodyIsCutOffAtTheUploadLimit) {
  auto hostile = std::async(std::launch::async, [&] {
    RawConnection raw(server->port());
    raw.send("POST /api/upload HTTP/1.1\r\nHost: x\r\nX-Veru-Key: " + key +
             "\r\nContent-Type: multipart/form-data; boundary=b\r\n"
             "Transfer-Encoding: chunked\r\n\r\n");
    const std::string chunk = "100000\r\n" + std::string(0x100000, 'x') + "\r\n";  // 1 MiB
    long long sent = 0;
    while (sent < (1LL << 30) && raw.send(chunk)) sent += 0x100000;
    return std::make_pair(sent, raw.readAll(5000));
  });
  expectHonestClientServed();
  const auto [sent, answer] = hostile.get();
  EXPECT_LT(sent, 200LL << 20) << "the server kept reading far past its limit";
  // The answer may be lost to the reset that ends the connection; if it came, it is 413.
  if (!answer.empty()) {
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 413")) << answer.substr(0, 200);
  }
  EXPECT_LT(server->peakRssKb(), kMemoryBoundKb);
  RecordProperty("server_peak_rss_kb", std::to_string(server->peakRssKb()));
  expectHonestClientServed();
}

TEST_F(HostileClientTest, HundredThousandHeadersAreRefused) {
  auto hostile = std::async(std::launch::async, [&] {
    RawConnection raw(server->port());
    raw.send("POST /api/ping HTTP/1.1\r\nHost: x\r\n");
    int count = 0;
    for (; count < 100'000; count += 1000) {
      std::string block;
      for (int i = 0; i < 1000; ++i) block += "X-Filler-" + std::to_string(count + i) + ": y\r\n";
      if (!raw.send(block)) break;
    }
    if (count == 100'000) raw.send("\r\n");
    return raw.readAll(5000);
  });
  expectHonestClientServed();
  const std::string answer = hostile.get();
  if (!answer.empty()) {
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 431")) << answer.substr(0, 200);
    EXPECT_NE(answer.find(share::messages::headersTooLarge), std::string::npos);
  }
  EXPECT_LT(server->peakRssKb(), kMemoryBoundKb);
  expectHonestClientServed();
}

TEST_F(HostileClientTest, ClientSendingAByteASecondIsCutOff) {
  const std::string request =
      "POST /api/ping HTTP/1.1\r\nHost: x\r\nX-Veru-Key: " + key + "\r\n\r\n";
  std::atomic<bool> connected{false};
  auto hostile = std::async(std::launch::async, [&] {
    RawConnection raw(server->port());
    connected = true;
    std::size_t sent = 0;
    // One byte, then wait a second for the server to hang up; stop when it does.
    for (; sent < request.size(); ++sent) {
      if (!raw.send(request.substr(sent, 1))) break;
      if (raw.waitReadable(1000)) break;
    }
    return sent;
  });
  while (!connected) std::this_thread::yield();
  expectHonestClientServed();
  const std::size_t sent = hostile.get();
  EXPECT_LT(sent, request.size()) << "the slow client was never cut off";
  expectHonestClientServed();
}
