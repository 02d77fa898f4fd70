// The real server binary on loopback, spoken to exactly as the desktop client does.

#include "core/Messages.h"
#include "core/ShareKey.h"
#include "support/HttpClient.h"
#include "support/Multipart.h"
#include "support/ServerProcess.h"
#include "support/TestPng.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <sys/wait.h>

using namespace sharetest;
namespace messages = share::messages;

namespace {

// Seconds since the epoch, the unit the server uses for expires_at.
std::int64_t nowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// One server for the whole suite: small upload limit so "too large" is cheap to reach.
class ApiTest : public ::testing::Test {
 protected:
  // One account and one server serve every ApiTest case. addAccount's output ends in a newline,
  // which is stripped to get the key. The per-minute limit is set high so the suite's many uploads
  // are never rate-limited.
  static void SetUpTestSuite() {
    dir = new TempDir;
    key = addAccount(dir->path(), "ana@example.com");
    key.pop_back();  // the newline
    server = new ServerProcess(dir->path(), {"--max-upload-bytes", "100000", "--public-url",
                                             "https://links.example/", "--uploads-per-minute",
                                             "1000"});
  }
  static void TearDownTestSuite() {
    // A clean exit on SIGTERM: the sanitizers fail it for a leak or a late crash.
    const int status = server->stop(SIGTERM);
    // The server's log is printed only when the exit check fails.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << server->log();
    delete server;
    delete dir;
  }

  static inline TempDir* dir = nullptr;
  static inline ServerProcess* server = nullptr;
  static inline std::string key;
  // Rebuilt for each test from the same dimensions, so every test uploads identical bytes.
  const std::string png = makePng(64, 48, 8);
};

}  // namespace

// Uses its own folder so the command runs against a fresh database. The second run with the same
// email must print nothing and exit non-zero.
TEST(AccountCommand, PrintsOnlyTheKeyAndRefusesADuplicate) {
  TempDir dir;
  int status = -1;
  const std::string out = addAccount(dir.path(), "bia@example.com", &status);
  EXPECT_EQ(status, 0);
  ASSERT_TRUE(out.ends_with('\n')) << out;
  EXPECT_TRUE(ShareKey::isWellFormed(out.substr(0, out.size() - 1))) << out;
  EXPECT_EQ(addAccount(dir.path(), "bia@example.com", &status), "");
  EXPECT_NE(status, 0);
}

TEST_F(ApiTest, UploadAnswersTheClientsFieldsAndTheLinkServesThePng) {
  HttpClient client(server->port());
  const Reply reply = upload(client, key, "86400", png);
  ASSERT_EQ(reply.status, 200) << reply.body;
  const auto answer = reply.json();
  const std::string id = answer["id"];
  // The id is checked for length 10 and the base62 alphabet.
  EXPECT_EQ(id.size(), 10u);
  EXPECT_TRUE(std::all_of(id.begin(), id.end(), ShareKey::isBase62)) << id;
  EXPECT_EQ(answer["url"], "https://links.example/s/" + id);
  // A five-second tolerance covers the time between the server's clock reading and this one.
  EXPECT_NEAR(double(answer["expires_at"].get<std::int64_t>()), double(nowSeconds() + 86400), 5);
  EXPECT_GE(answer["delete_token"].get<std::string>().size(), 43u);

  const Reply image = client.get("/s/" + id);
  ASSERT_EQ(image.status, 200);
  EXPECT_EQ(image.body, png);
  EXPECT_EQ(image.header("content-type"), "image/png");
  EXPECT_EQ(image.header("x-content-type-options"), "nosniff");
  EXPECT_EQ(image.header("content-security-policy"), "default-src 'none'");
  EXPECT_EQ(image.header("cache-control"), "public, max-age=300");
  ASSERT_FALSE(image.header("etag").empty());
  // Resending the etag in If-None-Match must get 304 with no body.
  EXPECT_EQ(client.get("/s/" + id, {{"If-None-Match", image.header("etag")}}).status, 304);
  const Reply head = client.request("HEAD", "/s/" + id);
  EXPECT_EQ(head.status, 200);
  // HEAD sends no body but reports the full PNG's length.
  EXPECT_EQ(head.header("content-length"), std::to_string(png.size()));

  // An expires value of 0 means the link never expires, reported as JSON null.
  const Reply never = upload(client, key, "0", png);
  ASSERT_EQ(never.status, 200);
  EXPECT_TRUE(never.json()["expires_at"].is_null());
}

