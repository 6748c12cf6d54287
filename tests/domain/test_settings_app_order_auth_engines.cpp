/*
 * Checks how the settings, order and sign-in engines turn typed text into commands, or refuse it
 * with a code and a message. The refusals sit in one table of named actions, and a single test
 * runs them by index. The other tests cover accepted input and compare the command field by field.
 * Much of what they guard is the difference between a value that was not given, one given blank
 * and one given in full, because a command carries only what should change.
 */
#include "domain/engines/pos_app_order_engine.h"
#include "domain/engines/pos_auth_engine.h"
#include "domain/engines/pos_settings_engine.h"
#include "domain_refusal.h"
#include "support/test_registry.h"

#include <QtTest>

namespace {

using S = PosSettingsEngine;
using A = PosAppOrderEngine;

// Zero, letters, infinities, NaN and overflow all get this same answer, and the text does not
// repeat the rejected value, so the rows can share it.
const QString kSettingsFx = QStringLiteral("Exchange rate must be greater than zero");
// Used for a real number outside the range, such as 100.5 or -1, even when the tax is switched
// off.
const QString kSettingsTaxRange = QStringLiteral("Tax rate must be between 0 and 100.0");
// Used when an enabled tax has no finite number as its rate. Empty text, nan, inf and 1e400
// therefore count as missing, not as out of range.
const QString kSettingsTaxNeeded = QStringLiteral("Tax rate is required when tax is enabled");

// Sets the dollar rate alone and leaves the other fields unset, so a refusal can come only from
// that rate or from what the caller adds.
PosSettingsUpdateInput settingsWithUsd(const QString &rate)
{
    PosSettingsUpdateInput input;
    input.usdRate = rate;
    return input;
}

// Each entry holds a row name, the call that must be refused, the expected code and the expected
// message. The shift messages repeat the input untrimmed, which is why " 24:00" shows two spaces
// after the colon. Entries that break two rules at once, such as order id 0 with a blank reason,
// fix which check comes first.
const QList<DomainRefusal> &settingsEngineRefusals()
{
    // Built once, on the first call, and kept for the whole run. The rows refer to entries by
    // index, so both slots must see the same list in the same order.
    static const QList<DomainRefusal> all = {
        // shift times
        {"shift start blank", [] { S::validateShiftTime(QStringLiteral("  "), QStringLiteral("start")); },
         "settings.shift_start_required", QStringLiteral("Shift start time is required")},
        {"shift end blank", [] { S::validateShiftTime(QString(), QStringLiteral("end")); }, "settings.shift_end_required",
         QStringLiteral("Shift end time is required")},
        {"shift 24:00", [] { S::validateShiftTime(QStringLiteral(" 24:00"), QStringLiteral("start")); },
         "settings.shift_start_invalid", QStringLiteral("Invalid shift start time:  24:00")},
        {"shift 12:60", [] { S::validateShiftTime(QStringLiteral("12:60"), QStringLiteral("end")); },
         "settings.shift_end_invalid", QStringLiteral("Invalid shift end time: 12:60")},
        {"shift 1200", [] { S::validateShiftTime(QStringLiteral("1200"), QStringLiteral("end")); },
         "settings.shift_end_invalid", QStringLiteral("Invalid shift end time: 1200")},
        {"shift 12", [] { S::validateShiftTime(QStringLiteral("12"), QStringLiteral("start")); },
         "settings.shift_start_invalid", QStringLiteral("Invalid shift start time: 12")},
        {"shift 7:3.5", [] { S::validateShiftTime(QStringLiteral("7:3.5"), QStringLiteral("start")); },
         "settings.shift_start_invalid", QStringLiteral("Invalid shift start time: 7:3.5")},
        {"shift -1:00", [] { S::validateShiftTime(QStringLiteral("-1:00"), QStringLiteral("start")); },
         "settings.shift_start_invalid", QStringLiteral("Invalid shift start time: -1:00")},
        // taxes
        {"tax state 100.5", [] { S::validateTaxRate(QStringLiteral("100.5"), false, QStringLiteral("state")); },
         "settings.tax_state_rate_invalid", kSettingsTaxRange},
        {"tax service negative", [] { S::validateTaxRate(QStringLiteral("-1"), false, QStringLiteral("service")); },
         "settings.tax_service_rate_invalid", kSettingsTaxRange},
        {"tax enabled empty", [] { S::validateTaxRate(QString(), true, QStringLiteral("state")); },
         "settings.tax_state_rate_required", kSettingsTaxNeeded},
        {"tax enabled nan", [] { S::validateTaxRate(QStringLiteral("nan"), true, QStringLiteral("service")); },
         "settings.tax_service_rate_required", kSettingsTaxNeeded},
        {"tax enabled inf", [] { S::validateTaxRate(QStringLiteral("inf"), true, QStringLiteral("state")); },
         "settings.tax_state_rate_required", kSettingsTaxNeeded},
        {"tax enabled 1e400", [] { S::validateTaxRate(QStringLiteral("1e400"), true, QStringLiteral("state")); },
         "settings.tax_state_rate_required", kSettingsTaxNeeded},
        // exchange rates
        {"fx 0", [] { S::validateExchangeRate(QStringLiteral("0")); }, "settings.fx_rate_invalid", kSettingsFx},
        {"fx letters", [] { S::validateExchangeRate(QStringLiteral("abc")); }, "settings.fx_rate_invalid", kSettingsFx},
        {"fx inf", [] { S::validateExchangeRate(QStringLiteral("inf")); }, "settings.fx_rate_invalid", kSettingsFx},
        {"fx -inf", [] { S::validateExchangeRate(QStringLiteral("-inf")); }, "settings.fx_rate_invalid", kSettingsFx},
        {"fx nan", [] { S::validateExchangeRate(QStringLiteral(" nan ")); }, "settings.fx_rate_invalid", kSettingsFx},
        {"fx 1e400", [] { S::validateExchangeRate(QStringLiteral("1e400")); }, "settings.fx_rate_invalid", kSettingsFx},
        // settings update: the first failing field in the order of the command
        {"update: shift before rates",
         [] {
             // Both fields are wrong here, an end time of 25:00 and a rate of 0, and the shift
             // error must be the one reported.
             PosSettingsUpdateInput input = settingsWithUsd(QStringLiteral("0"));
             input.shiftEnd = QStringLiteral("25:00");
             S::prepareSettingsUpdate(input);
         },
         "settings.shift_end_invalid", QStringLiteral("Invalid shift end time: 25:00")},
        {"update: usd rate 0", [] { S::prepareSettingsUpdate(settingsWithUsd(QStringLiteral("0"))); }, "settings.fx_rate_invalid", kSettingsFx},
        {"update: other rate inf",
         [] {
             // The text "inf" can be parsed as a double, so a check for greater than zero alone
             // would accept it. Rates in the list need the same finite check as the dollar rate.
             PosSettingsUpdateInput input;
             input.exchangeRates = QList<std::pair<QString, QString>>{{QStringLiteral("try"), QStringLiteral("inf")}};
             S::prepareSettingsUpdate(input);
         },
         "settings.fx_rate_invalid", kSettingsFx},
        {"update: state tax enabled without rate",
         [] {
             // The rate was never given, as opposed to typed blank, and switching the tax on still
             // demands one.
             PosSettingsUpdateInput input;
             input.taxStateEnabled = true;
             S::prepareSettingsUpdate(input);
         },
         "settings.tax_state_rate_required", kSettingsTaxNeeded},
        {"update: service 100.5",
         [] {
             // No enabled flag is given, yet the rate is still held to the range.
             PosSettingsUpdateInput input;
             input.taxServiceRate = QStringLiteral("100.5");
             S::prepareSettingsUpdate(input);
         },
         "settings.tax_service_rate_invalid", kSettingsTaxRange},
        // online orders
        {"accept 0", [] { A::prepareAcceptOrder(0); }, "app_order.id_invalid", QStringLiteral("Invalid order id")},
        {"reopen -1", [] { A::prepareReopenPosOrder(-1); }, "app_order.id_invalid", QStringLiteral("Invalid order id")},
        {"reject 0 before the reason", [] { A::prepareRejectOrder(0, QStringLiteral(" ")); }, "app_order.id_invalid",
         QStringLiteral("Invalid order id")},
        {"reject blank reason", [] { A::prepareRejectOrder(5, QStringLiteral("   ")); }, "app_order.reject_reason_empty",
         QStringLiteral("Reject reason cannot be empty when provided")},
        {"history delivered", [] { A::prepareAppOrdersHistoryQuery(QString(), QStringLiteral(" delivered "), QString()); },
         "app_order.status_invalid", QStringLiteral("Invalid order history status:  delivered ")},
        {"history empty status", [] { A::prepareAppOrdersHistoryQuery(QString(), QString(), QString()); },
         "app_order.status_invalid", QStringLiteral("Invalid order history status: ")},
        // debt accounts
        {"debt name blank", [] { A::prepareCreateDebtAccount(QStringLiteral("  "), std::nullopt, QStringLiteral("person")); },
         "debt.name_required", QStringLiteral("Debt account name is required")},
        {"debt update id 0", [] { A::prepareUpdateDebtAccount(0, true, QString(), std::nullopt, std::nullopt); },
         "debt.id_invalid", QStringLiteral("Invalid debt account id")},
        {"debt update blank name", [] { A::prepareUpdateDebtAccount(3, std::nullopt, QStringLiteral(" "), std::nullopt, std::nullopt); },
         "debt.name_required", QStringLiteral("Debt account name is required")},
        // floor plan
        {"floor plan empty", [] { A::prepareSaveFloorPlan(Json::array()); }, "floor_plan.empty",
         QStringLiteral("At least one floor is required")},
        {"floor plan not a list", [] { A::prepareSaveFloorPlan(Json::object()); }, "floor_plan.empty",
         QStringLiteral("At least one floor is required")},
        {"floor plan A1 and a1",
         [] {
             // Labels are compared trimmed and without regard to case, so " A1" and "a1 " clash,
             // and the message carries the second one trimmed. The two blank labels between them
             // don't count as duplicates. In the next row the number 7 clashes with the text "7",
             // so labels are compared as text.
             A::prepareSaveFloorPlan(Json::parse(
                 R"([{"tables":[{"label":"B"}]},{"tables":[{"label":" A1"},{"label":""},{"label":"  "},{"label":"a1 "}]}])"));
         },
         "floor_plan.duplicate_label", QStringLiteral("a1")},
        {"floor plan numeric labels", [] { A::prepareSaveFloorPlan(Json::parse(R"([{"tables":[{"label":7},{"label":"7"}]}])")); },
         "floor_plan.duplicate_label", QStringLiteral("7")},
        // sign-in
        {"email blank, password empty too", [] { PosAuthEngine::prepareLogin(QStringLiteral("  "), QString(), std::nullopt, std::nullopt); },
         "auth.email_required", QStringLiteral("Email is required")},
        {"password empty", [] { PosAuthEngine::prepareLogin(QStringLiteral("a@b.iq"), QString(), std::nullopt, std::nullopt); },
         "auth.password_required", QStringLiteral("Password is required")},
    };
    return all;
}

} // namespace

