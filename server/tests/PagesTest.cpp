// The account pages over HTTP against the real binary: form validation, CSRF, sign-in
// throttling, closed sign-up and the headers every page carries. The browser test drives
// the happy paths; these are the refusals.

#include "core/Messages.h"
#include "storage/SqliteMetadataStore.h"
#include "support/HttpClient.h"
#include "support/ServerProcess.h"

#include <gtest/gtest.h>


using namespace sharetest;
namespace messages = share::messages;

namespace {

// Encodes fields as application/x-www-form-urlencoded, joined by '&'. Only value bytes are
// escaped: every byte that is not a letter or digit, dashes and dots included, becomes '%' and two
// uppercase hex digits. For example, '@' (0x40) gives c >> 4 = 4 and c & 15 = 0, so "%40". Names
// are written as given.
std::string formEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const auto& [name, value] : fields) {
    if (!out.empty()) out += '&';
    out += name + '=';
    for (unsigned char c : value) {
      // c is unsigned char, so bytes above 0x7F reach isalnum as non-negative values.
      if (std::isalnum(c)) {
        out += char(c);
      } else {
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 15];
      }
    }
  }
  return out;
}

// A browser without a session: it keeps the form cookie of the page it loaded.
struct Visitor {
  explicit Visitor(HttpClient& c) : client(c) {}

  HttpClient& client;
  std::string cookie;  // "zz_form=…"
  std::string csrf;

  // Keeps only the cookie's name=value part, up to the first ';', and the value of the hidden csrf
  // input, up to its closing quote. On a failed ASSERT the method returns early, and the old
  // cookie and token stay.
  void load(const std::string& path) {
    const Reply page = client.get(path);
    ASSERT_EQ(page.status, 200);
    const std::string set = page.header("set-cookie");
    cookie = set.substr(0, set.find(';'));
    const std::string marker = "name=\"csrf\" value=\"";
    const std::size_t at = page.body.find(marker);
    ASSERT_NE(at, std::string::npos);
    const std::size_t begin = at + marker.size();
    csrf = page.body.substr(begin, page.body.find('"', begin) - begin);
  }

  // Sends the fields with the cookie from the last load; withCsrf false leaves the token out to
  // test refusal.
  Reply post(const std::string& path, const std::string& email, const std::string& password,
             bool withCsrf = true) {
    std::vector<std::pair<std::string, std::string>> fields{{"email", email}, {"senha", password}};
    if (withCsrf) fields.emplace_back("csrf", csrf);
    return client.post(path,
                       {{"Cookie", cookie}, {"Content-Type", "application/x-www-form-urlencoded"}},
                       formEncode(fields));
  }
};

bool shows(const Reply& reply, const std::string& message) {
  return reply.body.find(message) != std::string::npos;
}

class PagesTest : public ::testing::Test {
 protected:
  void start(std::vector<std::string> args = {}) {
    server.emplace(dir.path(), std::move(args));
    client.emplace(server->port());
  }
  // Opens its own store on the database file the server process writes, so checks read the
  // server's stored rows rather than its replies.
  std::optional<share::Account> stored(const std::string& email) {
    share::SqliteMetadataStore store(dir.path() / "share.db");
    return store.accountByEmail(email);
  }

  TempDir dir;
  std::optional<ServerProcess> server;
  std::optional<HttpClient> client;
};

TEST_F(PagesTest, BadSignUpsAreRefusedWithTheirMessageAndStoreNothing) {
  start();
  Visitor visitor(*client);
  visitor.load("/cadastro");
  ASSERT_EQ(visitor.post("/cadastro", "ana@example.com", "senha-da-ana").status, 303);

  struct Case {
    std::string email, password;
    int status;
    const char* message;
  };
  // The 250-letter local part makes a 262-character address, and the 257-character password is
  // refused as too long. "ANA@" differs from the stored address only in case, yet gets 409, so
  // addresses are matched without regard to case.
  const Case cases[] = {
      {"", "senha-boa-123", 400, messages::missingEmail},
      {"bia@example.com", "", 400, messages::missingPassword},
      {"sem-arroba", "senha-boa-123", 400, messages::invalidEmail},
      {"com espaco@example.com", "senha-boa-123", 400, messages::invalidEmail},
      {std::string(250, 'a') + "@example.com", "senha-boa-123", 400, messages::invalidEmail},
      {"bia@example.com", "curta", 400, messages::shortPassword},
      {"bia@example.com", std::string(257, 'x'), 400, messages::longPassword},
      {"ANA@example.com", "outra-senha-1", 409, messages::emailTaken},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.email.substr(0, 40) + " / " + std::to_string(c.password.size()));
    const Reply reply = visitor.post("/cadastro", c.email, c.password);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_TRUE(shows(reply, c.message)) << reply.body;
    EXPECT_EQ(reply.header("set-cookie").find("zz_sessao"), std::string::npos);
    // An empty address has nothing to look up, and the 409 case names the account made above,
    // which does exist.
    if (!c.email.empty() && c.status != 409) {
      EXPECT_FALSE(stored(c.email));
    }
  }
  // The duplicate did not replace the first account's password.
  visitor.load("/entrar");
  EXPECT_EQ(visitor.post("/entrar", "ana@example.com", "senha-da-ana").status, 303);
}

