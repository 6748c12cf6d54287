/*
 * Checks that a secret written to a file comes back byte for byte, and that whatever is not a
 * proper protected file reads as no secret instead of raising an error. The file tests go through
 * write and read in a temporary folder of their own, so they share no state and need no order.
 * Permissions, links, folders and FIFOs are tested on Unix only. The wrapping of the content is
 * tested separately on plain byte arrays, which lets the forms of both systems be checked on
 * either one.
 */
#include "platform/pos_protected_file.h"
#include "platform/pos_protected_file_form.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <future>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

class TestProtectedFile : public QObject
{
    Q_OBJECT

private slots:
    void aSecretComesBackUnchanged()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("secret"));
        // Holds bytes beyond ASCII, a line break and a zero byte. QByteArrayLiteral takes its
        // length from the literal, so the part after the zero is kept and must come back too.
        const QByteArray secret = QByteArrayLiteral("tok\xC3\xA9n\n with\0 bytes");
        QString error;
        QVERIFY2(PosProtectedFile::write(path, secret, &error), qPrintable(error));
        QCOMPARE(PosProtectedFile::read(path), std::optional<QByteArray>(secret));
        // The second secret is shorter, 6 bytes over 19, so remains of the first would show in the
        // next read.
        QVERIFY2(PosProtectedFile::write(path, QByteArrayLiteral("second"), &error), qPrintable(error));
        QCOMPARE(PosProtectedFile::read(path), std::optional<QByteArray>(QByteArrayLiteral("second")));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("secret")});
    }

    void aFileThatCannotBeWrittenLeavesNothing()
    {
        QTemporaryDir dir;
        QString error;
        // The parent folder does not exist. The write has to report that with a text and must not
        // create the folder, which the listing below would show.
        QVERIFY(!PosProtectedFile::write(dir.filePath(QStringLiteral("missing/secret")), "x", &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        QCOMPARE(PosProtectedFile::read(dir.filePath(QStringLiteral("missing/secret"))), std::nullopt);
    }

#ifdef Q_OS_UNIX
    // Owner-only from creation: even with a umask that lets everyone read, and over a file that
    // everyone could read, the new file is 0600, a new file renamed into place.
    void theFileIsTheOwnersAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("secret"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        // Gives the old file mode 0644, so permissions carried over from it would fail the check
        // for 0600.
        QVERIFY(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        struct stat before{};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);

        // With a umask of 0 nothing is masked away, so the resulting mode is exactly what the
        // write asked for. The umask belongs to the whole process; it is restored before the
        // result is checked, because a failing check leaves the function at once.
        const mode_t mask = ::umask(0);
        const bool written = PosProtectedFile::write(path, "token");
        ::umask(mask);
        QVERIFY(written);
        struct stat after{};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
        // st_mode also holds the file type; the mask keeps the permission bits only.
        QCOMPARE(after.st_mode & 0777, mode_t(0600));
        // Rewriting in place would keep the inode, and whoever already had the old file open could
        // then read the new secret through it.
        QVERIFY(after.st_ino != before.st_ino);
    }

    // What is not a file of this user's alone, in this form, is no secret.
    void whatIsNotProtectedReadsAsNone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("readable by others") << "mode";
        QTest::newRow("another form") << "form";
        QTest::newRow("a link") << "link";
        QTest::newRow("a folder") << "folder";
    }
    void whatIsNotProtectedReadsAsNone()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString real = dir.filePath(QStringLiteral("real"));
        // A properly written file is the starting point, so the copied and the linked case have
        // valid content and can only be refused for their mode or for being a link.
        QVERIFY(PosProtectedFile::write(real, "token"));
        const QString path = dir.filePath(QStringLiteral("secret"));
        if (kind == QLatin1String("mode")) {
            QVERIFY(QFile::copy(real, path));
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
        } else if (kind == QLatin1String("form")) {
            // The reverse of the copied case: the mode is right, 0600, but the content is bare,
            // without the mark that the written form starts with.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("token");
            f.close();
            QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        } else if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(real, path));
        } else {
            QVERIFY(QDir().mkpath(path));
        }
        QCOMPARE(PosProtectedFile::read(path), std::nullopt);
        // The original must still be readable: the refusal concerned the path asked for, and
        // neither removed nor changed the file behind the link.
        QCOMPARE(PosProtectedFile::read(real), std::optional<QByteArray>(QByteArrayLiteral("token")));
    }

    // A FIFO in the file's place, with nobody writing to it, is no secret, and is answered at once:
    // the start of the print agent must not wait on it.
    void aFifoReadsAsNoneWithoutWaiting()
    {
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("secret")));
        // Mode 0600 is what a real secret has, so the permissions give no reason to refuse; the
        // kind of file must decide.
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        // A plain open of a FIFO for reading blocks until a writer comes, so the read gets its own
        // thread. The async policy matters: a deferred call would never become ready in the poll
        // below.
        std::future<std::optional<QByteArray>> reading =
            std::async(std::launch::async, [&] { return PosProtectedFile::read(QFile::decodeName(path)); });
        const auto done = [&] { return reading.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
        QTRY_VERIFY_WITH_TIMEOUT(done(), 5000);
        if (!done()) {
            // Let a blocked reader go, so that the failure ends the test.
            const int writer = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
        QCOMPARE(reading.get(), std::nullopt);
    }
#endif

    // The form both systems write: only content of this system's mark, within the size, is read
    // back, and the Linux and the Windows (DPAPI) forms are never taken for one another.
    void theFormIsReadBackOnlyWhole_data()
    {
        using namespace PosProtectedFileForm;
        // The mark is the one the reader expects, the content is what the file holds, and the body
        // is the expected result, with an empty optional for a refusal.
        QTest::addColumn<QByteArray>("mark");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<std::optional<QByteArray>>("body");
        // The length is given because the second byte is zero; without it the array would end
        // after one byte.
        const QByteArray blob("\x01\x00\x00\x00\xd0\x8c\x9d\xdf", 8);
        QTest::newRow("dpapi blob") << dpapiMark << wrap(dpapiMark, blob) << std::optional<QByteArray>(blob);
        // A mark with nothing after it is a valid empty secret, which is not the same as no
        // secret.
        QTest::newRow("empty body") << userOnlyMark << wrap(userOnlyMark, {}) << std::optional<QByteArray>(QByteArray());
        // The limit counts the mark as well: a body of maxBytes less the mark fills it exactly and
        // is accepted, and the next row's one byte more is refused.
        QTest::newRow("largest") << dpapiMark << wrap(dpapiMark, QByteArray(maxBytes - dpapiMark.size(), 'x'))
                                 << std::optional<QByteArray>(QByteArray(maxBytes - dpapiMark.size(), 'x'));
        QTest::newRow("one byte too large") << dpapiMark << wrap(dpapiMark, QByteArray(maxBytes - dpapiMark.size() + 1, 'x'))
                                            << std::optional<QByteArray>();
        QTest::newRow("bare blob") << dpapiMark << blob << std::optional<QByteArray>();
        QTest::newRow("the other system's") << dpapiMark << wrap(userOnlyMark, blob) << std::optional<QByteArray>();
        QTest::newRow("mark cut short") << userOnlyMark << userOnlyMark.chopped(1) << std::optional<QByteArray>();
        QTest::newRow("empty file") << userOnlyMark << QByteArray() << std::optional<QByteArray>();
    }
    void theFormIsReadBackOnlyWhole()
    {
        QFETCH(QByteArray, mark);
        QFETCH(QByteArray, content);
        QFETCH(std::optional<QByteArray>, body);
        QCOMPARE(PosProtectedFileForm::unwrap(mark, content), body);
    }
};

POS_TEST(TestProtectedFile)

#include "test_protected_file.moc"
