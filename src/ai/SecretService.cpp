// Keychain on the freedesktop Secret Service through libsecret.
// libsecret first: glib names a struct member `signals`, which Qt defines as a macro.
#include <libsecret/secret.h>

#include "ai/Keychain.h"

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace {

const SecretSchema *schema()
{
    // Items are matched by their attributes only, so items written by any client under the
    // same service and account are the same secret.
    static const SecretSchema value = {
        Keychain::service,
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SecretSchemaAttributeType(0)},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &value;
}

// Runs one blocking libsecret call on its own thread and waits for it at most the answer
// timeout. A late call is cancelled and left to finish on its own; its result is dropped.
template<typename Result>
std::optional<Result> withinTimeout(std::function<std::optional<Result>(GCancellable *)> call,
                                    int waitMs = Keychain::answerTimeoutMs)
{
    auto promise = std::make_shared<std::promise<std::optional<Result>>>();
    std::future<std::optional<Result>> answer = promise->get_future();
    GCancellable *cancellable = g_cancellable_new();
    g_object_ref(cancellable);
    std::thread([promise, cancellable, call = std::move(call)] {
        promise->set_value(call(cancellable));
        g_object_unref(cancellable);
    }).detach();

    std::optional<Result> result;
    if (answer.wait_for(std::chrono::milliseconds(waitMs)) == std::future_status::ready)
        result = answer.get();
    else
        g_cancellable_cancel(cancellable);
    g_object_unref(cancellable);
    return result;
}

QByteArray accountBytes(const QString &account)
{
    return account.toUtf8();
}

} // namespace

namespace Keychain {

std::optional<QString> get(const QString &account)
{
    const QByteArray name = accountBytes(account);
    std::optional<std::optional<QString>> answer = withinTimeout<std::optional<QString>>(
        [name](GCancellable *cancellable) -> std::optional<std::optional<QString>> {
            GError *error = nullptr;
            gchar *secret = secret_password_lookup_sync(schema(), cancellable, &error, "service", service,
                                                        "account", name.constData(), nullptr);
            if (error) {
                g_error_free(error);
                return std::nullopt;
            }
            if (!secret)
                return std::optional<QString>();
            // libsecret hands back text only when the stored bytes are valid UTF-8.
            const QString value = QString::fromUtf8(secret);
            secret_password_free(secret);
            return std::optional<QString>(value);
        });
    if (!answer)
        return std::nullopt;
    return *answer;
}

bool set(const QString &value, const QString &account, int waitMs)
{
    const QByteArray name = accountBytes(account);
    const QByteArray secret = value.toUtf8();
    const std::optional<bool> stored = withinTimeout<bool>([name, secret](GCancellable *cancellable) -> std::optional<bool> {
        GError *error = nullptr;
        if (secret.isEmpty()) {
            // Deleting what is not there is fine; a failure leaves the store as it was.
            secret_password_clear_sync(schema(), cancellable, &error, "service", service, "account",
                                       name.constData(), nullptr);
            const bool cleared = error == nullptr;
            if (error)
                g_error_free(error);
            return cleared;
        }
        // Stored over the item with the same attributes in one step, so that a reader at the
        // same moment finds the old key or the new one, never none.
        const QByteArray label = QByteArray(service) + " " + name;
        const gboolean stored = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.constData(),
                                                           secret.constData(), cancellable, &error, "service",
                                                           service, "account", name.constData(), nullptr);
        if (error)
            g_error_free(error);
        return stored != FALSE;
    }, waitMs);
    return stored.value_or(false);
}

bool isAvailable()
{
    // A search that matches nothing: it fails only when no service answers.
    const std::optional<bool> answered = withinTimeout<bool>([](GCancellable *cancellable) -> std::optional<bool> {
        GError *error = nullptr;
        gchar *secret = secret_password_lookup_sync(schema(), cancellable, &error, "service", service, "account",
                                                    "", nullptr);
        if (secret)
            secret_password_free(secret);
        if (error) {
            g_error_free(error);
            return false;
        }
        return true;
    });
    return answered.value_or(false);
}

} // namespace Keychain