TEST_F(PagesTest, FormsWithoutTheirTokenAreRefused) {
  start();
  Visitor visitor(*client);
  visitor.load("/cadastro");
  Reply reply = visitor.post("/cadastro", "caio@example.com", "senha-boa-123", false);
  EXPECT_EQ(reply.status, 403);
  EXPECT_TRUE(shows(reply, messages::badCsrf));
  EXPECT_FALSE(stored("caio@example.com"));

  // A token from another browser's cookie does not count either.
  Visitor other(*client);
  other.load("/cadastro");
  other.csrf = visitor.csrf;
  EXPECT_EQ(other.post("/cadastro", "caio@example.com", "senha-boa-123").status, 403);
  EXPECT_FALSE(stored("caio@example.com"));
}

TEST_F(PagesTest, WrongSignInsAreThrottledPerAccountEvenWithTheRightPassword) {
  start();
  Visitor visitor(*client);
  visitor.load("/cadastro");
  ASSERT_EQ(visitor.post("/cadastro", "davi@example.com", "senha-do-davi").status, 303);

  // Ten wrong passwords each answer 401. The next try, with the right password and the address in
  // other case, answers 429 and sets no session cookie.
  EXPECT_TRUE(shows(visitor.post("/entrar", "davi@example.com", ""), messages::missingPassword));
  for (int i = 0; i < 10; ++i) {
    const Reply wrong = visitor.post("/entrar", "davi@example.com", "errada-" + std::to_string(i));
    ASSERT_EQ(wrong.status, 401);
    ASSERT_TRUE(shows(wrong, messages::wrongSignIn));
  }
  const Reply blocked = visitor.post("/entrar", "DAVI@example.com", "senha-do-davi");
  EXPECT_EQ(blocked.status, 429);
  EXPECT_TRUE(shows(blocked, messages::tooManySignIns));
  EXPECT_EQ(blocked.header("set-cookie").find("zz_sessao"), std::string::npos);
}

TEST_F(PagesTest, ClosedSignUpSaysSoAndRefusesTheForm) {
  start({"--signup", "fechado"});
  const Reply page = client->get("/cadastro");
  EXPECT_EQ(page.status, 200);
  EXPECT_TRUE(shows(page, messages::signupClosed));
  EXPECT_EQ(page.body.find("<form"), std::string::npos);
  // This post carries no cookie or token, so only its refusal and that nothing was stored are
  // checked.
  const Reply post = client->post("/cadastro", {{"Content-Type", "application/x-www-form-urlencoded"}},
                                  "email=eva%40example.com&senha=senha-boa-123");
  EXPECT_EQ(post.status, 403);
  EXPECT_FALSE(stored("eva@example.com"));
}

TEST_F(PagesTest, PagesCarryAStrictPolicyAndSignedOutVisitorsAreSentToSignIn) {
  start();
  for (const char* path : {"/cadastro", "/entrar"}) {
    const Reply page = client->get(path);
    // rfind with position 0 returns 0 only when the header starts with the given prefix.
    EXPECT_EQ(page.header("content-security-policy").rfind("default-src 'none'", 0), 0u) << path;
    EXPECT_EQ(page.body.find("<script"), std::string::npos) << path;
    EXPECT_NE(page.header("set-cookie").find("HttpOnly; SameSite=Lax"), std::string::npos);
  }
  // HEAD answers 200 with no body, yet with a non-zero content length.
  const Reply head = client->request("HEAD", "/entrar");
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.body, "");
  EXPECT_NE(head.header("content-length"), "0");
  // The connection is still in step after the bodiless answer.
  const Reply dashboard = client->get("/painel");
  // A signed-out visitor to the dashboard is redirected with 303 to the sign-in page.
  EXPECT_EQ(dashboard.status, 303);
  EXPECT_EQ(dashboard.header("location"), "/entrar");
}

}  // namespace
