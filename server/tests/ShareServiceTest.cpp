// The core against the real SQLite and file stores in a temporary folder, with a fake clock.

#include "FakeClock.h"
#include "core/Messages.h"
#include "core/ShareKey.h"
#include "core/ShareService.h"
#include "storage/FileBlobStore.h"
#include "storage/SqliteMetadataStore.h"
#include "support/Multipart.h"
#include "support/ServerProcess.h"
#include "support/TestPng.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace share;
using sharetest::FakeClock;
namespace fs = std::filesystem;

namespace {

// Each test gets a fresh temporary folder. Members are built in declaration order: dir before the
// stores that take paths inside it, and clock before any service that reads it. service_ is
// optional so each test can build the service with its own Limits.
class ShareServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { secrets::init(); }

  ShareService& service(Limits limits = {}) {
    service_.emplace(metadata, blobs, clock, limits, "https://share.example/");
    return *service_;
  }

  // std::get throws if addAccount returned a failure, which fails the test.
  std::string account(ShareService& s, const std::string& email = "ana@example.com") {
    return std::get<std::string>(s.addAccount(email));
  }

  Outcome<UploadAnswer> upload(ShareService& s, const std::string& key, const std::string& png,
                               const std::string& expires = "3600") {
    return s.upload(key, sharetest::uploadContentType(), sharetest::uploadBody(expires, png));
  }

  // Returns "" when the outcome holds no failure, so EXPECT_EQ(messageOf(x), "") asserts success.
  static std::string messageOf(const auto& outcome) {
    const Failure* f = failureOf(outcome);
    return f ? f->message : "";
  }

  sharetest::TempDir dir;
  FakeClock clock;
  SqliteMetadataStore metadata{dir.path() / "share.db"};
  FileBlobStore blobs{dir.path() / "images"};
  std::optional<ShareService> service_;
  const std::string png = sharetest::makePng(40, 30, 5);
};

}  // namespace

TEST_F(ShareServiceTest, IssuesWellFormedKeysStoredOnlyAsHashes) {
  ShareService& s = service();
  const std::string key = account(s);
  EXPECT_TRUE(ShareKey::isWellFormed(key)) << key;
  EXPECT_EQ(key.size(), ShareKey::prefix.size() + ShareKey::randomLength);
  EXPECT_NE(account(s, "bia@example.com"), key);
  EXPECT_EQ(messageOf(s.addAccount("ANA@example.com")), messages::emailTaken);
  EXPECT_EQ(messageOf(s.addAccount("not an e-mail")), messages::invalidEmail);

  // The whole database file is scanned raw for the key's random part; finding it nowhere shows the
  // plain key was not written.
  std::ifstream db(dir.path() / "share.db", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(db), {}};
  EXPECT_EQ(bytes.find(key.substr(ShareKey::prefix.size())), std::string::npos);
}

TEST_F(ShareServiceTest, UploadServesTheExactBytesUntilExpiryThenGone) {
  ShareService& s = service();
  const std::string key = account(s);
  const auto answer = upload(s, key, png, "3600");
  ASSERT_EQ(messageOf(answer), "");
  const UploadAnswer& a = std::get<UploadAnswer>(answer);
  EXPECT_EQ(a.url, "https://share.example/s/" + a.id);
  EXPECT_EQ(a.id.size(), 10u);
  EXPECT_EQ(a.expiresAt, clock.seconds() + 3600);
  EXPECT_GE(a.deleteToken.size(), 43u);

  const auto image = s.open(a.id);
  ASSERT_EQ(messageOf(image), "");
  EXPECT_EQ(std::get<PublicImage>(image).bytes, png);
  // A fresh link is cached for kMaxCacheSeconds; with 100 s of life left, maxAgeSeconds drops to
  // 100.
  EXPECT_EQ(std::get<PublicImage>(image).maxAgeSeconds, kMaxCacheSeconds);
  EXPECT_EQ(std::get<std::string>(s.ping(key)), "ana@example.com · 1 link ativo");

  clock.advance(std::chrono::seconds(3600 - 100));
  EXPECT_EQ(std::get<PublicImage>(s.open(a.id)).maxAgeSeconds, 100) << "cached no longer than it lives";
  clock.advance(std::chrono::seconds(100));
  EXPECT_EQ(failureOf(s.open(a.id))->kind, FailureKind::Gone) << "expired at its instant";
  EXPECT_EQ(std::get<std::string>(s.ping(key)), "ana@example.com · nenhum link ativo");
  // Expiry alone leaves the file on disk. sweepExpired deletes it and counts one, and a second
  // sweep counts zero since nothing new expired.
  EXPECT_TRUE(fs::exists(blobs.pathOf(a.id)));
  EXPECT_EQ(s.sweepExpired(), 1);
  EXPECT_FALSE(fs::exists(blobs.pathOf(a.id)));
  EXPECT_EQ(failureOf(s.open(a.id))->kind, FailureKind::Gone) << "still gone, not unknown";
  EXPECT_EQ(s.sweepExpired(), 0);
}

