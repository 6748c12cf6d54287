/*
 * Drives two settings widgets in real windows and checks what they show and send. The preview pane
 * tests put a pane in a window, either with a fake renderer that returns coloured pages or with
 * the pane's own rendering, then spin the event loop until it settles and read back pages, views
 * and errors. Gates and call counters let a test decide which rendering finishes last. The layout
 * card tests press one control and compare the whole value handed to the callback with an expected
 * copy. Fonts and locale are prepared once per class, before its tests run.
 */
#include "platform/pos_blocking_call.h"
#include "platform/pos_pdf_pages.h"
#include "printing/receipt/pos_receipt_printer.h"
#include "printing/toolkit/pos_receipt_pdf_fonts.h"
#include "screens/settings/pos_general_report_layout_card.h"
#include "screens/settings/pos_receipt_preview_pane.h"
#include "standin/restaurant.h"
#include "support/async_test.h"
#include "support/test_registry.h"
#include "widgets/pos_layout_editor_kit.h"
#include "widgets/pos_styled_button.h"
#include "widgets/widget_test_env.h"

#include <QLabel>
#include <QCoroSignal>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

// A gate a held rendering waits at until the test opens it.
class PreviewPaneGate : public QObject
{
    Q_OBJECT

public:
    // Remembers the release, because a signal emitted before anyone waits is lost. A rendering
    // that starts after the release reads this and does not wait at all.
    bool open = false;
    // The flag is set before the signal, so a coroutine resumed by it already finds the gate open.
    void release()
    {
        open = true;
        emit opened();
    }

signals:
    void opened();
};

namespace {

// The reported width and height equal the image's own pixels here, and the colour lets a test tell
// which rendering a page came from.
QList<PosReceiptPreviewPage> previewPaneTestPages(int count, QSize size, QColor color)
{
    QList<PosReceiptPreviewPage> pages;
    for (int i = 0; i < count; ++i) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        pages.append({image, size.width(), size.height()});
    }
    return pages;
}

// The stand-in's sample receipt in a language.
Json previewPaneSample(const QString &lang)
{
    standin::Restaurant restaurant;
    return restaurant.receiptSample(lang, 2);
}

} // namespace

// The preview pane alone: pages, sizes, failures, and that only the newest rendering is shown.
class TestReceiptPreviewPane : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;
    // Owns the pane through Qt parentage, so a pointer returned by place() is good until the
    // window is reset.
    std::unique_ptr<QWidget> m_window;

    // Replaces any earlier window and returns a pointer the caller does not own, as the layout
    // hands the pane to the window. With no renderer given, an empty function is passed and the
    // pane does its own rendering.
    PosReceiptPreviewPane *place(PosReceiptPreviewPane::Inputs inputs, PosReceiptPreviewPane::Renderer renderer = {})
    {
        m_window = posTestWindow(400, 700);
        auto *column = new QVBoxLayout(m_window.get());
        column->setContentsMargins(0, 0, 0, 0);
        auto *pane = new PosReceiptPreviewPane(std::move(inputs), std::move(renderer));
        column->addWidget(pane);
        pane->show();
        return pane;
    }

    // Runs the event loop for up to 20 seconds until the pane is idle. True means that rendering
    // ended, not that it succeeded, so tests of real receipts check renderError() as well.
    static bool rendered(PosReceiptPreviewPane *pane)
    {
        return QTest::qWaitFor([pane] { return !pane->rendering(); }, 20000);
    }

