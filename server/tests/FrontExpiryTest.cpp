// The HTTP front in-process over a fake clock, so expiry is seen at the public link
// without waiting for it.

#include "FakeClock.h"
#include "core/Messages.h"
#include "core/ShareService.h"
#include "http/HttpServer.h"
#include "storage/FileBlobStore.h"
#include "storage/SqliteMetadataStore.h"
#include "support/HttpClient.h"
#include "support/ServerProcess.h"
#include "support/TestPng.h"

#include <gtest/gtest.h>

#include <thread>

using namespace sharetest;

// The server runs in-process on a background thread, and each expiry step comes from advancing the
// FakeClock. This lets the link be checked just before and exactly at its expiry instant.
TEST(FrontExpiry, ExpiredLinkIsGoneAtOnceAndItsFileSwept) {
  share::secrets::init();
  TempDir dir;
  FakeClock clock;
  share::SqliteMetadataStore metadata(dir.path() / "share.db");
  share::FileBlobStore blobs(dir.path() / "images");
  share::ShareService service(metadata, blobs, clock, {}, "http://127.0.0.1");
  const std::string key = std::get<std::string>(service.addAccount("ana@example.com"));

  share::HttpSettings settings;
  // Port 0 lets the system pick a free port, and listen() returns the port actually bound.
  settings.port = 0;
  share::HttpServer server(service, settings);
  const std::uint16_t port = server.listen();  // listening from here: connections queue
  std::thread serving([&] { server.run(); });

  const std::string png = makePng(32, 32, 4);
  HttpClient client(port);
  const auto answer = upload(client, key, "3600", png).json();
  const std::string link = "/s/" + answer["id"].get<std::string>();
  EXPECT_EQ(answer["expires_at"], clock.seconds() + 3600);

  // With one second of life left, the reply may be cached for only that second, so max-age is 1.
  clock.advance(std::chrono::seconds(3599));
  const Reply alive = client.get(link);
  EXPECT_EQ(alive.status, 200);
  EXPECT_EQ(alive.header("cache-control"), "public, max-age=1");

  // At exactly 3600 s the link answers 410 before any sweep has run. The sweep then removes this
  // one upload's file, and the link stays 410.
  clock.advance(std::chrono::seconds(1));
  Reply gone = client.get(link);
  EXPECT_EQ(gone.status, 410);
  EXPECT_EQ(gone.error(), share::messages::expiredLink);
  EXPECT_EQ(service.sweepExpired(), 1);
  EXPECT_TRUE(blobs.list().empty());
  EXPECT_EQ(client.get(link).status, 410);

  server.stop();
  serving.join();
}
