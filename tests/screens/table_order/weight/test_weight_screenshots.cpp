// The weight dialog rendered in English and Arabic at a desktop and a phone size, with and without
// its settings panel, into PNG files for a person to look at. Geometry checks only: the dialog
// inside the window, nothing sticking out, the read and settings buttons at the leading and
// trailing ends. Registered by hand in CMakeLists.txt, under xvfb-run.
#include "screens/table_order/weight/scale_settings_panel.h"
#include "screens/table_order/weight/weight_dialog_rig.h"
#include "support/async_test.h"
#include "support/screenshot_checks.h"
#include "support/test_registry.h"
#include "widgets/pos_styled_button.h"
#include "widgets/pos_dialog_frame.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

class TestWeightScreenshots : public QObject
{
    Q_OBJECT

private slots:
    void shots_data()
    {
        QTest::addColumn<PosLocale>("locale");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("panel");
        for (PosLocale locale : {PosLocale::en, PosLocale::ar})
            for (QSize size : {QSize(1366, 768), QSize(480, 800)})
                for (bool panel : {false, true})
                    QTest::addRow("%s-%dx%d%s", locale == PosLocale::en ? "en" : "ar", size.width(), size.height(),
                                  panel ? "-panel" : "")
                        << locale << size << panel;
    }

    void shots()
    {
        QFETCH(PosLocale, locale);
        QFETCH(QSize, size);
        QFETCH(bool, panel);
        WeightDialogRig rig(locale, size);
        // Simulation off, so the panel shows its port and protocol lists.
        runTask(rig.scale->save(PosScaleSettings(QStringLiteral("COM3"), 9600, PosScaleProtocol::stxEtx, false)));
        WeightEntryDialog *d = rig.open(std::chrono::milliseconds(1), 1.25,
                                        locale == PosLocale::ar ? QStringLiteral("لحم غنم مشوي") : QStringLiteral("Grilled lamb"));
        QVERIFY(d);
        if (panel) {
            QTest::mouseClick(d->settingsButton(), Qt::LeftButton);
            QTRY_VERIFY(d->settingsPanel()->simulateSwitch()->isVisible());
        } else {
            QTest::mouseClick(d->confirmButton(), Qt::LeftButton); // before arming: ignored
            d->weightField()->setText(QStringLiteral("120"));
            QTRY_VERIFY(d->isArmed());
            QTest::mouseClick(d->confirmButton(), Qt::LeftButton); // above 99: the error line
        }
        PosScreenshots::settle();
        const QString file = QDir(PosScreenshots::directory())
                                 .filePath(QStringLiteral("weight-%1.png").arg(QString::fromLatin1(QTest::currentDataTag())));
        QVERIFY(rig.window->grab().save(file));

        QCOMPARE(PosScreenshots::outside(rig.window.get()), QStringList());
        PosDialogFrame *frame = d->frame();
        QVERIFY(rig.window->rect().contains(QRect(frame->mapTo(rig.window.get(), QPoint()), frame->size())));
        const int readX = d->readButton()->mapTo(rig.window.get(), QPoint()).x();
        const int settingsX = d->settingsButton()->mapTo(rig.window.get(), QPoint()).x();
        QCOMPARE(readX < settingsX, locale == PosLocale::en);
        // Buttons large enough for a finger.
        for (QWidget *w : {static_cast<QWidget *>(d->readButton()), static_cast<QWidget *>(d->settingsButton()),
                           static_cast<QWidget *>(d->confirmButton()), static_cast<QWidget *>(d->cancelButton())})
            QVERIFY2(w->height() >= 44, qPrintable(w->objectName()));
    }

};

// Registered by hand in CMakeLists.txt (under xvfb-run), not by the suite's scan.
#define POS_WEIGHT_SCREENSHOT_TEST(Class) POS_TEST(Class)
POS_WEIGHT_SCREENSHOT_TEST(TestWeightScreenshots)
#include "test_weight_screenshots.moc"