private slots:
    // The downloader is removed before the sources are installed, and the warm-up runs to its end
    // after that, so no test starts with fonts still loading.
    void initTestCase()
    {
        m_env = std::make_unique<WidgetTestEnv>(PosLocale::en);
        PosReceiptPdfFonts::Sources sources = PosReceiptPdfFonts::defaultSources();
        sources.downloader.reset();
        PosReceiptPdfFonts::setSources(sources);
        runTask(PosReceiptPdfFonts::warmUp());
    }
    // Runs after every test and every data row, so no pane carries over into the next one.
    void cleanup() { m_window.reset(); }
    void cleanupTestCase() { m_env.reset(); }

    void threePagesWithGaps()
    {
        int calls = 0;
        double dpi = 0;
        PosReceiptPreviewPane::Inputs in;
        in.revision = 1;
        PosReceiptPreviewPane *pane = place(in, [&](Json, double d) -> QCoro::Task<QList<PosReceiptPreviewPage>> {
            ++calls;
            dpi = d;
            co_return previewPaneTestPages(3, QSize(378, 600), Qt::white);
        });
        QVERIFY(rendered(pane));
        QCOMPARE(calls, 1);
        // The inputs leave the paper at its default, which renders at 120 dpi.
        QCOMPARE(dpi, 120.0);
        const QList<QWidget *> views = pane->pageViews();
        QCOMPARE(views.size(), 3);
        // Retried because positions settle only once the layout has run. Each page is 245 wide and
        // 245 * 600 / 378 = 388.9, so 389 high; with the gap of 8, the next page starts 397 below.
        QTRY_COMPARE(views[1]->y(), views[0]->y() + views[0]->height() + 8);
        QCOMPARE(views[2]->y(), views[1]->y() + views[1]->height() + 8);
        for (QWidget *view : views) {
            QCOMPARE(view->width(), 245);
            QCOMPARE(view->height(), qRound(245.0 * 600 / 378));
        }
        // Nothing below the last page.
        QCOMPARE(views[2]->parentWidget()->height(), views[2]->y() + views[2]->height());
    }

    // A real 80 mm receipt at 120 dpi, shown 245 wide, keeps its aspect ratio; A4 renders at 140.
    void aRealReceiptKeepsItsAspectRatio()
    {
        PosReceiptPreviewPane::Inputs in;
        in.revision = 1;
        // No renderer is passed below, so this receipt goes through the real builder and
        // rasteriser.
        in.receipt = previewPaneSample(QStringLiteral("ar"));
        PosReceiptPreviewPane *pane = place(in);
        QVERIFY(rendered(pane));
        QVERIFY2(!pane->renderError(), qPrintable(pane->renderError().value_or(QString())));
        QVERIFY(pane->pages() && pane->pages()->size() == 1);
        const PosReceiptPreviewPage &page = pane->pages()->first();
        // 80 mm at 120 dpi.
        QCOMPARE(page.width, qRound(80 / 25.4 * 120));
        QWidget *view = pane->pageViews().first();
        QCOMPARE(view->width(), 245);
        QCOMPARE(view->height(), qRound(245.0 * page.height / page.width));
        QCOMPARE(PosReceiptPreviewPane::dpiFor(210), 140.0);
        QCOMPARE(PosReceiptPreviewPane::dpiFor(58), 120.0);
    }

    // Covers the plain ratio and both zero sizes, where dividing would give no usable height.
    void displayHeight_data()
    {
        QTest::addColumn<int>("pixelWidth");
        QTest::addColumn<int>("pixelHeight");
        QTest::addColumn<double>("height");
        // 245 * 1433 / 378 is about 928.8; the result stays a fraction here and is rounded when a
        // view is sized.
        QTest::newRow("roll") << 378 << 1433 << 245.0 * 1433 / 378;
        // The two fallbacks differ slightly: 245 / 0.707 is about 346.53, while 245 * 1.414 in the
        // next row is about 346.43. The comparison is too strict to let one stand for the other.
        QTest::newRow("zero height") << 378 << 0 << 245.0 / 0.707;
        QTest::newRow("zero width") << 0 << 100 << 245 * 1.414;
    }
    void displayHeight()
    {
        QFETCH(int, pixelWidth);
        QFETCH(int, pixelHeight);
        QFETCH(double, height);
        QCOMPARE(PosReceiptPreviewPane::displayHeight(245, pixelWidth, pixelHeight), height);
    }

    // A null image with no height still gets a view of a page-like shape instead of vanishing.
    void aPageOfZeroHeight()
    {
        PosReceiptPreviewPane::Inputs in;
        PosReceiptPreviewPane *pane = place(in, [](Json, double) -> QCoro::Task<QList<PosReceiptPreviewPage>> {
            co_return QList<PosReceiptPreviewPage>{{QImage(), 378, 0}};
        });
        QVERIFY(rendered(pane));
        QCOMPARE(pane->pageViews().size(), 1);
        // Widget heights are whole pixels, so one pixel of slack is allowed: 346.53 rounds to 347,
        // which is 0.57 away from 346.43.
        QVERIFY(qAbs(pane->pageViews().first()->height() - 245 * 1.414) <= 1);
    }

    void aBuilderFailureShowsItsText()
    {
        PosReceiptPreviewPane::Inputs in;
        in.receipt = previewPaneSample(QStringLiteral("en"));
        // A bare string where the builder expects an item object makes it fail. The tag inside it
        // goes with the plain text check below: error text must never be read as markup.
        in.receipt["order"]["items"].push_back("not an item <b>");
        PosReceiptPreviewPane *pane = place(in);
        QVERIFY(rendered(pane));
        QVERIFY(pane->renderError());
        auto *error = pane->findChild<QLabel *>(QStringLiteral("renderError"));
        QVERIFY(error && error->isVisible());
        QCOMPARE(error->text(), *pane->renderError());
        QVERIFY(!error->text().isEmpty());
        QCOMPARE(error->textFormat(), Qt::PlainText);
        QCOMPARE(error->property("posRole").toString(), QStringLiteral("fieldError"));
        QVERIFY(pane->pageViews().isEmpty());
    }

    // Revision, paper and width decide whether to render again. A changed receipt under the same
    // three values does not, so an owner must raise the revision to have new content shown.
    void sameIdentityDoesNotRenderAgain_data()
    {
        QTest::addColumn<int>("revision");
        QTest::addColumn<int>("paper");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("renders");
        QTest::newRow("same, new receipt") << 1 << 80 << 245.0 << 1;
        QTest::newRow("new revision") << 2 << 80 << 245.0 << 2;
        QTest::newRow("new paper") << 1 << 58 << 245.0 << 2;
        QTest::newRow("new width") << 1 << 80 << 185.0 << 2;
    }
    void sameIdentityDoesNotRenderAgain()
    {
        QFETCH(int, revision);
        QFETCH(int, paper);
        QFETCH(double, width);
        QFETCH(int, renders);
        int calls = 0;
        PosReceiptPreviewPane::Inputs in;
        in.revision = 1;
        PosReceiptPreviewPane *pane = place(in, [&](Json, double) -> QCoro::Task<QList<PosReceiptPreviewPage>> {
            ++calls;
            co_return previewPaneTestPages(1, QSize(100, 200), Qt::white);
        });
        QVERIFY(rendered(pane));
        PosReceiptPreviewPane::Inputs next;
        next.revision = revision;
        PosReceiptLayout::Changes c;
        c.paperMm = paper;
        next.layout = PosReceiptLayout().copyWith(c);
        next.width = width;
        // The receipt differs in every row, which is what gives the first row its meaning.
        next.receipt = Json{{"changed", true}};
        pane->setInputs(next);
        // When one rendering is expected this passes at once, so the wait that follows gives an
        // unwanted second one time to start before the count is checked again.
        QTRY_COMPARE(calls, renders);
        QTest::qWait(50);
        QCOMPARE(calls, renders);
        // The generation goes up by one for each rendering started, so it matches the number of
        // renderer calls.
        QCOMPARE(pane->renderGeneration(), renders);
    }

    // The first rendering is held back; a quick second change is shown, and the first result,
    // arriving last, never is.
    void onlyTheNewestRenderingIsShown()
    {
        PreviewPaneGate gate;
        int calls = 0;
        PosReceiptPreviewPane::Inputs in;
        in.revision = 1;
        PosReceiptPreviewPane *pane = place(in, [&](Json, double) -> QCoro::Task<QList<PosReceiptPreviewPage>> {
            // Copied before any wait, because the shared counter has moved on to 2 by the time the
            // first call resumes.
            const int call = ++calls;
            if (call == 1) {
                PreviewPaneGate *g = &gate;
                if (!g->open)
                    co_await qCoro(g, &PreviewPaneGate::opened);
                co_return previewPaneTestPages(1, QSize(100, 100), Qt::red);
            }
            co_return previewPaneTestPages(2, QSize(100, 300), Qt::blue);
        });
        // The first rendering must have begun before the inputs change; otherwise the second
        // change could become call 1 and wait at the gate itself.
        QTRY_COMPARE(calls, 1);
        PosReceiptPreviewPane::Inputs next = in;
        next.revision = 2;
        pane->setInputs(next);
        QTRY_COMPARE(calls, 2);
        // The pane counts as idle once the newest rendering is in, even though the first is still
        // held.
        QTRY_VERIFY(!pane->rendering());
        QCOMPARE(pane->pages()->size(), 2);
        // The stale result of one red page arrives now. The pause lets it be delivered, and the
        // two blue pages must survive it.
        gate.release();
        QTest::qWait(50);
        QCOMPARE(pane->pages()->size(), 2);
        QCOMPARE(pane->pages()->first().image.pixelColor(0, 0), QColor(Qt::blue));
        QCOMPARE(pane->pageViews().size(), 2);
    }

    // The pane's own rendering (on a worker thread): a long receipt overtaken by a short one is
    // never shown, whenever it ends; the short one shows, each page drawn at the size it is shown.
    void anOlderSlowerReceiptIsNeverShown()
    {
        Json slow = previewPaneSample(QStringLiteral("ar"));
        // A copy, not a reference: appending may move the array's storage while its first element
        // is being read.
        const Json item = slow["order"]["items"][0];
        for (int i = 0; i < 300; ++i)
            slow["order"]["items"].push_back(item);
        const Json quick = previewPaneSample(QStringLiteral("en"));
        PosReceiptPreviewPane::Inputs in;
        in.revision = 1;
        in.receipt = slow;
        PosReceiptPreviewPane *pane = place(in);
        // Logs the first page's height whenever the pane announces a change with pages to show, so
        // even a brief appearance of the long receipt leaves a trace.
        QList<int> shownHeights;
        connect(pane, &PosReceiptPreviewPane::shownChanged, this, [&shownHeights, pane] {
            if (pane->pages() && !pane->pages()->isEmpty())
                shownHeights << pane->pages()->first().height;
        });
        // Makes sure the long receipt's rendering has started, so that the change below really
        // overtakes it.
        QTRY_COMPARE(pane->renderGeneration(), 1);
        PosReceiptPreviewPane::Inputs next = in;
        next.revision = 2;
        next.receipt = quick;
        pane->setInputs(next);
        QTRY_COMPARE(pane->renderGeneration(), 2);
        QVERIFY(rendered(pane));
        // Every worker done and every answer delivered: still only the short receipt was shown.
        PosBlockingCall::pool()->waitForDone();
        // Finished workers still hand their answers over through the event loop. The second pass
        // picks up whatever the first pass's handlers posted.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY2(!pane->renderError(), qPrintable(pane->renderError().value_or(QString())));
        // The expected size is worked out apart from the pane: the same receipt is built into a
        // PDF and drawn at 120 dpi.
        const QByteArray pdf = runTask(PosReceiptPrinter::buildReceiptDocument(quick))->toPdf();
        const QList<QImage> expected = PosPdfPages::render(pdf, 120);
        // Exactly one entry: a glimpse of the long receipt, or showing the short one twice, would
        // add another.
        QCOMPARE(shownHeights, QList<int>{expected.first().height()});
        QCOMPARE(pane->pages()->size(), expected.size());
        const PosReceiptPreviewPage &page = pane->pages()->first();
        QCOMPARE(QSize(page.width, page.height), expected.first().size());
        QWidget *view = pane->pageViews().first();
        // The page's width and height keep the 120 dpi size, while its image is drawn for the
        // screen: a view 245 wide holds an image 245 wide at a pixel ratio of 1, and 490 at 2.
        QCOMPARE(page.image.size(), view->size() * pane->devicePixelRatioF());
        QCOMPARE(view->height(), qRound(245.0 * page.height / page.width));
    }

    // A pane that goes while it renders drops its result.
    void aPaneThatGoesDropsItsResult()
    {
        PreviewPaneGate gate;
        int calls = 0;
        PosReceiptPreviewPane::Inputs in;
        PosReceiptPreviewPane *pane = place(in, [&](Json, double) -> QCoro::Task<QList<PosReceiptPreviewPage>> {
            ++calls;
            // A local copy in the coroutine's own frame. The lambda was handed to the pane and may
            // die with it, so nothing after the wait may read a capture.
            PreviewPaneGate *g = &gate;
            if (!g->open)
                co_await qCoro(g, &PreviewPaneGate::opened);
            co_return previewPaneTestPages(1, QSize(100, 100), Qt::red);
        });
        QTRY_COMPARE(calls, 1);
        // Deleted while its renderer is suspended. Releasing the gate then resumes the coroutine
        // with no pane left to receive the pages, and the test passes if that does no harm.
        delete pane;
        gate.release();
        QTest::qWait(20);
        QCOMPARE(calls, 1);
    }
};

