/*
 * Builds the Portuguese text of each error answer: fixed messages are plain string constants, and
 * the three functions at the end splice a reason, a field name or a size limit into a fixed
 * prefix.
 */
#pragma once
// Every message the server sends in an error answer, in one place.

#include <string>

namespace share::messages {

inline constexpr const char* missingKey = "Chave de API ausente";
inline constexpr const char* wrongKeyPrefix = "Chave de API inválida: ela deve começar com veru_";
inline constexpr const char* unknownKey = "Chave de API não reconhecida";
inline constexpr const char* notPng = "O arquivo não é uma imagem PNG válida";
// The listed numbers are the only lifetimes the upload lifetime parser accepts, in seconds; 0
// means the link never expires.
inline constexpr const char* badExpires =
    "Validade inválida: use 3600, 86400, 604800, 2592000 ou 0";
inline constexpr const char* unknownLink = "Link não encontrado";
inline constexpr const char* expiredLink = "Link expirado";
inline constexpr const char* wrongToken = "Token de exclusão incorreto";
inline constexpr const char* rateLimited = "Envios demais: aguarde um minuto e tente de novo";
inline constexpr const char* quotaExceeded = "Cota de armazenamento da conta esgotada";
inline constexpr const char* invalidEmail = "E-mail inválido";
inline constexpr const char* emailTaken = "Já existe uma conta com este e-mail";
// The backslash-escaped quotes put "id" and "token" in literal double quotes inside the message.
inline constexpr const char* badDeleteBody =
    "Corpo inválido: envie JSON com os textos \"id\" e \"token\"";
inline constexpr const char* headersTooLarge = "Cabeçalhos da requisição grandes demais";
inline constexpr const char* malformedRequest = "Requisição HTTP malformada";
inline constexpr const char* notFound = "Página não encontrada";
inline constexpr const char* methodNotAllowed = "Método não permitido";
inline constexpr const char* internalError = "Erro interno do servidor";
inline constexpr const char* missingEmail = "Informe o e-mail";
inline constexpr const char* missingPassword = "Informe a senha";
inline constexpr const char* shortPassword = "A senha deve ter pelo menos 8 caracteres";
inline constexpr const char* longPassword = "A senha deve ter no máximo 256 caracteres";
inline constexpr const char* wrongSignIn = "E-mail ou senha incorretos";
inline constexpr const char* tooManySignIns =
    "Tentativas demais: aguarde 15 minutos e tente de novo";
inline constexpr const char* signupClosed =
    "O cadastro está fechado neste servidor: peça uma conta ao administrador";
inline constexpr const char* badCsrf =
    "Formulário expirado ou de outra origem: recarregue a página e tente de novo";
inline constexpr const char* accountGone = "Conta não encontrada";

// The reason is the short phrase from the multipart reader's error, appended after the colon.
inline std::string malformedMultipart(const std::string& reason) {
  return "Envio malformado: " + reason;
}
// The name is the form field that was absent, such as "expires" or "file".
inline std::string missingField(const std::string& name) {
  return "Campo obrigatório ausente: " + name;
}
// Integer division by 1024 * 1024 rounds down to whole MiB, so the default 25 * 1024 * 1024 reads
// "25 MB" and a limit one byte under 30 MiB reads "29 MB".
inline std::string tooLarge(long long limitBytes) {
  return "Arquivo grande demais: o limite é de " + std::to_string(limitBytes / (1024 * 1024)) +
         " MB";
}

}  // namespace share::messages
