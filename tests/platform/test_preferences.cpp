#include "platform/pos_preferences.h"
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
            PosPreferences p(file);
            p.setString(QStringLiteral("velmora_pos_restaurant_slug"), QStringLiteral("شاورما"));
            p.setInt(QStringLiteral("velmora_pos_restaurant_id"), 12);
        }
        PosPreferences again(file);
        QCOMPARE(again.getString(QStringLiteral("velmora_pos_restaurant_slug")), QStringLiteral("شاورما"));
        QCOMPARE(again.getInt(QStringLiteral("velmora_pos_restaurant_id")), qint64(12));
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
        QVERIFY(!b.contains(QStringLiteral("pos_ui_locale")));
        a.setString(QStringLiteral("pos_ui_locale"), QStringLiteral("ku"));
        QCOMPARE(b.getString(QStringLiteral("pos_ui_locale")), QStringLiteral("ku"));
        b.remove(QStringLiteral("pos_ui_locale"));
        QVERIFY(!a.contains(QStringLiteral("pos_ui_locale")));
    }
};

POS_TEST(TestPreferences)
#include "test_preferences.moc"
