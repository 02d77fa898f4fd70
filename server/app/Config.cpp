/*
 * Builds a ServerConfig from optional settings files and the command line. Every option, whether a
 * "name = value" line or a "--name value" argument, goes through one name-to-setter table, so both
 * sources accept the same names, checks and messages. parseConfig loads each --config file first,
 * then applies the command line over it, stopping at the first error. Errors come back as
 * Portuguese text in ConfigResult, not as exceptions.
 */
#include "Config.h"

#include <charconv>
#include <fstream>
#include <functional>
#include <map>

namespace share {

const char* const kUsage =
    R"(uso: zivozodu-share [opções]                        serve a API e os links públicos
     zivozodu-share [opções] account add <e-mail>     cria uma conta e imprime sua chave
     zivozodu-share [opções] account delete <e-mail>  apaga a conta e todos os seus arquivos

opções:
  --config ARQUIVO             lê opções de um arquivo ("nome = valor" por linha)
  --listen ENDEREÇO:PORTA      padrão 127.0.0.1:8080 (porta 0: qualquer porta livre)
  --public-url URL             base dos links entregues (padrão: o endereço de escuta)
  --data PASTA                 banco de dados e imagens (padrão ./zivozodu-share-data)
  --tls-cert ARQUIVO           cadeia de certificados PEM (com --tls-key: serve HTTPS)
  --tls-key ARQUIVO            chave privada PEM
  --signup aberto|fechado      cadastro pela página /cadastro (padrão aberto)
  --max-upload-bytes N         tamanho máximo de uma imagem (padrão 26214400)
  --max-header-bytes N         tamanho máximo dos cabeçalhos (padrão 16384)
  --request-timeout-ms N       tempo para ler uma requisição inteira (padrão 60000)
  --uploads-per-minute N       envios por chave por minuto (padrão 30; 0 desliga)
  --account-quota-bytes N      espaço por conta (padrão 1073741824)
  --sweep-interval-ms N        intervalo da limpeza de links expirados (padrão 30000)
  --threads N                  threads de rede (padrão 2)
  --workers N                  threads de trabalho (padrão 8)
  --max-connections N          conexões simultâneas (padrão 1024)
)";

namespace {

using Setter = std::function<std::string(ServerConfig&, const std::string&)>;

// Accepts only a whole decimal number. from_chars must consume every character, so "12x", "" and "
// 12" fail, as does anything below min. out is written only on success, so a refused value leaves
// the earlier one (default or from the file) in place.
template <class T>
std::string parseNumber(const std::string& text, T& out, T min) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < min)
    return "número inválido: " + text;
  out = value;
  return {};
}

// Makes a setter for an integer field one level down: &ServerConfig::limits with
// &Limits::maxUploadBytes reaches c.limits.maxUploadBytes. The minimum is cast to that field's
// promoted arithmetic type before comparing.
template <class T>
Setter number(T ServerConfig::*group, auto member, long long min) {
  return [group, member, min](ServerConfig& c, const std::string& v) {
    return parseNumber(v, (c.*group).*member, decltype((c.*group).*member + 0)(min));
  };
}

std::string parseListen(ServerConfig& c, const std::string& v) {
  const std::size_t colon = v.rfind(':');
  if (colon == std::string::npos || colon == 0) return "use ENDEREÇO:PORTA em --listen";
  std::string host = v.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  int port = 0;
  if (!parseNumber(v.substr(colon + 1), port, 0).empty() || port > 65535)
    return "porta inválida em --listen: " + v;
  c.http.address = host;
  c.http.port = std::uint16_t(port);
  return {};
}

