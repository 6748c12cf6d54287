// The print window a print opens (the system's print dialog), as a cashier meets it: under the
// program's theme and with Qt's own texts in the interface language, on a small and a middle-sized
// screen. It must open large enough for its controls and stay whole on the screen, also with its
// options shown: every button, choice and label shows its text whole, clear of its frame.
// Written as PNG files for a person to look at; the checks are on geometry only.
#include "l10n/pos_locale.h"
#include "platform/pos_print_window_watch.h"
#include "platform/pos_printing_service.h"
#include "support/async_test.h"
#include "support/private_cups.h"
#include "support/test_registry.h"
#include "widgets/widget_test_env.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QLibraryInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

QByteArray printWindowPdf()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    painter.drawText(QPointF(100, 100), QStringLiteral("Velmora"));
    painter.end();
    return bytes;
}

// Where a button draws its text: the columns its picture has only with the text on it.
QRect printWindowTextInk(QPushButton *button)
{
    const QImage with = button->grab().toImage();
    const QString text = button->text();
    button->setText(QString());
    const QImage without = button->grab().toImage();
    button->setText(text);
    QRect ink;
    for (int y = 0; y < with.height() && y < without.height(); ++y)
        for (int x = 0; x < with.width() && x < without.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                ink |= QRect(x / int(with.devicePixelRatio()), y / int(with.devicePixelRatio()), 1, 1);
    return ink;
}

// The texts the window cuts or pushes against a frame: a label narrower than its text (its
// mnemonic mark aside), a radio button or check box narrower than its text wants, a button whose
// text reaches into its frame's margin.
QStringList printWindowCutTexts(QWidget *window)
{
    constexpr int margin = 4;
    QStringList cut;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        if (auto *button = qobject_cast<QPushButton *>(w)) {
            const QRect ink = printWindowTextInk(button);
            if (!ink.isEmpty() && (ink.left() < margin || ink.right() > button->width() - 1 - margin))
                cut << QStringLiteral("%1 (drawn at %2..%3 in %4)").arg(button->text()).arg(ink.left()).arg(ink.right()).arg(button->width());
        } else if (auto *choice = qobject_cast<QAbstractButton *>(w); choice && !choice->text().isEmpty()) {
            // A radio button or a check box: its text beside its mark.
            if (choice->width() < choice->sizeHint().width())
                cut << QStringLiteral("%1 (%2 of %3)").arg(choice->text()).arg(choice->width()).arg(choice->sizeHint().width());
        } else if (auto *label = qobject_cast<QLabel *>(w); label && !label->wordWrap() && !Qt::mightBeRichText(label->text())) {
            static const QRegularExpression mnemonic(QStringLiteral("&(?!&)"));
            const QString shown = QString(label->text()).remove(mnemonic);
            const int needed = label->fontMetrics().horizontalAdvance(shown);
            if (label->contentsRect().width() < needed)
                cut << QStringLiteral("%1 (%2 of %3)").arg(shown).arg(label->contentsRect().width()).arg(needed);
        }
    }
    return cut;
}

} // namespace

class TestPrintWindow : public QObject
{
    Q_OBJECT

private slots:
    void opensLargeEnoughForItsControls_data()
    {
        QTest::addColumn<PosLocale>("locale");
        QTest::newRow("en") << PosLocale::en;
        QTest::newRow("ar") << PosLocale::ar;
        QTest::newRow("fa") << PosLocale::fa;
        QTest::newRow("tr") << PosLocale::tr;
    }
    void opensLargeEnoughForItsControls()
    {
        QFETCH(PosLocale, locale);
        WidgetTestEnv env(locale);
        // Qt's own texts (the dialog's buttons) in the interface language, as the program loads them.
        QTranslator toolkit;
        const QString language = PosLocales::materialLocale(locale);
        if (toolkit.load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&toolkit);

        auto watch = std::make_unique<PosPrintWindowWatch>();
        QCoro::Task<bool> printing =
            PosPrintingService::printPdfWithDialog(printWindowPdf(), QStringLiteral("Document"), PosPrintPaper{226.77, {}}, watch.get());
        QPrintDialog *dialog = PrintDialogDriver::waitForDialog();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCoreApplication::processEvents();

        const QRect screen = dialog->screen()->availableGeometry();
        const QRect frame = dialog->frameGeometry();
        qInfo().noquote() << QStringLiteral("print window %1x%2 on a %3x%4 screen")
                                 .arg(dialog->width())
                                 .arg(dialog->height())
                                 .arg(screen.width())
                                 .arg(screen.height());
        const QString dir = qEnvironmentVariable("POS_SCREENSHOT_DIR", QDir::currentPath());
        QDir().mkpath(dir);
        dialog->grab().save(QDir(dir).filePath(QStringLiteral("print_window_%1_%2x%3.png")
                                                   .arg(PosLocales::code(locale))
                                                   .arg(screen.width())
                                                   .arg(screen.height())));

        QVERIFY2(screen.contains(frame), "the print window reaches beyond the screen");
        QVERIFY(dialog->width() >= dialog->minimumSizeHint().width());
        QVERIFY(dialog->height() >= dialog->minimumSizeHint().height());
        const QStringList cut = printWindowCutTexts(dialog);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));

        // With its options shown it grows, and stays whole on the screen.
        QPushButton *more = nullptr;
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->isVisible() && b->text().endsWith(QStringLiteral(">>")))
                more = b;
        QVERIFY(more);
        const QSize collapsed = dialog->size();
        QTest::mouseClick(more, Qt::LeftButton);
        QTRY_VERIFY(dialog->height() > collapsed.height());
        QTRY_VERIFY2(screen.contains(dialog->frameGeometry()), "the print window with its options reaches beyond the screen");
        dialog->grab().save(QDir(dir).filePath(QStringLiteral("print_window_options_%1_%2x%3.png")
                                                   .arg(PosLocales::code(locale))
                                                   .arg(screen.width())
                                                   .arg(screen.height())));
        QTRY_VERIFY2(printWindowCutTexts(dialog).isEmpty(), qPrintable(printWindowCutTexts(dialog).join(QStringLiteral(", "))));

        watch->withdraw();
        (void)taskError(std::move(printing));
        QCoreApplication::removeTranslator(&toolkit);
    }
};

// Registered by hand: it runs on virtual X servers of the sizes it is about (CMakeLists.txt).
#define POS_SCREENSHOT_TEST(Class) POS_TEST(Class)
POS_SCREENSHOT_TEST(TestPrintWindow)
#include "test_print_window.moc"
