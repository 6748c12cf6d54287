/*
 * Checks stored preferences against a real ini file in a temporary directory, so that every result
 * depends on what reaches the disk. Each test writes through one PosPreferences object and reads
 * through another on the same path. Together they cover values outliving their writer, two live
 * objects seeing each other's changes, and the status a write returns when the file refuses it.
 */
#include "platform/pos_preferences.h"
#include "support/read_only_file.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QtTest>

class TestPreferences : public QObject
{
    Q_OBJECT

private slots:
    void valuesSurviveAndTypesRoundTrip()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("velmora_pos.ini"));
        {
            // This block destroys the writer before the reader is built, so the values below
            // cannot come from the first object.
            PosPreferences p(file);
            p.setString(QStringLiteral("velmora_pos_restaurant_slug"), QStringLiteral("شاورما"));
            p.setInt(QStringLiteral("velmora_pos_restaurant_id"), 12);
        }
        PosPreferences again(file);
        QCOMPARE(again.getString(QStringLiteral("velmora_pos_restaurant_slug")), QStringLiteral("شاورما"));
        QCOMPARE(again.getInt(QStringLiteral("velmora_pos_restaurant_id")), qint64(12));
        // Text that is no number gives an empty optional rather than 0, so a caller can tell it
        // from a stored zero.
        QVERIFY(!again.getInt(QStringLiteral("velmora_pos_restaurant_slug")).has_value());
        QVERIFY(!again.getString(QStringLiteral("missing")).has_value());
    }

    // The main window and the print agent share the file: a write by one is seen by the other.
    void writesAreSeenByAnotherInstance()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("velmora_pos.ini"));
        PosPreferences a(file);
        PosPreferences b(file);
        // Reading through b before a writes means b must notice a later change, not just load the
        // file on first use.
        QVERIFY(!b.contains(QStringLiteral("pos_ui_locale")));
        a.setString(QStringLiteral("pos_ui_locale"), QStringLiteral("ku"));
        QCOMPARE(b.getString(QStringLiteral("pos_ui_locale")), QStringLiteral("ku"));
        b.remove(QStringLiteral("pos_ui_locale"));
        QVERIFY(!a.contains(QStringLiteral("pos_ui_locale")));
    }

    // A write that the file does not take is reported, and only that write: once the file is
    // writable again the next write reports success and the refused value is written with it.
    void writeReportsTheStatusOfItsOwnFlush()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("velmora_pos.ini"));
        PosPreferences p(file);
        // This write must come before the file is made read-only: it creates the file and stores
        // the key whose removal is refused below.
        QCOMPARE(p.setString(QStringLiteral("pos_ui_locale"), QStringLiteral("en")), QSettings::NoError);
        {
            // The guard lives only for this block, and the successful write after it relies on
            // that.
            ReadOnlyFile locked(file);
            if (!locked.active())
                QSKIP(qPrintable(locked.failure()));
            QCOMPARE(p.setInt(QStringLiteral("pos_event_cursor_id"), 41), QSettings::AccessError);
            QCOMPARE(p.setValues({{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}}), QSettings::AccessError);
            QCOMPARE(p.removeKeys({QStringLiteral("pos_ui_locale")}), QSettings::AccessError);
        }
        QCOMPARE(p.setInt(QStringLiteral("pos_print_last_poll_id"), 7), QSettings::NoError);
        PosPreferences other(file);
        QCOMPARE(other.getInt(QStringLiteral("pos_print_last_poll_id")), qint64(7));
        // 41 was refused with AccessError, yet p kept it and the write of 7 carried it to disk,
        // along with the pending removal of the locale.
        QCOMPARE(other.getInt(QStringLiteral("pos_event_cursor_id")), qint64(41));
        QVERIFY(!other.contains(QStringLiteral("pos_ui_locale")));
    }
};

POS_TEST(TestPreferences)
#include "test_preferences.moc"
