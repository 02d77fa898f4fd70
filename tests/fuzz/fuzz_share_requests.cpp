// The share server's request handling: any bytes read as an HTTP/1.1 request within the
// server's limits and, when they parse, answered by the API and the account pages exactly as
// the server wires them, over a real SQLite database and image folder in a temporary folder.
//
// Placeholders in the request line, the headers and the body reach the signed-in paths:
//   @KEY@      the API key of an account made at start-up
//   @ID@       the id of an upload of that account, @TOKEN@ its delete token
//   @SESSION@  that account's signed-in session cookie, @CSRF@ its forms' token
// They are replaced after parsing, so a body holding one keeps the length it was sent with.
// Whatever a request spends (the key, the upload, the session) is made again before the next.
//
// An abort means: an exception escaped the routes (on a healthy disk every one is a fault;
// the session would answer 500), an answer with an impossible status or a body that its
// Content-Length denies, an API error that is not {"error": "..."}, an upload whose delete
// token does not delete it, or a file in the data folder that the stores never write.

#include "FakeClock.h"
#include "core/Secrets.h"
#include "core/ShareKey.h"
#include "core/ShareService.h"
#include "http/ApiRoutes.h"
#include "http/HttpSettings.h"
#include "http/WebRoutes.h"
#include "storage/FileBlobStore.h"
#include "storage/SqliteMetadataStore.h"

#include <boost/beast/http/parser.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fs = std::filesystem;
namespace beast = boost::beast;
namespace http = beast::http;
using share::HttpRequest;
using share::HttpResponse;

namespace {

constexpr const char *kPeer = "203.0.113.7";
// As the server reads: room for the multipart framing around the largest accepted file.
constexpr std::uint64_t kMultipartOverhead = 64 * 1024;

const std::string kPng("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01"
                       "\x00\x00\x00\x01\x08\x00\x00\x00\x00\x3a\x7e\x9b\x55\x00\x00\x00\x0a\x49\x44"
                       "\x41\x54\x78\x9c\x63\x68\x00\x00\x00\x82\x00\x81\x77\xcd\x72\xb6\x00\x00\x00"
                       "\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
                       67);

[[noreturn]] void fault(const std::string &what)
{
    std::fprintf(stderr, "fuzz_share_requests: %s\n", what.c_str());
    std::abort();
}

std::string_view sv(beast::string_view s)
{
    return std::string_view(s.data(), s.size());
}

std::string_view pathOf(const HttpRequest &request)
{
    const std::string_view target = sv(request.target());
    return target.substr(0, target.find('?'));
}

bool isUploadId(std::string_view id)
{
    return id.size() == 10 && std::all_of(id.begin(), id.end(), ShareKey::isBase62);
}

// What the server promises of every answer, whatever was asked.
void checkAnswer(const HttpRequest &request, const HttpResponse &response)
{
    const unsigned status = response.result_int();
    if (status < 100 || status > 599)
        fault("status " + std::to_string(status));
    const bool head = request.method() == http::verb::head;
    const auto length = response.find(http::field::content_length);
    if (length != response.end()) {
        const std::string_view text = sv(length->value());
        std::uint64_t announced = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), announced);
        if (ec != std::errc() || end != text.data() + text.size())
            fault("Content-Length \"" + std::string(text) + "\"");
        // A HEAD answer may announce the body it leaves out.
        if (announced != response.body().size() && !(head && response.body().empty()))
            fault("Content-Length " + std::string(text) + " over a body of "
                  + std::to_string(response.body().size()));
    }
    if ((status < 200 || status == 204 || status == 304) && !response.body().empty())
        fault("a body on a " + std::to_string(status) + " answer");

    if (status < 400)
        return;
    // Errors are the pages' HTML or the API's JSON; on the API's own paths always JSON.
    const std::string_view type = sv(response[http::field::content_type]);
    const std::string_view path = pathOf(request);
    const bool apiPath = path.starts_with("/api/") || path.starts_with("/s/");
    if (type.starts_with("text/html") && !apiPath)
        return;
    if (type != "application/json; charset=utf-8")
        fault("error " + std::to_string(status) + " typed \"" + std::string(type) + "\"");
    const nlohmann::json body = nlohmann::json::parse(response.body(), nullptr, false);
    if (!body.is_object() || body.size() != 1 || !body.contains("error") || !body["error"].is_string()
        || body["error"].get<std::string>().empty())
        fault("error body " + response.body());
}