// Built once on first use. Each setter returns an empty string on success or the reason for
// refusing.
const std::map<std::string, Setter>& setters() {
  static const std::map<std::string, Setter> table = {
      {"listen", parseListen},
      {"public-url", [](ServerConfig& c, const std::string& v) { c.publicUrl = v; return std::string(); }},
      {"data", [](ServerConfig& c, const std::string& v) { c.dataDir = v; return std::string(); }},
      {"tls-cert",
       [](ServerConfig& c, const std::string& v) {
         // Either TLS option creates the tls settings. A lone --tls-cert therefore still sets tls,
         // and parseConfig's final check rejects the incomplete pair.
         if (!c.http.tls) c.http.tls.emplace();
         c.http.tls->certificateChain = v;
         return std::string();
       }},
      {"tls-key",
       [](ServerConfig& c, const std::string& v) {
         if (!c.http.tls) c.http.tls.emplace();
         c.http.tls->privateKey = v;
         return std::string();
       }},
      {"signup",
       [](ServerConfig& c, const std::string& v) {
         if (v != "aberto" && v != "fechado") return std::string("use aberto ou fechado");
         c.http.openSignup = v == "aberto";
         return std::string();
       }},
      {"max-upload-bytes", number(&ServerConfig::limits, &Limits::maxUploadBytes, 1)},
      {"max-header-bytes", number(&ServerConfig::http, &HttpSettings::maxHeaderBytes, 1024)},
      {"uploads-per-minute", number(&ServerConfig::limits, &Limits::uploadsPerMinute, 0)},
      {"account-quota-bytes", number(&ServerConfig::limits, &Limits::accountQuotaBytes, 0)},
      {"threads", number(&ServerConfig::http, &HttpSettings::ioThreads, 1)},
      {"workers", number(&ServerConfig::http, &HttpSettings::workers, 1)},
      {"max-connections", number(&ServerConfig::http, &HttpSettings::maxConnections, 1)},
      {"request-timeout-ms",
       [](ServerConfig& c, const std::string& v) {
         long long ms = 0;
         std::string e = parseNumber(v, ms, 1LL);
         if (e.empty()) c.http.requestTimeout = std::chrono::milliseconds(ms);
         return e;
       }},
      {"sweep-interval-ms",
       [](ServerConfig& c, const std::string& v) {
         long long ms = 0;
         std::string e = parseNumber(v, ms, 1LL);
         if (e.empty()) c.sweepInterval = std::chrono::milliseconds(ms);
         return e;
       }},
  };
  return table;
}

// Takes the name without its dashes and prefixes any error with the option, e.g. "--threads:
// número inválido: x". Unknown names are refused, not ignored.
std::string apply(ServerConfig& c, const std::string& name, const std::string& value) {
  const auto it = setters().find(name);
  if (it == setters().end()) return "opção desconhecida: " + name;
  const std::string error = it->second(c, value);
  return error.empty() ? error : "--" + name + ": " + error;
}

// Carriage returns are stripped too, so files with CRLF line endings parse.
std::string trim(const std::string& s) {
  const std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// Applies lines in order, so a later line overrides an earlier one. Everything after a '#' is
// dropped, even inside a value. The split is at the first '=', so a value may itself contain '='.
// The first bad line stops loading with its path and 1-based number, e.g. "x.conf:3: ...".
std::string loadFile(ServerConfig& c, const std::string& path) {
  std::ifstream in(path);
  if (!in) return "não foi possível ler o arquivo de configuração " + path;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    line = trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos)
      return path + ":" + std::to_string(number) + ": use \"nome = valor\"";
    const std::string error = apply(c, trim(line.substr(0, eq)), trim(line.substr(eq + 1)));
    if (!error.empty()) return path + ":" + std::to_string(number) + ": " + error;
  }
  return {};
}

}  // namespace

ConfigResult parseConfig(int argc, char** argv) {
  ConfigResult r;
  std::vector<std::string> args(argv + 1, argv + argc);
  // The file first, so that options on the command line override it.
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--config") {
      r.error = loadFile(r.config, args[i + 1]);
      if (!r.error.empty()) return r;
    }
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      r.help = true;
      return r;
    }
    if (!a.starts_with("--")) {
      r.config.command.assign(args.begin() + long(i), args.end());
      break;
    }
    // Accepts "--name=value", which may give an empty value, or "--name value", which takes the
    // next argument even if it starts with "--".
    std::string name = a.substr(2), value;
    if (const std::size_t eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      r.error = "falta o valor de --" + name;
      return r;
    }
    // The file was already loaded in the first pass. Passing "config" to apply would fail as an
    // unknown option.
    if (name == "config") continue;
    r.error = apply(r.config, name, value);
    if (!r.error.empty()) return r;
  }
  // The config is still returned, but with the error set; main treats that as fatal.
  if (r.config.http.tls &&
      (r.config.http.tls->certificateChain.empty() || r.config.http.tls->privateKey.empty()))
    r.error = "--tls-cert e --tls-key vêm juntos";
  return r;
}

}  // namespace share
