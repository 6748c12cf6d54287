// The scale: the reading parser, the stored settings, and readings from a pseudo-terminal standing
// in for the port.
#include "devices/pos_scale_service.h"
#include "devices/scale_pty.h"
#include "devices/devices_test_types.h"
#include "support/async_test.h"
#include "support/read_only_file.h"
#include "support/temp_preferences.h"
#include "support/test_registry.h"

#include <QRandomGenerator>
#include <QTimer>
#include <QtTest>

#include <cmath>


namespace {

using OptKg = std::optional<double>;

// True for a finite weight above 0 and up to 100 kg that rounding to whole grams leaves as it is.
// 1.235 passes, since 1235 / 1000 gives it back; 1.2345 does not, being 0.0005 off. The 1e-12
// allows for binary rounding.
bool scaleIsThreeDecimalWeight(double kg)
{
    return std::isfinite(kg) && kg > 0 && kg <= 100 && std::abs(std::round(kg * 1000) / 1000 - kg) < 1e-12;
}

} // namespace

// The parser and the port-name check are static functions, tested here on plain text with no
// device or stored settings.
class TestScaleParser : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<PosScaleProtocol>("protocol");
        // An empty value means that the text gives no weight, which is not the same as a weight of
        // zero.
        QTest::addColumn<OptKg>("kg");
        const auto ascii = PosScaleProtocol::asciiContinuous;
        const auto stx = PosScaleProtocol::stxEtx;
        QTest::newRow("the last reading of a stream wins, even cut off")
            << QStringLiteral("ST,GS,+001.234kg\r\nST,GS,+001.2") << ascii << OptKg(1.2);
        // A whole number has no unit of its own, so its size decides: 45 stays 45 kg, while 51 is
        // taken as grams and gives 0.051 kg. The change lies between those two.
        QTest::newRow("1234 is grams") << QStringLiteral("1234") << ascii << OptKg(1.234);
        QTest::newRow("45 is kilograms") << QStringLiteral("45") << ascii << OptKg(45);
        QTest::newRow("51 is grams") << QStringLiteral("51") << ascii << OptKg(0.051);
        // 100000 g is 100 kg, the upper limit, which is still allowed; 150000 g would be 150 kg
        // and is refused below.
        QTest::newRow("100000 grams") << QStringLiteral("100000") << ascii << OptKg(100);
        // In plain text the search runs from the last token back, passing over numbers out of
        // range: 150 kg is too much, so 2.5 is taken.
        QTest::newRow("150000 falls back to the earlier token") << QStringLiteral("2.5 150000") << ascii << OptKg(2.5);
        QTest::newRow("0 falls back to the earlier token") << QStringLiteral("1.5 0") << ascii << OptKg(1.5);
        QTest::newRow("150000 alone") << QStringLiteral("150000") << ascii << OptKg();
        // A comma followed by figures can be a decimal point, although commas also separate the
        // fields of readings such as "ST,GS,+001.234kg".
        QTest::newRow("comma decimals") << QStringLiteral("12,5") << ascii << OptKg(12.5);
        QTest::newRow("blank") << QStringLiteral("  \r\n") << ascii << OptKg();
        QTest::newRow("no digits") << QStringLiteral("ST,GS,kg") << ascii << OptKg();
        // The literal is split because a hex escape takes in every hex digit after it: "\x021"
        // would be one character, 0x21. Before a sign, as in the next row, no split is needed.
        QTest::newRow("frame") << QStringLiteral("\x02" "1.234\x03") << stx << OptKg(1.234);
        QTest::newRow("frame with a sign") << QStringLiteral("\x02+001.234\x03") << stx << OptKg(1.234);
        // Once a frame is complete, it alone decides. "1.234kg" is not a bare number, so the
        // result is none, and the 2.5 behind it is not tried.
        QTest::newRow("a frame with a unit gives none, whatever follows")
            << QStringLiteral("\x02" "1.234kg\x03 2.5") << stx << OptKg();
        // The reverse of plain text: the first frame counts, not the last.
        QTest::newRow("the first frame decides") << QStringLiteral("\x02" "2\x03\x02" "3\x03") << stx << OptKg(2);
        // With no end mark there is no frame, and the text is read as in the plain protocol, where
        // the last token wins.
        QTest::newRow("no complete frame: tokens") << QStringLiteral("\x02" "1.5 2.25") << stx << OptKg(2.25);
        QTest::newRow("frames mean nothing in ascii") << QStringLiteral("\x02" "1.234kg\x03 2.5") << ascii << OptKg(2.5);
        // Read as an ordinary double this would be 1000, so the form of the number has to be
        // checked and not just whether it converts.
        QTest::newRow("an exponent in a frame is no number") << QStringLiteral("\x02" "1e3\x03") << stx << OptKg();
        QTest::newRow("inf in a frame") << QStringLiteral("\x02inf\x03") << stx << OptKg();
        QTest::newRow("1e400 in a frame") << QStringLiteral("\x02" "1e400\x03") << stx << OptKg();
        QTest::newRow("a negative frame") << QStringLiteral("\x02-1.5\x03") << stx << OptKg();
        QTest::newRow("rounds to three decimals") << QStringLiteral("1.23456") << ascii << OptKg(1.235);
        // 0.0004 becomes 0.000 at three decimals. The test for a weight above zero therefore has
        // to hold after rounding, not only before it.
        QTest::newRow("a weight that rounds to nothing is none") << QStringLiteral("0.0004") << ascii << OptKg();
        // Only a reading that is wholly a weight gives one: no sign lost, no figure picked out of
        // an error, an unstable reading or noise.
        QTest::newRow("a net reading") << QStringLiteral("ST,NT,+0000.500kg\r\n") << ascii << OptKg(0.5);
        // Blanks stand between the sign and the figures; a parser that took the token "1.250kg"
        // alone would turn a negative reading into a weight.
        QTest::newRow("a negative reading") << QStringLiteral("ST,GS,-  1.250kg") << ascii << OptKg();
        QTest::newRow("an unstable reading") << QStringLiteral("US,GS,+001.250kg") << ascii << OptKg();
        QTest::newRow("an overload mark") << QStringLiteral("OL,GS,+999.999kg") << ascii << OptKg();
        QTest::newRow("an error frame") << QStringLiteral("ERR 12") << ascii << OptKg();
        QTest::newRow("an overload word") << QStringLiteral("OVERLOAD 999") << ascii << OptKg();
        // An error voids the text, even after a good reading. That differs from a number out of
        // range, which only sends the search back to the token before it.
        QTest::newRow("an error after a weight") << QStringLiteral("ST,GS,+001.234kg\r\nERR 12\r\n") << ascii << OptKg();
        QTest::newRow("noise around figures") << QStringLiteral("\x1b?9#\x7f") << ascii << OptKg();
        // Falling back to tokens in the framed protocol brings the same refusals with it.
        QTest::newRow("an error without a frame in stx") << QStringLiteral("ERR 12") << stx << OptKg();
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(PosScaleProtocol, protocol);
        QFETCH(OptKg, kg);
        QCOMPARE(PosScaleService::parseWeight(text, protocol), kg);
    }

    // A port name is COM with one to three digits, in any case and with outer blanks trimmed.
    // Anything else gives no number, and the service tests below show that such a name opens
    // nothing.
    void portNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<int>>("number");
        QTest::newRow("COM3") << QStringLiteral("COM3") << std::optional<int>(3);
        QTest::newRow("trimmed, any case") << QStringLiteral(" com12 ") << std::optional<int>(12);
        QTest::newRow("three digits") << QStringLiteral("COM256") << std::optional<int>(256);
        QTest::newRow("no digits") << QStringLiteral("COM") << std::optional<int>();
        QTest::newRow("four digits") << QStringLiteral("COM1234") << std::optional<int>();
        QTest::newRow("a relative path") << QStringLiteral("..\\x") << std::optional<int>();
        QTest::newRow("a device path") << QStringLiteral("/dev/pts/3") << std::optional<int>();
        QTest::newRow("a pipe") << QStringLiteral("\\\\.\\pipe\\x") << std::optional<int>();
        QTest::newRow("a suffix") << QStringLiteral("COM3:") << std::optional<int>();
    }

    void portNames()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<int>, number);
        QCOMPARE(PosScaleService::portNumber(name), number);
    }

    // Hostile blocks never crash and give none or a finite weight in (0, 100] kg, three decimals.
    void hostileBlocks_data()
    {
        QTest::addColumn<QByteArray>("block");
        // The fixed seed gives the same blocks on every run of a build, so a failing "random" row
        // can be run again by its name.
        QRandomGenerator gen(20261215);
        // The NUL piece is built by length, since a "\0" literal would convert to an empty array.
        const QList<QByteArray> pieces{"\x02", "\x03", QByteArray(1, '\0'), "+", "-", ",,,,", "inf", "nan", "1e400",
                                       "1e3", ".", "0", "99999", "100001", "kg", "\r\n", "\xff\x80\xfe"};
        for (int i = 0; i < 200; ++i) {
            QByteArray block;
            // One to 40 parts, each a piece from the list, a decimal number with point or comma, a
            // single byte of any value, or a complete frame. The numbers reach 199999, well past
            // the limit, so both accepted and refused values turn up.
            const int parts = 1 + gen.bounded(40);
            for (int p = 0; p < parts; ++p) {
                switch (gen.bounded(4)) {
                case 0:
                    block += pieces[gen.bounded(pieces.size())];
                    break;
                case 1:
                    block += QByteArray::number(gen.bounded(200000)) + (gen.bounded(2) ? "." : ",")
                        + QByteArray::number(gen.bounded(100000));
                    break;
                case 2:
                    block += char(gen.bounded(256));
                    break;
                default:
                    block += "\x02" + pieces[gen.bounded(pieces.size())] + QByteArray::number(gen.bounded(1000)) + "\x03";
                }
            }
            QTest::addRow("random %d", i) << block;
        }
        // Ten thousand nines are far beyond the largest double, about 1.8e308, and must not come
        // out as infinity.
        QTest::newRow("10000 digits") << QByteArray(10000, '9');
        // The opposite end: the value is too small for a double and must not come out as a weight
        // of zero.
        QTest::newRow("10000 fraction digits") << "0." + QByteArray(10000, '0') + "1";
        QTest::newRow("10000 digits in a frame") << "\x02" + QByteArray(10000, '7') + "\x03";
        QTest::newRow("a comma run") << QByteArray(4096, ',');
        QTest::newRow("nuls") << QByteArray(4096, '\0');
        QTest::newRow("lone stx") << QByteArray("\x02\x02\x02" "12");
        QTest::newRow("lone etx") << QByteArray("\x03" "12\x03");
        QTest::newRow("high bytes") << QByteArray(4096, '\xb5');
        QByteArray big;
        for (int i = 0; i < 4096; ++i)
            big += char(gen.bounded(256));
        QTest::newRow("4 KiB of noise") << big;
        QTest::newRow("signs") << QByteArray("+-+-1-2+3--");
    }

    void hostileBlocks()
    {
        QFETCH(QByteArray, block);
        for (PosScaleProtocol p : {PosScaleProtocol::asciiContinuous, PosScaleProtocol::stxEtx}) {
            // Latin-1 maps each byte to one character, so NULs and high bytes reach the parser as
            // they are; decoding as UTF-8 would replace the invalid ones.
            const OptKg kg = PosScaleService::parseWeight(QString::fromLatin1(block), p);
            // No weight is a valid answer for any block; only a weight that is given has to keep
            // to the range and the decimals. The message prints 17 digits, enough to tell any two
            // doubles apart.
            if (kg)
                QVERIFY2(scaleIsThreeDecimalWeight(*kg), qPrintable(QString::number(*kg, 'g', 17)));
        }
    }
};

