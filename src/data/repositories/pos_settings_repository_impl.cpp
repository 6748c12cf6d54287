/*
 * Carries settings, print configuration and debt accounts between the domain layer and the shared
 * PosApi. Reads await a request and convert its answer; updates first pack or forward the caller's
 * values, then convert what the server returns, so the result reflects the server's answer and not
 * the arguments. Nothing is kept between calls except the facade pointer.
 */
#include "data/repositories/pos_settings_repository_impl.h"

#include "domain/mappers/pos_response_domain.h"
#include "services/pos_api.h"

// Every operation copies the facade into its coroutine first, so a call in flight keeps it.

PosSettingsRepositoryImpl::PosSettingsRepositoryImpl(std::shared_ptr<PosApi> api)
    : m_api(std::move(api))
{
}

QCoro::Task<PosSettingsEntity> PosSettingsRepositoryImpl::fetchPosSettings()
{
    const auto api = m_api;
    co_return PosSettingsResponseDomain::toEntity(co_await api->fetchPosSettings());
}

// Absent and given values stay distinct all the way to the facade: a taxStateRate of 0.0 is a
// given rate, while std::nullopt leaves that field of the update unset. No value is checked or
// combined with another here.
QCoro::Task<PosSettingsEntity> PosSettingsRepositoryImpl::updatePosSettings(
    std::optional<QString> shiftStart, std::optional<QString> shiftEnd, std::optional<double> usdRate,
    std::optional<double> eurRate, std::optional<QMap<QString, double>> exchangeRates,
    std::optional<bool> taxStateEnabled, std::optional<double> taxStateRate, std::optional<QString> taxStateLabel,
    std::optional<bool> taxServiceEnabled, std::optional<double> taxServiceRate, std::optional<QString> taxServiceLabel,
    std::optional<QStringList> itemNotePresets, std::optional<Json> receiptLayout)
{
    const auto api = m_api;
    // Fields are assigned by name because many arguments share a type, so a swapped pair such as
    // usdRate and eurRate would still compile. A new setting needs its own line here, or its
    // argument is dropped silently.
    PosSettingsUpdate update;
    update.shiftStart = shiftStart;
    update.shiftEnd = shiftEnd;
    update.usdRate = usdRate;
    update.eurRate = eurRate;
    update.exchangeRates = exchangeRates;
    update.taxStateEnabled = taxStateEnabled;
    update.taxStateRate = taxStateRate;
    update.taxStateLabel = taxStateLabel;
    update.taxServiceEnabled = taxServiceEnabled;
    update.taxServiceRate = taxServiceRate;
    update.taxServiceLabel = taxServiceLabel;
    update.itemNotePresets = itemNotePresets;
    update.receiptLayout = receiptLayout;
    // The update may be moved since this is its last use.
    co_return PosSettingsResponseDomain::toEntity(co_await api->updatePosSettings(std::move(update)));
}

QCoro::Task<JsonSnapshot> PosSettingsRepositoryImpl::fetchPrintConfig()
{
    const auto api = m_api;
    // answer() must apply to the awaited result, hence the parentheses; without them it would bind
    // to the task.
    co_return (co_await api->fetchPrintConfig()).answer();
}

QCoro::Task<JsonSnapshot> PosSettingsRepositoryImpl::updatePrintConfig(QList<Json> categories, Json generalReportLayout,
                                                                       QList<Json> items, QList<Json> stations)
{
    const auto api = m_api;
    co_return (co_await api->updatePrintConfig(categories, generalReportLayout, items, stations)).answer();
}

QCoro::Task<QList<PosDebtAccountEntity>> PosSettingsRepositoryImpl::fetchDebtAccounts()
{
    const auto api = m_api;
    // Held in a const local so that the loop reads the list without detaching it and the size is
    // known for reserve().
    const QList<PosDebtAccount> accounts = co_await api->fetchDebtAccounts();
    QList<PosDebtAccountEntity> out;
    out.reserve(accounts.size());
    for (const PosDebtAccount &account : accounts)
        out.append(PosDebtAccountDomain::toEntity(account));
    co_return out;
}

QCoro::Task<PosDebtAccountsEntity> PosSettingsRepositoryImpl::fetchDebtAccountsMeta()
{
    const auto api = m_api;
    // Maps the whole response into one entity, where fetchDebtAccounts() returns just the list of
    // accounts.
    co_return PosDebtAccountsResponseDomain::toEntity(co_await api->fetchDebtAccountsMeta());
}

QCoro::Task<PosDebtAccountEntity> PosSettingsRepositoryImpl::createDebtAccount(QString name, std::optional<QString> notes,
                                                                               QString type)
{
    const auto api = m_api;
    co_return PosDebtAccountDomain::toEntity(co_await api->createDebtAccount(name, notes, type));
}

QCoro::Task<PosDebtAccountEntity> PosSettingsRepositoryImpl::updateDebtAccount(qint64 id, std::optional<bool> isActive,
                                                                               std::optional<QString> name,
                                                                               std::optional<QString> notes,
                                                                               std::optional<QString> type)
{
    const auto api = m_api;
    // The optionals are forwarded as they are, so a field the caller left out reaches the facade
    // as std::nullopt and differs from an empty text.
    co_return PosDebtAccountDomain::toEntity(co_await api->updateDebtAccount(id, isActive, name, notes, type));
}

QCoro::Task<JsonSnapshot> PosSettingsRepositoryImpl::fetchReceiptSample(QString languageCode)
{
    const auto api = m_api;
    co_return (co_await api->fetchReceiptSample(languageCode)).answer();
}