// A fresh account on the shared server starts with zero links, whatever other tests have uploaded
// with the suite key.
TEST_F(ApiTest, PingNamesTheAccountAndItsActiveLinks) {
  TempDir otherDir;
  std::string other = addAccount(dir->path(), "caio@example.com");
  other.pop_back();
  HttpClient client(server->port());
  Reply reply = client.post("/api/ping", {{"X-Veru-Key", other}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.json()["message"], "caio@example.com · nenhum link ativo");
  // One upload expires in an hour and the other never does; both count as active.
  ASSERT_EQ(upload(client, other, "3600", png).status, 200);
  ASSERT_EQ(upload(client, other, "0", png).status, 200);
  EXPECT_EQ(client.post("/api/ping", {{"X-Veru-Key", other}}).json()["message"],
            "caio@example.com · 2 links ativos");
}

TEST_F(ApiTest, RevokedLinkIsGoneAtOnce) {
  HttpClient client(server->port());
  const auto answer = upload(client, key, "3600", png).json();
  const std::string id = answer["id"], token = answer["delete_token"];
  const auto revoke = [&](const std::string& body) {
    return client.post("/api/delete", {{"X-Veru-Key", key}, {"Content-Type", "application/json"}},
                       body);
  };
  // A token with one extra character is refused with 403, and the link keeps serving.
  Reply wrong = revoke(nlohmann::json{{"id", id}, {"token", token + "x"}}.dump());
  EXPECT_EQ(wrong.status, 403);
  EXPECT_EQ(wrong.error(), messages::wrongToken);
  EXPECT_EQ(client.get("/s/" + id).status, 200);
  EXPECT_EQ(revoke(nlohmann::json{{"id", id}, {"token", token}}.dump()).status, 200);
  const Reply gone = client.get("/s/" + id);
  EXPECT_EQ(gone.status, 404);
  EXPECT_EQ(gone.error(), messages::unknownLink);
}

TEST_F(ApiTest, EveryBadInputGetsItsStatusAndJsonError) {
  const std::string type = uploadContentType();
  const std::string bigPng = makePng(300, 300, 300);  // ~270 KB: past the 100 KB limit
  const std::string midPng = makePng(200, 160, 160);  // ~96 KB file, body under the transport cap
  const std::string whole = uploadBody("3600", png);
  struct Case {
    const char* what;
    std::string method, target;
    Headers headers;
    std::string body;
    int status;
    std::string error;
  };
  // Each row gives a request and the status and error it must produce. The wrong-prefix case swaps
  // the key's first five characters. The two 413 rows reach the limit in different ways: a file
  // just over 100000 bytes inside a body the transport still reads, and a body too big to read at
  // all. The encoded path-traversal link must give the same 404 as an unknown id.
  const std::vector<Case> cases = {
      {"no key", "POST", "/api/upload", {{"Content-Type", type}}, uploadBody("3600", png), 401,
       messages::missingKey},
      {"empty key", "POST", "/api/ping", {{"X-Veru-Key", ""}}, "", 401, messages::missingKey},
      {"wrong prefix", "POST", "/api/upload", {{"X-Veru-Key", "sk_" + key.substr(5)}, {"Content-Type", type}},
       uploadBody("3600", png), 401, messages::wrongKeyPrefix},
      {"unknown key", "POST", "/api/ping", {{"X-Veru-Key", "veru_" + std::string(40, 'Z')}}, "",
       401, messages::unknownKey},
      {"not a PNG", "POST", "/api/upload", {{"X-Veru-Key", key}, {"Content-Type", type}},
       uploadBody("3600", "\xff\xd8\xff\xe0 a JPEG"), 415, messages::notPng},
      {"truncated PNG", "POST", "/api/upload", {{"X-Veru-Key", key}, {"Content-Type", type}},
       uploadBody("3600", png.substr(0, png.size() / 2)), 415, messages::notPng},
      {"file past the limit", "POST", "/api/upload", {{"X-Veru-Key", key}, {"Content-Type", type}},
       uploadBody("3600", midPng + midPng.substr(0, 8000)), 413, messages::tooLarge(100000)},
      {"body past the limit", "POST", "/api/upload", {{"X-Veru-Key", key}, {"Content-Type", type}},
       uploadBody("3600", bigPng), 413, messages::tooLarge(100000)},
      {"bad expires", "POST", "/api/upload", {{"X-Veru-Key", key}, {"Content-Type", type}},
       uploadBody("120", png), 400, messages::badExpires},
      {"not multipart", "POST", "/api/upload", {{"X-Veru-Key", key}, {"Content-Type", "image/png"}},
       png, 400, messages::malformedMultipart("o corpo deve ser multipart/form-data")},
      {"unterminated multipart", "POST", "/api/upload", {{"X-Veru-Key", key}, {"Content-Type", type}},
       whole.substr(0, whole.size() - 20), 400,
       messages::malformedMultipart("fronteira final não encontrada")},
      {"missing file", "POST", "/api/upload", {{"X-Veru-Key", key}, {"Content-Type", type}},
       "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"expires\"\r\n\r\n0\r\n--" +
           kBoundary + "--\r\n",
       400, messages::missingField("file")},
      {"delete unknown id", "POST", "/api/delete", {{"Content-Type", "application/json"}},
       R"({"id":"AAAAAAAAAA","token":"x"})", 404, messages::unknownLink},
      {"delete without token", "POST", "/api/delete", {{"Content-Type", "application/json"}},
       R"({"id":"AAAAAAAAAA"})", 400, messages::badDeleteBody},
      {"delete not JSON", "POST", "/api/delete", {}, "id=1", 400, messages::badDeleteBody},
      {"unknown link", "GET", "/s/AAAAAAAAAA", {}, "", 404, messages::unknownLink},
      {"malformed link", "GET", "/s/..%2F..%2Fshare.db", {}, "", 404, messages::unknownLink},
      {"GET on the API", "GET", "/api/ping", {}, "", 405, messages::methodNotAllowed},
      {"unknown path", "GET", "/nada", {}, "", 404, messages::notFound},
  };
  for (const Case& c : cases) {
    // A new connection per case keeps a connection closed after an error from affecting the next
    // case.
    HttpClient client(server->port());
    const Reply reply = client.request(c.method, c.target, c.headers, c.body);
    EXPECT_EQ(reply.status, c.status) << c.what;
    EXPECT_EQ(reply.error(), c.error) << c.what << ": " << reply.body;
    // Every refusal, including 404 and 405, must come back as JSON.
    EXPECT_EQ(reply.header("content-type"), "application/json; charset=utf-8") << c.what;
  }
}

TEST_F(ApiTest, UnparsableRequestStillGetsAJsonError) {
  RawConnection raw(server->port());
  // A raw socket is used because HttpClient would only send well-formed HTTP.
  ASSERT_TRUE(raw.send("THIS IS NOT HTTP\r\n\r\n"));
  const std::string answer = raw.readAll(10'000);
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 400")) << answer;
  EXPECT_NE(answer.find(std::string("{\"error\":\"") + messages::malformedRequest + "\"}"),
            std::string::npos)
      << answer;
}

// Runs its own server with a limit of 2 uploads per minute and a quota of 1.5 PNGs, so the first
// upload fits, the second would make 2 and is refused for quota, and the third is the third
// attempt within the minute.
TEST(ApiLimits, RateAndQuotaAreRefusedWithTheirMessages) {
  TempDir dir;
  std::string fast = addAccount(dir.path(), "fast@example.com");
  fast.pop_back();
  const std::string png = makePng(64, 48, 8);
  ServerProcess server(dir.path(), {"--uploads-per-minute", "2", "--account-quota-bytes",
                                    std::to_string(png.size() * 3 / 2)});
  HttpClient client(server.port());
  ASSERT_EQ(upload(client, fast, "3600", png).status, 200);
  const Reply quota = upload(client, fast, "3600", png);
  EXPECT_EQ(quota.status, 507);
  EXPECT_EQ(quota.error(), messages::quotaExceeded);
  // Getting 429 here shows that the upload refused for quota still counted toward the rate limit.
  const Reply rate = upload(client, fast, "3600", png);
  EXPECT_EQ(rate.status, 429);
  EXPECT_EQ(rate.error(), messages::rateLimited);
  EXPECT_EQ(rate.header("retry-after"), "60");
}
