/*
 * Checks the date labels and period texts printed on reports. A translator can be passed in for
 * the labels; without one the formatter takes the language from the locale controller, which is
 * shared by the whole process and must be loaded first. The tests therefore reset that controller
 * around each run, and expected texts are built from the translations themselves, so a changed
 * wording doesn't break them.
 */
#include "domain/services/pos_report_format.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "support/async_test.h"
#include "support/temp_preferences.h"
#include "support/test_registry.h"

#include <QtTest>

#include <stdexcept>

class TestPosReportFormat : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this before each test function and each data row, so the test of the unloaded
    // controller doesn't depend on which tests ran earlier.
    void init() { PosLocaleController::resetForTesting(); }
    void cleanup() { PosLocaleController::resetForTesting(); }

    void labels_ofGivenTranslator_data()
    {
        QTest::addColumn<PosLocale>("locale");
        // Rows come from the list of locales, so a language added there is tested without a change
        // here.
        for (PosLocale locale : PosLocales::all)
            QTest::newRow(qPrintable(PosLocales::code(locale))) << locale;
    }
    // Guards the pairing of label and key: with the morning and evening texts swapped, a row fails
    // wherever the two differ.
    void labels_ofGivenTranslator()
    {
        QFETCH(PosLocale, locale);
        const PosL10n l10n(locale);
        const PosDateFormatLabels labels = PosReportFormat::labels(&l10n);
        QCOMPARE(labels.shiftStartPrefix(), l10n.t(QStringLiteral("reports.shiftStartPrefix")));
        QCOMPARE(labels.shiftEndPrefix(), l10n.t(QStringLiteral("reports.shiftEndPrefix")));
        QCOMPARE(labels.am(), l10n.t(QStringLiteral("time.am")));
        QCOMPARE(labels.pm(), l10n.t(QStringLiteral("time.pm")));
        QCOMPARE(labels.dayOne(), l10n.t(QStringLiteral("reports.dayOne")));
        QCOMPARE(labels.dateRange(), l10n.t(QStringLiteral("reports.dateRange")));
    }

    void labels_failBeforeTheControllerIsLoaded()
    {
        // Caught by hand because the message matters too; the throws macro further down checks
        // only the type.
        try {
            PosReportFormat::labels();
            QFAIL("no failure");
        } catch (const std::logic_error &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("PosLocaleController not initialized"));
        }
        QVERIFY_THROWS_EXCEPTION(std::logic_error, PosReportFormat::formatPeriodLabelFromApi(QStringLiteral("x")));
    }

    void formats_inTheCurrentLanguage()
    {
        TempPreferences prefs;
        // Stored before the load, so that the controller starts in English whatever the machine's
        // own language is.
        prefs.prefs().setString(PosLocaleController::preferenceKey, QStringLiteral("en"));
        runTask(PosLocaleController::load());
        const PosL10n en(PosLocale::en);
        const QDateTime first(QDate(2025, 3, 1), QTime(9, 0), Qt::LocalTime);
        const QDateTime fifth(QDate(2025, 3, 5), QTime(18, 0), Qt::LocalTime);
        // Both times fall on 1 March, so the text for a single day is used; the next check ends on
        // 5 March and gets the range text. Times of day are dropped in both.
        QCOMPARE(PosReportFormat::formatDateRange(first, first.addSecs(3600)),
                 en.t(QStringLiteral("reports.dayOne"), {{QStringLiteral("date"), QStringLiteral("01-03-2025")}}));
        QCOMPARE(PosReportFormat::formatDateRange(first, fifth),
                 en.t(QStringLiteral("reports.dateRange"), {{QStringLiteral("from"), QStringLiteral("01-03-2025")},
                                                            {QStringLiteral("to"), QStringLiteral("05-03-2025")}}));
        // With times in the input each end shows date and time: 21:30 becomes 9:30 with the
        // evening label, and 03:15 loses its leading zero. The dates are isolated left to right,
        // so they keep their order inside right-to-left text.
        QCOMPARE(PosReportFormat::formatPeriodLabelFromApi(QStringLiteral("2025-03-01T21:30:00 — 2025-03-02T03:15:00")),
                 en.t(QStringLiteral("reports.dateRange"),
                      {{QStringLiteral("from"), PosBidi::isolateLtr(QStringLiteral("01-03-2025")) + QStringLiteral(" 9:30 ")
                                                    + en.t(QStringLiteral("time.pm"))},
                       {QStringLiteral("to"), PosBidi::isolateLtr(QStringLiteral("02-03-2025")) + QStringLiteral(" 3:15 ")
                                                  + en.t(QStringLiteral("time.am"))}}));

        // The language changes at run time and the next call follows without a new load. Plain
        // dates carry no time and no isolation marks, not even in Arabic.
        runTask(PosLocaleController::instance().setLocale(PosLocale::ar));
        QCOMPARE(PosReportFormat::formatPeriodLabelFromApi(QStringLiteral("2025-03-01 — 2025-03-05")),
                 PosL10n(PosLocale::ar)
                     .t(QStringLiteral("reports.dateRange"), {{QStringLiteral("from"), QStringLiteral("01-03-2025")},
                                                              {QStringLiteral("to"), QStringLiteral("05-03-2025")}}));
    }
};

POS_TEST(TestPosReportFormat)
#include "test_pos_report_format.moc"