TEST_F(ShareServiceTest, NeverExpiringUploadHasNoExpiry) {
  ShareService& s = service();
  const std::string key = account(s);
  const auto answer = upload(s, key, png, "0");
  ASSERT_EQ(messageOf(answer), "");
  // "0" means no expiry: expiresAt is empty, and five years on the sweep removes nothing and the
  // link still opens.
  EXPECT_FALSE(std::get<UploadAnswer>(answer).expiresAt);
  clock.advance(std::chrono::hours(24 * 365 * 5));
  EXPECT_EQ(s.sweepExpired(), 0);
  EXPECT_EQ(messageOf(s.open(std::get<UploadAnswer>(answer).id)), "");
}

TEST_F(ShareServiceTest, RevokeNeedsTheTokenAndRemovesLinkAndFile) {
  ShareService& s = service();
  const UploadAnswer a = std::get<UploadAnswer>(upload(s, account(s), png));
  // A wrong token is refused, and an unknown or path-like id is refused as unknownLink. After a
  // successful revoke the link is NotFound rather than Gone, and a second revoke is unknownLink.
  EXPECT_EQ(messageOf(s.revoke(a.id, a.deleteToken + "x")), messages::wrongToken);
  EXPECT_EQ(messageOf(s.revoke("AAAAAAAAAA", a.deleteToken)), messages::unknownLink);
  EXPECT_EQ(messageOf(s.revoke("../../etc", a.deleteToken)), messages::unknownLink);
  EXPECT_EQ(messageOf(s.open(a.id)), "") << "a refused revoke changes nothing";
  EXPECT_EQ(messageOf(s.revoke(a.id, a.deleteToken)), "");
  EXPECT_EQ(failureOf(s.open(a.id))->kind, FailureKind::NotFound);
  EXPECT_FALSE(fs::exists(blobs.pathOf(a.id)));
  EXPECT_EQ(messageOf(s.revoke(a.id, a.deleteToken)), messages::unknownLink);
}

TEST_F(ShareServiceTest, DeletingAnAccountDeletesItsFilesOnly) {
  ShareService& s = service();
  const std::string ana = account(s), bia = account(s, "bia@example.com");
  const UploadAnswer a1 = std::get<UploadAnswer>(upload(s, ana, png));
  const UploadAnswer a2 = std::get<UploadAnswer>(upload(s, ana, png, "0"));
  const UploadAnswer b1 = std::get<UploadAnswer>(upload(s, bia, png));
  // Both of ana's uploads, the expiring and the never-expiring one, lose their file and link.
  // bia's upload stays, ana's key becomes unknown, and a second delete is NotFound.
  EXPECT_EQ(messageOf(s.deleteAccount("ana@example.com")), "");
  for (const auto& id : {a1.id, a2.id}) {
    EXPECT_FALSE(fs::exists(blobs.pathOf(id)));
    EXPECT_EQ(failureOf(s.open(id))->kind, FailureKind::NotFound);
  }
  EXPECT_EQ(messageOf(s.open(b1.id)), "");
  EXPECT_EQ(messageOf(s.ping(ana)), messages::unknownKey);
  EXPECT_EQ(failureOf(s.deleteAccount("ana@example.com"))->kind, FailureKind::NotFound);
}