// The general report layout card: each control hands over one whole value with only its own field
// changed.
class TestGeneralReportLayoutCard : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

    // The four margins all differ, so a control wired to the wrong margin cannot give the expected
    // value by chance.
    static GeneralReportLayoutView start()
    {
        GeneralReportLayoutView v;
        v.paperMm = 80;
        v.fontSizePt = 13;
        v.lineSpacing = 4;
        v.marginTop = 6;
        v.marginBottom = 7;
        v.marginLeft = 9;
        v.marginRight = 10;
        return v;
    }

private slots:
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }

    // For sliders, only the sign of the steps counts: one key press to the right or left. Paper
    // rows carry 0 because they click a chip instead.
    void eachControlChangesItsField_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("value");
        QTest::newRow("font 13 to 14") << QStringLiteral("fontSizePt") << 1 << QStringLiteral("fontSizePt") << 14.0;
        QTest::newRow("font down") << QStringLiteral("fontSizePt") << -1 << QStringLiteral("fontSizePt") << 12.0;
        QTest::newRow("spacing") << QStringLiteral("lineSpacing") << 1 << QStringLiteral("lineSpacing") << 5.0;
        QTest::newRow("top") << QStringLiteral("marginTop") << 1 << QStringLiteral("marginTop") << 7.0;
        QTest::newRow("bottom") << QStringLiteral("marginBottom") << -1 << QStringLiteral("marginBottom") << 6.0;
        QTest::newRow("left") << QStringLiteral("marginLeft") << 1 << QStringLiteral("marginLeft") << 10.0;
        QTest::newRow("right") << QStringLiteral("marginRight") << 1 << QStringLiteral("marginRight") << 11.0;
        QTest::newRow("A4") << QStringLiteral("paper210") << 0 << QStringLiteral("paperMm") << 210.0;
        QTest::newRow("58 mm") << QStringLiteral("paper58") << 0 << QStringLiteral("paperMm") << 58.0;
        // Clicking the chip that is already selected still sends one value, equal to the starting
        // one.
        QTest::newRow("80 mm again") << QStringLiteral("paper80") << 0 << QStringLiteral("paperMm") << 80.0;
    }
    void eachControlChangesItsField()
    {
        QFETCH(QString, control);
        QFETCH(int, steps);
        QFETCH(QString, field);
        QFETCH(double, value);
        QList<GeneralReportLayoutView> sent;
        auto window = posTestWindow(420, 900);
        auto *column = new QVBoxLayout(window.get());
        auto *card = new PosGeneralReportLayoutCard(start(), [&sent](GeneralReportLayoutView v) { sent << v; });
        column->addWidget(card);
        card->show();
        QVERIFY(card->paperChips()->chip(80)->isSelected());
        if (control.startsWith(QLatin1String("paper"))) {
            // The number follows the five letters of "paper", so "paper210" gives the chip for
            // 210.
            PosChoiceChip *chip = card->paperChips()->chip(control.mid(5).toInt());
            QTest::mouseClick(chip->button(), Qt::LeftButton);
        } else {
            PosStepSlider *slider = card->slider(control)->slider();
            slider->setFocus();
            QTest::keyClick(slider, steps > 0 ? Qt::Key_Right : Qt::Key_Left);
        }
        QCOMPARE(sent.size(), 1);
        GeneralReportLayoutView expected = start();
        if (field == QLatin1String("paperMm"))
            expected.paperMm = int(value);
        else if (field == QLatin1String("fontSizePt"))
            expected.fontSizePt = value;
        else if (field == QLatin1String("lineSpacing"))
            expected.lineSpacing = value;
        else
            posLayoutSetMargin(expected, field, value);
        // Comparing whole values also catches a control that disturbs a field other than its own.
        QCOMPARE(sent.first(), expected);
        // The card holds nothing of its own: it shows what the owner gives back.
        QCOMPARE(card->layoutValue(), start());
        // Plays the owner's part by handing the sent value back; only now may the chips and labels
        // move.
        card->setLayout(expected);
        QVERIFY(card->paperChips()->chip(expected.paperMm)->isSelected());
        // Rows that leave the font alone read "13 pt" here; the first row reads "14 pt".
        QCOMPARE(card->slider(QStringLiteral("fontSizePt"))->valueLabel()->text(),
                 QStringLiteral("%1 pt").arg(qRound(expected.fontSizePt)));
        // Still one: setLayout() must not call back, or an owner that answers each change with it
        // would loop.
        QCOMPARE(sent.size(), 1);
    }

    // A new language builds the card again, once.
    void aNewLanguageBuildsItAgain()
    {
        PosGeneralReportLayoutCard card(start(), {});
        card.resize(420, 900);
        card.show();
        m_env->setLocale(PosLocale::ar);
        // Font, spacing and four margins make six. Sliders left over from the first build would
        // raise the count, and the retry gives the rebuild time to finish.
        QTRY_COMPARE(card.findChildren<PosLabelledSlider *>().size(), 6);
        // The chosen paper has to survive the rebuild.
        QVERIFY(card.paperChips()->chip(80)->isSelected());
        QCOMPARE(card.paperChips()->chip(58)->button()->text(), QStringLiteral("58 ملم"));
        // The environment is shared by the whole class, so the language is put back for the tests
        // that follow.
        m_env->setLocale(PosLocale::en);
    }

    // The slider's ranges are the card's only limits: 8..28 for the font.
    void theFontSliderStopsAtItsEnds()
    {
        QList<GeneralReportLayoutView> sent;
        GeneralReportLayoutView v = start();
        // Starts at the upper end, so a step to the right has nowhere to go.
        v.fontSizePt = 28;
        PosGeneralReportLayoutCard card(v, [&sent](GeneralReportLayoutView x) { sent << x; });
        card.resize(420, 900);
        card.show();
        PosStepSlider *slider = card.slider(QStringLiteral("fontSizePt"))->slider();
        QCOMPARE(slider->minimum(), 8);
        QCOMPARE(slider->maximum(), 28);
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Right);
        // A key press that cannot move the slider sends nothing, not even the unchanged value,
        // unlike a click on the selected paper chip.
        QVERIFY(sent.isEmpty());
    }
};

POS_TEST(TestReceiptPreviewPane)
POS_TEST(TestGeneralReportLayoutCard)

#include "test_receipt_preview_pane.moc"