// Each test writes settings to a fresh preferences store, makes a service on them and reads a
// weight, either simulated or from the pseudo-terminal that stands behind port 7.
class TestScaleService : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempPreferences> m_prefs;
    std::unique_ptr<ScalePty> m_pty;
    // How often the service has asked for a device path. Zero shows that it never got as far as
    // opening a port, one that a single reading tried once.
    int m_mappings = 0;

    // A service with its surroundings fixed: the random source gives 0.5, the simulated delay is 1
    // ms, and only port 7 leads to the pseudo-terminal, while other numbers lead to a path that
    // does not exist. The path function uses the fixture's members, so the service must not read
    // after cleanup.
    std::shared_ptr<PosScaleService> service(std::chrono::milliseconds limit = std::chrono::milliseconds(5000))
    {
        PosScaleService::Options o;
        o.readLimit = limit;
        o.simulationDelay = std::chrono::milliseconds(1);
        o.random = [] { return 0.5; };
        o.devicePath = [this](int port) {
            ++m_mappings;
            return port == 7 ? m_pty->slavePath() : QStringLiteral("/nonexistent/scale-port-%1").arg(port);
        };
        return std::make_shared<PosScaleService>(o);
    }

    // Writes the preference directly and not through save, so a service has to get it from the
    // store. The reading tests never call load: a new service picks the settings up on its first
    // reading.
    void store(const PosScaleSettings &s)
    {
        m_prefs->prefs().setString(PosScaleService::settingsKey, QString::fromStdString(s.toJson().dump()));
    }

    // Settings with simulation off, so that a reading has to go to the named port.
    static PosScaleSettings port(const QString &name, PosScaleProtocol protocol = PosScaleProtocol::asciiContinuous)
    {
        return PosScaleSettings(name, 9600, protocol, false);
    }