void replaceAll(std::string &text, std::string_view from, std::string_view to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string cookieFrom(const HttpResponse &response, std::string_view name)
{
    const auto [first, last] = response.equal_range(http::field::set_cookie);
    for (auto field = first; field != last; ++field) {
        const std::string_view value = sv(field->value());
        if (value.starts_with(std::string(name) + "="))
            return std::string(value.substr(name.size() + 1, value.find(';') - name.size() - 1));
    }
    return {};
}

// The text between the first `before` in html and the next `end`.
std::string between(const std::string &html, std::string_view before, char end)
{
    const std::size_t from = html.find(before);
    if (from == std::string::npos)
        return {};
    const std::size_t start = from + before.size();
    const std::size_t stop = html.find(end, start);
    return stop == std::string::npos ? std::string() : html.substr(start, stop - start);
}

// The server as main.cpp assembles it, in a folder of its own that goes at exit.
struct World {
    fs::path root;
    fs::path data;
    sharetest::FakeClock clock;
    std::optional<share::SqliteMetadataStore> metadata;
    std::optional<share::FileBlobStore> blobs;
    std::optional<share::ShareService> service;
    std::optional<share::WebRoutes> pages;
    std::optional<share::ApiRoutes> routes;
    std::uint64_t bodyLimit = 0;

    // The signed-in account the placeholders name.
    std::string key, id, token, session, csrf;
    int accounts = 0;

    World()
    {
        share::secrets::init();
        std::string pattern = (fs::temp_directory_path() / "zivozodu-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            fault("mkdtemp");
        root = pattern;
        data = root / "data";
        fs::create_directories(data);
        metadata.emplace(data / "share.db");
        blobs.emplace(data / "images");
        share::Limits limits;
        // A clock that never moves would leave the rate limit spent for good after 30 uploads;
        // off, the fuzzer reaches the multipart reader and the PNG check on every upload.
        limits.uploadsPerMinute = 0;
        service.emplace(*metadata, *blobs, clock, limits, "http://127.0.0.1:8080");
        const share::HttpSettings settings;
        pages.emplace(*service, settings.openSignup, service->publicUrl().starts_with("https://"));
        routes.emplace(*service, &*pages);
        bodyLimit = std::uint64_t(limits.maxUploadBytes) + kMultipartOverhead;
        renew();
    }

    ~World()
    {
        checkFiles();
        routes.reset();
        pages.reset();
        service.reset();
        blobs.reset();
        metadata.reset();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    HttpResponse ask(const HttpRequest &request)
    {
        try {
            HttpResponse response = routes->handle(request, kPeer);
            checkAnswer(request, response);
            return response;
        } catch (const std::exception &e) {
            fault(std::string("exception out of the routes: ") + e.what());
        }
    }

    HttpRequest request(http::verb method, std::string target, std::string cookie = {})
    {
        HttpRequest r{method, target, 11};
        r.set(http::field::host, "127.0.0.1:8080");
        if (!cookie.empty())
            r.set(http::field::cookie, cookie);
        return r;
    }

    HttpRequest form(std::string target, std::string cookie, std::string body)
    {
        HttpRequest r = request(http::verb::post, std::move(target), std::move(cookie));
        r.set(http::field::content_type, "application/x-www-form-urlencoded");
        r.body() = std::move(body);
        r.prepare_payload();
        return r;
    }

    bool sessionValid()
    {
        // Signed in, /sair is a page only for POST; signed out, every /painel path redirects.
        return !session.empty()
               && ask(request(http::verb::get, "/painel/-", "zz_sessao=" + session)).result()
                      == http::status::not_found;
    }

    bool keyValid() { return !key.empty() && !share::failureOf(service->ping(key)); }

    bool uploadValid()
    {
        const std::optional<share::Upload> row = metadata->upload(id);
        return row && !row->purged && !row->expiresAt;
    }

    // Signs a new account up through the pages: the form's cookie and token, the form, the
    // dashboard that shows the new key once.
    void signUp()
    {
        const HttpResponse page = ask(request(http::verb::get, "/cadastro"));
        const std::string formToken = cookieFrom(page, "zz_form");
        if (formToken.empty() || between(page.body(), "name=\"csrf\" value=\"", '"') != formToken)
            fault("the sign-up form has no token");
        const std::string email = "fuzz" + std::to_string(++accounts) + "%40example.com";
        const HttpResponse made = ask(form("/cadastro", "zz_form=" + formToken,
                                           "csrf=" + formToken + "&email=" + email + "&senha=senha-do-fuzz"));
        session = cookieFrom(made, "zz_sessao");
        if (made.result() != http::status::see_other || session.empty())
            fault("sign-up answered " + std::to_string(made.result_int()) + ": " + made.body());
        readDashboard();
        if (!keyValid() || csrf.empty())
            fault("the dashboard after sign-up shows no working key or no form token");
        id.clear();  // the old account's upload is not this one's
    }

    void readDashboard()
    {
        const HttpResponse page = ask(request(http::verb::get, "/painel", "zz_sessao=" + session));
        csrf = between(page.body(), "name=\"csrf\" value=\"", '"');
        if (std::string fresh = between(page.body(), "id=\"chave\">", '<'); !fresh.empty())
            key = std::move(fresh);
    }

    struct Uploaded {
        std::string id, token;
    };

    // An upload's answer, checked: a valid id and a delete token, as JSON.
    static std::optional<Uploaded> uploadedBy(const HttpResponse &response)
    {
        if (response.result() != http::status::ok)
            return std::nullopt;
        const nlohmann::json body = nlohmann::json::parse(response.body(), nullptr, false);
        if (!body.is_object() || !body.contains("id") || !body["id"].is_string() || !body.contains("delete_token")
            || !body["delete_token"].is_string() || !isUploadId(body["id"].get<std::string>()))
            fault("upload answer " + response.body());
        return Uploaded{body["id"].get<std::string>(), body["delete_token"].get<std::string>()};
    }

    void upload()
    {
        const std::string boundary = "b0undary";
        HttpRequest r = request(http::verb::post, "/api/upload");
        r.set("X-Veru-Key", key);
        r.set(http::field::content_type, "multipart/form-data; boundary=" + boundary);
        r.body() = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"expires\"\r\n\r\n0\r\n--" + boundary
                   + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.png\"\r\n"
                     "Content-Type: image/png\r\n\r\n"
                   + kPng + "\r\n--" + boundary + "--\r\n";
        r.prepare_payload();
        const HttpResponse answer = ask(r);
        const std::optional<Uploaded> made = uploadedBy(answer);
        if (!made)
            fault("the start-up upload answered " + std::to_string(answer.result_int()) + ": " + answer.body());
        id = made->id;
        token = made->token;
    }

    // Makes again whatever the last request spent.
    void renew()
    {
        if (!sessionValid()) {
            signUp();
        } else if (!keyValid()) {
            readDashboard();  // a new key shows once on the dashboard
            if (!keyValid())
                signUp();
        }
        if (!uploadValid())
            upload();
    }

    // Every file under the temporary folder is one the stores write: the database and its
    // journal, and images/<first two>/<id>.png; the temporaries are gone between requests.
    void checkFiles()
    {
        for (const fs::directory_entry &entry : fs::directory_iterator(root))
            if (entry.path() != data)
                fault("written outside the data folder: " + entry.path().string());
        for (const fs::directory_entry &entry : fs::directory_iterator(data)) {
            const std::string name = entry.path().filename().string();
            if (name != "images" && name != "share.db" && name != "share.db-wal" && name != "share.db-shm")
                fault("unexpected in the data folder: " + entry.path().string());
        }
        for (const fs::directory_entry &entry : fs::directory_iterator(data / "images")) {
            const std::string fanout = entry.path().filename().string();
            if (fanout == ".tmp") {
                if (!fs::is_empty(entry.path()))
                    fault("a temporary left in " + entry.path().string());
                continue;
            }
            if (!entry.is_directory() || fanout.size() != 2)
                fault("unexpected in the image folder: " + entry.path().string());
            for (const fs::directory_entry &file : fs::directory_iterator(entry.path())) {
                const std::string name = file.path().filename().string();
                if (!file.is_regular_file() || !name.ends_with(".png") || !name.starts_with(fanout)
                    || !isUploadId(std::string_view(name).substr(0, name.size() - 4)))
                    fault("unexpected image file: " + file.path().string());
            }
        }
    }
};

World &world()
{
    static World instance;
    return instance;
}

// The parsed request with the placeholders replaced in its target, header values and body.
HttpRequest substituted(const HttpRequest &parsed, World &w)
{
    const auto fill = [&](std::string text) {
        if (text.find('@') == std::string::npos)
            return text;
        replaceAll(text, "@KEY@", w.key);
        replaceAll(text, "@ID@", w.id);
        replaceAll(text, "@TOKEN@", w.token);
        replaceAll(text, "@SESSION@", w.session);
        replaceAll(text, "@CSRF@", w.csrf);
        return text;
    };
    HttpRequest out;
    out.method_string(parsed.method_string());
    out.target(fill(std::string(sv(parsed.target()))));
    out.version(parsed.version());
    for (const auto &field : parsed)
        out.insert(field.name_string(), fill(std::string(sv(field.value()))));
    out.body() = fill(parsed.body());
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    World &w = world();

    http::request_parser<http::string_body> parser;
    parser.header_limit(share::HttpSettings{}.maxHeaderBytes);
    parser.body_limit(w.bodyLimit);
    parser.eager(true);
    beast::error_code ec;
    std::size_t used = 0;
    while (!parser.is_done() && used < size) {
        const std::size_t n = parser.put(boost::asio::buffer(data + used, size - used), ec);
        if (ec)
            return 0;
        if (n == 0)
            return 0;
        used += n;
    }
    if (!parser.is_done())
        return 0;

    const bool placeholders = std::find(data, data + size, '@') != data + size;
    const HttpRequest request = placeholders ? substituted(parser.get(), w) : parser.release();
    const HttpResponse response = w.ask(request);
    // FUZZ_SHARE_VERBOSE=1 shows what each input asked and got, to read a crash input by.
    static const bool verbose = std::getenv("FUZZ_SHARE_VERBOSE") != nullptr;
    if (verbose)
        std::fprintf(stderr, "%s %s -> %u %.200s\n", std::string(sv(request.method_string())).c_str(),
                     std::string(sv(request.target())).c_str(), response.result_int(), response.body().c_str());

    // An upload the fuzzer made works with its delete token, and goes, so the folder stays small.
    if (pathOf(request) == "/api/upload")
        if (const std::optional<World::Uploaded> made = World::uploadedBy(response))
            if (share::failureOf(w.service->revoke(made->id, made->token)))
                fault("the delete token of " + made->id + " does not delete it");

    static unsigned long runs = 0;
    if (++runs % 512 == 0)
        w.checkFiles();
    w.renew();
    return 0;
}