// The first pair of slots covers everything that must be refused, and the slots after it cover
// input that must be accepted and how it is normalised.
class TestSettingsAppOrderAuthEngines : public QObject
{
    Q_OBJECT

private slots:
    // A row carries only the entry's index, since a lambda can't be stored in a data column
    // without registering its type. The test looks the entry up again.
    void refusesWithCodeAndLabel_data() { addRefusalRows(settingsEngineRefusals()); }
    void refusesWithCodeAndLabel()
    {
        QFETCH(int, index);
        // Uses the same list that produced the rows, so the index is in range as long as both
        // slots call the same function.
        checkRefusal(settingsEngineRefusals().at(index));
    }

    void shiftTimes_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("time");
        // Single digits are allowed and padded to two places, so a stored time has one fixed
        // width.
        QTest::newRow("0:0") << "0:0" << "00:00";
        QTest::newRow("23:59") << " 23:59 " << "23:59";
        QTest::newRow("7:05") << "7:05" << "07:05";
        // A third part is accepted but dropped, so 8:30:15 is saved as 08:30. A fraction in the
        // minutes, as in 7:3.5, is refused by the table above.
        QTest::newRow("seconds ignored") << "8:30:15" << "08:30";
    }
    void shiftTimes()
    {
        QFETCH(QString, input);
        QFETCH(QString, time);
        QCOMPARE(S::validateShiftTime(input, QStringLiteral("start")).value, time);
    }

    void taxRates_data()
    {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<double>("saved");
        // A disabled tax must not block saving because of leftover text in its field, so anything
        // that is no finite number becomes 0. A finite rate out of range is still refused.
        QTest::newRow("disabled, letters") << "abc" << false << 0.0;
        QTest::newRow("disabled, nan") << "nan" << false << 0.0;
        QTest::newRow("disabled, inf") << "inf" << false << 0.0;
        // The upper limit itself is allowed, and surrounding spaces are ignored.
        QTest::newRow("service 100") << " 100 " << true << 100.0;
        QTest::newRow("enabled 5.5") << "5.5" << true << 5.5;
    }
    void taxRates()
    {
        QFETCH(QString, rate);
        QFETCH(bool, enabled);
        QFETCH(double, saved);
        QCOMPARE(S::validateTaxRate(rate, enabled, QStringLiteral("service")).value, saved);
    }

    void exchangeRateTexts()
    {
        QCOMPARE(S::validateExchangeRate(QStringLiteral(" 1310.5 ")), 1310.5);
        // Three answers are kept apart: not given returns no value, blank returns a default
        // ExchangeRateValue, and typed text returns one holding the number. Merging the first two
        // would lose the fact that the field was left blank.
        QCOMPARE(S::optionalExchangeRateText(std::nullopt), std::nullopt);
        QCOMPARE(S::optionalExchangeRateText(QStringLiteral("  ")), std::optional<ExchangeRateValue>(ExchangeRateValue{}));
        QCOMPARE(S::optionalExchangeRateText(QStringLiteral("1450")), std::optional<ExchangeRateValue>(ExchangeRateValue{1450.0}));
    }

    void settingsUpdateSendsOnlyWhatWasGiven()
    {
        // One input mixes given, blank and unset fields, so that a single command shows what each
        // of them turns into.
        PosSettingsUpdateInput input;
        input.shiftStart = QStringLiteral("8:0");
        // A blank rate reaches the command as unset, exactly like a rate that was never given. It
        // is neither an error nor 0.
        input.usdRate = QStringLiteral("   ");
        input.eurRate = QStringLiteral("1420");
        // The list becomes a map keyed by upper-case code: gbp is stored as GBP with 1.9, and TRY
        // is left out because its rate is blank.
        input.exchangeRates = QList<std::pair<QString, QString>>{{QStringLiteral("gbp"), QStringLiteral("1.9")},
                                                                 {QStringLiteral("TRY"), QStringLiteral(" ")}};
        input.taxStateEnabled = false;
        // A label of spaces alone is treated as not given, so it does not overwrite a saved label
        // with empty text.
        input.taxStateLabel = QStringLiteral("   ");
        // Only the rate of this tax is given, with no enabled flag, to show that the two fields
        // travel separately.
        input.taxServiceRate = QStringLiteral("10");
        input.taxServiceLabel = QStringLiteral(" Service ");
        input.itemNotePresets = QStringList{QStringLiteral("حار")};
        const UpdatePosSettingsCommand c = S::prepareSettingsUpdate(input);
        QCOMPARE(c.shiftStart, std::optional<QString>(QStringLiteral("08:00")));
        QCOMPARE(c.shiftEnd, std::nullopt);
        QCOMPARE(c.usdRate, std::nullopt);
        QCOMPARE(c.eurRate, std::optional<double>(1420));
        // The extra parentheses are needed because the macro would otherwise split its arguments
        // at the commas of the template and the braces.
        QCOMPARE(c.exchangeRates, (std::optional<QMap<QString, double>>(QMap<QString, double>{{QStringLiteral("GBP"), 1.9}})));
        // A disabled tax whose rate was not typed is saved with rate 0.
        QCOMPARE(c.taxStateEnabled, std::optional<bool>(false));
        QCOMPARE(c.taxStateRate, std::optional<double>(0.0));
        QCOMPARE(c.taxStateLabel, std::nullopt);
        // The flag stays unset although a rate of 10 was given: a rate never implies that the tax
        // is switched on.
        QCOMPARE(c.taxServiceEnabled, std::nullopt);
        QCOMPARE(c.taxServiceRate, std::optional<double>(10.0));
        QCOMPARE(c.taxServiceLabel, std::optional<QString>(QStringLiteral("Service")));
        // The presets pass through unaltered, with no trimming expected here.
        QCOMPARE(c.itemNotePresets, input.itemNotePresets);
        QCOMPARE(c.receiptLayout, std::nullopt);

        const UpdatePosSettingsCommand empty = S::prepareSettingsUpdate(PosSettingsUpdateInput{});
        // Rate 0 is filled in only when the tax is explicitly disabled. With no flag at all,
        // adding a 0 would overwrite a saved rate that nobody touched.
        QCOMPARE(empty.taxStateRate, std::nullopt);
        QCOMPARE(empty.exchangeRates, std::nullopt);
        // When each rate in the list is blank the whole map is left unset. An empty map would be a
        // different message: a value was given, and it is empty.
        PosSettingsUpdateInput onlyBlankRates;
        onlyBlankRates.exchangeRates = QList<std::pair<QString, QString>>{{QStringLiteral("TRY"), QString()}};
        QCOMPARE(S::prepareSettingsUpdate(onlyBlankRates).exchangeRates, std::nullopt);
    }

    void onlineOrders()
    {
        // The second argument is the known count and the third the last seen id. They have
        // different lower limits: -2 is raised to -1, while -5 is raised to 0.
        const PollAppOrdersCommand poll = A::preparePollAppOrders(QStringLiteral(" sig "), -2, -5);
        QCOMPARE(poll.sinceId, qint64(0));
        QCOMPARE(poll.knownCount, qint64(-1));
        QCOMPARE(poll.kitchenSig, QStringLiteral("sig"));
        // Values above the limits pass unchanged, and 3 arriving as the count confirms the
        // argument order.
        QCOMPARE(A::preparePollAppOrders(QString(), 3, 40).knownCount, qint64(3));

        // A rejection needs no reason at all, but a reason that is given must not be blank, as the
        // table above requires. Absent and blank are thus not interchangeable here.
        QCOMPARE(A::prepareRejectOrder(5, std::nullopt).reason, std::nullopt);
        QCOMPARE(A::prepareRejectOrder(5, QStringLiteral(" closed ")).reason, std::optional<QString>(QStringLiteral("closed")));
        // The smallest id that is accepted, next to the refused 0.
        QCOMPARE(A::prepareAcceptOrder(1).orderId, qint64(1));
    }

    void historyQuery_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("sent");
        // The status is trimmed and lower-cased before it is checked, so " Completed " is sent as
        // completed. A refused status is reported as it was typed.
        QTest::newRow("Completed") << " Completed " << "completed";
        QTest::newRow("out for delivery") << "out_for_delivery" << "out_for_delivery";
        QTest::newRow("ALL") << "ALL" << "all";
    }
    void historyQuery()
    {
        QFETCH(QString, status);
        QFETCH(QString, sent);
        // The dates bracket the status in the argument list. The first is trimmed, and the blank
        // second one is sent as no end date.
        const AppOrdersHistoryQuery q = A::prepareAppOrdersHistoryQuery(QStringLiteral(" 2026-12-01 "), status, QStringLiteral("  "));
        QCOMPARE(q.status, sent);
        QCOMPARE(q.from, std::optional<QString>(QStringLiteral("2026-12-01")));
        QCOMPARE(q.to, std::nullopt);
        // The caller passes no limit, so the engine sets 200 itself.
        QCOMPARE(q.limit, qint64(200));
    }

    void debtAccounts()
    {
        // The notes come before the type. Blank notes are left out of a new account, and a blank
        // type falls back to person.
        const CreateDebtAccountCommand created = A::prepareCreateDebtAccount(QStringLiteral(" Ali "), QStringLiteral("  "), QStringLiteral(" "));
        QCOMPARE(created.name, QStringLiteral("Ali"));
        QCOMPARE(created.type, QStringLiteral("person"));
        QCOMPARE(created.notes, std::nullopt);
        // The order is id, active flag, name, notes, type. The blank belongs to the notes and the
        // padded company to the type, so swapping the two would still compile.
        const UpdateDebtAccountCommand updated =
            A::prepareUpdateDebtAccount(3, false, std::nullopt, QStringLiteral(" "), QStringLiteral(" company "));
        // An absent name means no rename. A blank one is refused in the table above, because it
        // would leave the account without a name.
        QCOMPARE(updated.name, std::nullopt);
        QCOMPARE(updated.type, std::optional<QString>(QStringLiteral("company")));
        // Blank notes are sent empty, which clears them; absent notes stay as they are.
        QCOMPARE(updated.notes, std::optional<QString>(QString()));
        QCOMPARE(A::prepareUpdateDebtAccount(3, true, std::nullopt, std::nullopt, std::nullopt).notes, std::nullopt);
        QCOMPARE(A::prepareUpdateDebtAccount(3, std::nullopt, std::nullopt, QStringLiteral(" late "), std::nullopt).notes,
                 std::optional<QString>(QStringLiteral("late")));
        // False must arrive as a given value, since treating it as empty would make it impossible
        // to deactivate an account.
        QCOMPARE(updated.isActive, std::optional<bool>(false));
    }

    void floorPlanPassesUnchanged()
    {
        // The label A1 may appear again as a1 because it is on another floor, so uniqueness holds
        // within one floor. Repeated blank labels, a table that is plain text and a floor without
        // tables also pass, and the result equals the input, spaces included.
        const Json floors = Json::parse(R"([{"name":"A","tables":[{"label":"A1"},{"label":" "},{"label":" "}]},
                                            {"name":"B","tables":[{"label":"a1"},"odd"]},{"name":"C"}])");
        QCOMPARE(A::prepareSaveFloorPlan(floors).floors, floors);
    }

    void signIn()
    {
        // The email is trimmed but keeps its letter case. The password keeps its spaces, since
        // they may be part of it and trimming would make a correct password fail. A restaurant id
        // of 0 and a blank slug both count as not given.
        const LoginCommand c = PosAuthEngine::prepareLogin(QStringLiteral(" Owner@Example.IQ "), QStringLiteral(" pw "), 0,
                                                           QStringLiteral("  "));
        QCOMPARE(c.email, QStringLiteral("Owner@Example.IQ"));
        QCOMPARE(c.password, QStringLiteral(" pw "));
        QCOMPARE(c.restaurantId, std::nullopt);
        QCOMPARE(c.restaurantSlug, std::nullopt);
        // The caller supplies no device name, so this fixed one comes from the engine.
        QCOMPARE(c.deviceName, QStringLiteral("POS"));
        // An email with no at sign gets through, so the engine does not check the address format
        // here. A positive id and a trimmed slug are both kept.
        const LoginCommand bound = PosAuthEngine::prepareLogin(QStringLiteral("a"), QStringLiteral("b"), 7, QStringLiteral(" velmora "));
        QCOMPARE(bound.restaurantId, std::optional<qint64>(7));
        QCOMPARE(bound.restaurantSlug, std::optional<QString>(QStringLiteral("velmora")));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its .moc has to be included below the
// definition, or the meta-object code would be missing at link time.
POS_TEST(TestSettingsAppOrderAuthEngines)
#include "test_settings_app_order_auth_engines.moc"