private slots:
    void init()
    {
        m_prefs = std::make_unique<TempPreferences>();
        m_pty = std::make_unique<ScalePty>();
        // Without a pseudo-terminal the port tests would fail for a reason that has nothing to do
        // with the service.
        QVERIFY(m_pty->isOpen());
        m_mappings = 0;
    }

    void cleanup()
    {
        m_pty.reset();
        m_prefs.reset();
    }

    void withoutStoredSettingsTheReadingIsSimulated()
    {
        auto s = service();
        QCOMPARE(s->settings(), PosScaleSettings());
        QCOMPARE(runTask(s->readWeightKg()), OptKg(1.35)); // 0.5 x 2.3 + 0.2
        QCOMPARE(m_mappings, 0);
    }

    void simulationOffWithAnEmptyPortStillSimulates()
    {
        // A name of blanks counts as no port, and with no port the reading is simulated even
        // though the setting is off.
        store(PosScaleSettings(QStringLiteral("  "), 9600, PosScaleProtocol::stxEtx, false));
        QCOMPARE(runTask(service()->readWeightKg()), OptKg(1.35));
        QCOMPARE(m_mappings, 0);
    }

    void readsFromThePort_data()
    {
        QTest::addColumn<PosScaleProtocol>("protocol");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("afterStart");
        QTest::addColumn<OptKg>("kg");
        // Each input holds two weights, so the result also shows which rule was used: the last of
        // the stream, 2.000, but the first of the frames, 0.125.
        const QByteArray stream("ST,GS,+001.234kg\r\nST,GS,+002.000kg\r\n");
        const QByteArray frames("\x02" "0.125\x03\x02" "9.000\x03");
        QTest::newRow("continuous, written before") << PosScaleProtocol::asciiContinuous << stream << false << OptKg(2);
        QTest::newRow("continuous, written after") << PosScaleProtocol::asciiContinuous << stream << true << OptKg(2);
        QTest::newRow("frames, written before") << PosScaleProtocol::stxEtx << frames << false << OptKg(0.125);
        QTest::newRow("frames, written after") << PosScaleProtocol::stxEtx << frames << true << OptKg(0.125);
    }

    void readsFromThePort()
    {
        QFETCH(PosScaleProtocol, protocol);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, afterStart);
        QFETCH(OptKg, kg);
        store(port(QStringLiteral("com7"), protocol));
        // Bytes written before the port is opened wait in the terminal and must still be read. The
        // other rows write 100 ms later, from the event loop that runs during the reading, so the
        // service has to wait for them.
        if (!afterStart)
            QVERIFY(m_pty->write(bytes));
        else
            QTimer::singleShot(100, [this, bytes] { m_pty->write(bytes); });
        // The temporary service lives to the end of the full expression, and so through the whole
        // reading.
        QCOMPARE(runTask(service()->readWeightKg()), kg);
        QCOMPARE(m_mappings, 1);
    }

    void aSilentPortGivesNoneAfterTheLimit()
    {
        store(port(QStringLiteral("COM7")));
        // The port opens but nothing is written to it, so only the limit can end the reading. It
        // is cut to 150 ms to keep the test short.
        QCOMPARE(runTask(service(std::chrono::milliseconds(150))->readWeightKg()), OptKg());
        QCOMPARE(m_mappings, 1);
    }

    void aMissingDeviceGivesNoneAtOnce()
    {
        store(port(QStringLiteral("COM8")));
        // A limit far beyond the test's: only an immediate answer lets it pass.
        QCOMPARE(runTask(service(std::chrono::milliseconds(250000))->readWeightKg()), OptKg());
        QCOMPARE(m_mappings, 1);
    }

    void namesThatAreNoPortOpenNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("COM") << QStringLiteral("COM");
        QTest::newRow("COM1234") << QStringLiteral("COM1234");
        QTest::newRow("relative path") << QStringLiteral("..\\x");
        QTest::newRow("device path") << QStringLiteral("/dev/pts/3");
    }

    void namesThatAreNoPortOpenNothing()
    {
        QFETCH(QString, name);
        // A weight is waiting at the terminal, so silence cannot be the reason for an empty
        // result. None also shows that a bad name is not simulated the way an empty one is.
        m_pty->write("1.5");
        store(port(name));
        QCOMPARE(runTask(service()->readWeightKg()), OptKg());
        QCOMPARE(m_mappings, 0);
    }

    void storedSettings_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<PosScaleSettings>("expected");
        // What the service holds before the load. Rows that expect it again show that unreadable
        // text changes nothing, not even the fields that could be read.
        const PosScaleSettings before(QStringLiteral("COM3"), 4800, PosScaleProtocol::stxEtx, false);
        // An unknown protocol does not spoil the rest: it becomes the plain one, the port is
        // taken, and the missing baud becomes 9600.
        QTest::newRow("unknown protocol") << QStringLiteral(R"({"port":"COM4","protocol":"morse","simulate":false})")
                                          << PosScaleSettings(QStringLiteral("COM4"), 9600, PosScaleProtocol::asciiContinuous, false);
        // A baud of the wrong type rejects the whole record, so COM4 is not taken either.
        QTest::newRow("baud as text: unreadable") << QStringLiteral(R"({"port":"COM4","baud":"9600"})") << before;
        QTest::newRow("baud 1e300: unreadable") << QStringLiteral(R"({"port":"COM4","baud":1e300})") << before;
        // 3000000000 is more than a 32-bit int can hold, 2147483647, and is refused, not wrapped
        // or cut to fit.
        QTest::newRow("baud beyond int: unreadable") << QStringLiteral(R"({"port":"COM4","baud":3000000000})") << before;
        // A fraction is dropped and not rounded: 19200.9 gives 19200.
        QTest::newRow("baud truncated") << QStringLiteral(R"({"port":"COM4","baud":19200.9,"simulate":false})")
                                        << PosScaleSettings(QStringLiteral("COM4"), 19200, PosScaleProtocol::asciiContinuous, false);
        QTest::newRow("no simulate: on") << QStringLiteral(R"({"port":"COM4","protocol":"stxEtx"})")
                                         << PosScaleSettings(QStringLiteral("COM4"), 9600, PosScaleProtocol::stxEtx, true);
        // The text "false" is not the JSON value false, so simulation stays on; it takes a real
        // boolean to turn it off.
        QTest::newRow("simulate as text: on") << QStringLiteral(R"({"simulate":"false"})") << PosScaleSettings();
        // A number is accepted as a port and kept as its text, "5".
        QTest::newRow("port as a number") << QStringLiteral(R"({"port":5,"simulate":false})")
                                          << PosScaleSettings(QStringLiteral("5"), 9600, PosScaleProtocol::asciiContinuous, false);
        QTest::newRow("not JSON") << QStringLiteral("{port") << before;
        // Valid JSON, but not an object, so it counts as unreadable.
        QTest::newRow("a list") << QStringLiteral("[1,2]") << before;
        QTest::newRow("empty") << QString() << before;
    }

    void storedSettings()
    {
        QFETCH(QString, stored);
        QFETCH(PosScaleSettings, expected);
        auto s = service();
        // Gives the service settings that differ from the defaults; otherwise keeping the old ones
        // could not be told from falling back to the defaults. The stored text is then replaced
        // without the service's knowledge, before load reads it.
        runTask(s->save(PosScaleSettings(QStringLiteral("COM3"), 4800, PosScaleProtocol::stxEtx, false)));
        m_prefs->prefs().setString(PosScaleService::settingsKey, stored);
        runTask(s->load());
        QCOMPARE(s->settings(), expected);
    }

    void saveWritesTheSettingsAndKeepsTheBaud()
    {
        auto s = service();
        // copyWith is given a port, a protocol and the simulation flag but no baud, so the default
        // 9600 must come through.
        runTask(s->save(PosScaleSettings().copyWith(QStringLiteral("COM2"), PosScaleProtocol::stxEtx, false)));
        QCOMPARE(m_prefs->prefs().getString(PosScaleService::settingsKey),
                 std::optional<QString>(QStringLiteral(R"({"port":"COM2","baud":9600,"protocol":"stxEtx","simulate":false})")));
        // A second service has only the store in common with the first, so equal settings show
        // that the saved text can be read back.
        auto other = service();
        runTask(other->load());
        QCOMPARE(other->settings(), s->settings());
        QCOMPARE(PosScaleService::listCandidatePorts().size(), 20);
        QCOMPARE(PosScaleService::listCandidatePorts().first(), QStringLiteral("COM1"));
        QCOMPARE(PosScaleService::listCandidatePorts().last(), QStringLiteral("COM20"));
    }

    void aReadOnlyStoreMakesSaveFailWithTheNewSettingsCurrent()
    {
        auto s = service();
        // This save must succeed while the store can still be written, so that the later error can
        // be put down to the lock.
        runTask(s->save(PosScaleSettings()));
        const ReadOnlyFile locked(m_prefs->path());
        // If the file could not be made read-only, the save below would succeed and the test would
        // show nothing.
        if (!locked.active())
            QSKIP(qPrintable(locked.failure()));
        const PosScaleSettings wanted = port(QStringLiteral("COM5"));
        const std::exception_ptr error = taskError(s->save(wanted));
        QVERIFY(error);
        QVERIFY_THROWS_EXCEPTION(PosScaleSaveException, std::rethrow_exception(error));
        // The new settings are in force in this service although they were not stored; a failed
        // save does not go back to the old ones.
        QCOMPARE(s->settings(), wanted);
    }
};

POS_TEST(TestScaleParser)
POS_TEST(TestScaleService)
#include "test_scale.moc"
