#include "platform/pos_file_lock.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// A lock held only while its holder lives, asked of the lock itself.
class TestFileLock : public QObject
{
    Q_OBJECT

private slots:
    void heldWhileTheHolderLives()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("owner.lock"));
        QVERIFY(!PosFileLock::isHeld(path));
        {
            std::unique_ptr<PosFileLock> lock = PosFileLock::create(path);
            QVERIFY(lock);
            QVERIFY(PosFileLock::isHeld(path));
            // The name is taken: no second holder, and a held lock is not removed.
            QVERIFY(!PosFileLock::create(path));
            QVERIFY(!PosFileLock::removeIfFree(path));
            QVERIFY(PosFileLock::isHeld(path));
        }
        QVERIFY(!PosFileLock::isHeld(path));
        QVERIFY(!QFile::exists(path));
    }

    // What a killed holder leaves (a file nobody locks, empty or not) is free and can be removed.
    void aLeftOverFileIsFree_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("with text") << QByteArray("12345\nvelmora\n");
    }

    void aLeftOverFileIsFree()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dead.lock"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        QVERIFY(!PosFileLock::isHeld(path));
        QVERIFY(PosFileLock::removeIfFree(path));
        QVERIFY(!QFile::exists(path));
        QVERIFY(PosFileLock::create(path));
    }
};

POS_TEST(TestFileLock)
#include "test_file_lock.moc"