// Two uploads fill both the rate allowance and the byte quota. The third is refused as rateLimited
// although the quota is also full, so rate is checked first. After 30 s (60 s / 2) one upload is
// allowed again, and the quota refuses it. 3600 s later the first two have expired and no longer
// count.
TEST_F(ShareServiceTest, EnforcesRateAndQuotaPerAccount) {
  Limits limits;
  limits.uploadsPerMinute = 2;
  limits.accountQuotaBytes = std::int64_t(png.size()) * 2;
  ShareService& s = service(limits);
  const std::string key = account(s);
  ASSERT_EQ(messageOf(upload(s, key, png)), "");
  ASSERT_EQ(messageOf(upload(s, key, png)), "");
  EXPECT_EQ(messageOf(upload(s, key, png)), messages::rateLimited);
  clock.advance(std::chrono::seconds(30));
  EXPECT_EQ(messageOf(upload(s, key, png)), messages::quotaExceeded);
  EXPECT_EQ(blobs.list().size(), 2u) << "a refused upload leaves no file";

  // Expired uploads stop counting against the quota.
  clock.advance(std::chrono::seconds(3600));
  EXPECT_EQ(messageOf(upload(s, key, png)), "");
}

TEST_F(ShareServiceTest, RefusesBadUploadsWithTheirMessages) {
  Limits limits;
  // The limit is 10 bytes above the test PNG, so the 200x200 image exceeds it while png fits.
  limits.maxUploadBytes = std::int64_t(png.size()) + 10;
  ShareService& s = service(limits);
  const std::string key = account(s);
  const std::string big = sharetest::makePng(200, 200, 200);
  // The wrong-prefix key replaces the first five characters of a real key with "abc_". Both
  // unknown keys are refused alike, and "120", a trailing space and an empty value are all
  // badExpires.
  const struct {
    std::string key, expires, file, message;
  } cases[] = {
      {"", "3600", png, messages::missingKey},
      {"abc_" + key.substr(5), "3600", png, messages::wrongKeyPrefix},
      {"veru_short", "3600", png, messages::unknownKey},
      {"veru_" + std::string(40, 'A'), "3600", png, messages::unknownKey},
      {key, "120", png, messages::badExpires},
      {key, "3600 ", png, messages::badExpires},
      {key, "", png, messages::badExpires},
      {key, "3600", "GIF89a....", messages::notPng},
      {key, "3600", png.substr(0, png.size() - 20), messages::notPng},
      {key, "3600", big, messages::tooLarge(limits.maxUploadBytes)},
  };
  for (const auto& c : cases) EXPECT_EQ(messageOf(upload(s, c.key, c.file, c.expires)), c.message) << c.message;
  // A body with no valid part gets a message that begins with "Envio malformado: "; rfind at 0
  // tests that prefix.
  EXPECT_EQ(messageOf(s.upload(key, sharetest::uploadContentType(), "--x")).rfind("Envio malformado: ", 0), 0u);
  const std::string onlyExpires = "--" + sharetest::kBoundary +
                                  "\r\nContent-Disposition: form-data; name=\"expires\"\r\n\r\n0\r\n--" +
                                  sharetest::kBoundary + "--\r\n";
  EXPECT_EQ(messageOf(s.upload(key, sharetest::uploadContentType(), onlyExpires)),
            messages::missingField("file"));
  // None of the refused uploads above left a file.
  EXPECT_TRUE(blobs.list().empty());
}

TEST_F(ShareServiceTest, OrphanSweepRemovesFilesWithoutRowsOnly) {
  ShareService& s = service();
  const UploadAnswer kept = std::get<UploadAnswer>(upload(s, account(s), png));
  ASSERT_TRUE(blobs.put("Orphan0001", "bytes"));  // as if a crash came before the row
  EXPECT_FALSE(blobs.put(kept.id, "other")) << "an existing id is never overwritten";
  // sweepOrphans deletes only the file that has no row and counts it. The kept upload is still
  // listed and served byte for byte.
  EXPECT_EQ(s.sweepOrphans(), 1);
  EXPECT_EQ(blobs.list(), std::vector<std::string>{kept.id});
  EXPECT_EQ(std::get<PublicImage>(s.open(kept.id)).bytes, png);
}
