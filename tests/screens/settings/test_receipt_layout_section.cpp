#include "core/pos_api_client.h"
#include "domain/mappers/receipt_layout_mapper.h"
#include "l10n/pos_l10n.h"
#include "platform/pos_pdf_pages.h"
#include "printing/pdf_probe.h"
#include "printing/print_ink_check.h"
#include "printing/print_test_support.h"
#include "printing/receipt/pos_receipt_printer.h"
#include "printing/toolkit/pos_receipt_pdf_fonts.h"
#include "receipt_layout_rig.h"
#include "screens/settings/pos_receipt_layout_rules.h"
#include "screens/settings/pos_settings_nav.h"
#include "screens/settings/pos_settings_reports_controller.h"
#include "support/async_test.h"
#include "support/plain_text_check.h"
#include "support/test_registry.h"
#include "widgets/pos_layout_editor_kit.h"
#include "widgets/pos_snack_bar.h"
#include "widgets/pos_styled_button.h"
#include "widgets/widget_test_env.h"

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

// The compiled-in fonts only: a test never downloads.
void receiptLayoutTestFonts()
{
    // Starts from the default sources so that the asset paths stay as the program has them, and
    // drops just the downloader. setSources() replaces the sources for the whole process, not for
    // one section.
    PosReceiptPdfFonts::Sources sources = PosReceiptPdfFonts::defaultSources();
    sources.downloader.reset();
    PosReceiptPdfFonts::setSources(sources);
}

// Sends the click straight to the widget, without asking the window what lies at that point, so a
// widget scrolled out of the viewport still gets it. A failed check in here returns from this
// helper alone, and the calling test runs on.
void receiptLayoutTap(QWidget *w)
{
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// A finger's tap on the widget's middle, through the window: the widget is scrolled into view first
// and must be what the window finds there.
void receiptLayoutFingerTap(QWidget *window, QWidget *w, QPoint at = QPoint(-1, -1))
{
    // As in any helper, a failed QVERIFY leaves this function but not its caller. Callers that tap
    // several times ask QTest::currentTestFailed() afterwards.
    QVERIFY(w);
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (auto *scroll = qobject_cast<QScrollArea *>(p)) {
            // The loop climbs from the widget and stops at the innermost scroll area. Zero margins
            // scroll no further than needed to show the widget.
            scroll->ensureWidgetVisible(w, 0, 0);
            break;
        }
    QVERIFY2(w->isVisible(), qPrintable(w->objectName()));
    // A negative x, the default, stands for the widget's centre; any other point is taken in the
    // widget's own coordinates.
    const QPoint local = at.x() < 0 ? w->rect().center() : at;
    const QPoint pos = w->mapTo(window, local);
    // childAt() gives the deepest child at the point, which may be a label inside the button, so a
    // descendant of the widget counts as a hit too. Something else lying on top makes the check
    // fail.
    QWidget *hit = window->childAt(pos);
    QVERIFY2(hit && (hit == w || w->isAncestorOf(hit)), qPrintable(w->objectName()));
    // Through the window system's entry, as a real pointer: the window finds the receiver.
    QWindow *handle = window->windowHandle();
    // A widget has a window handle only once its native window exists, so the window must have
    // been shown before a tap.
    QVERIFY(handle);
    QTest::mouseMove(handle, pos);
    QTest::mouseClick(handle, Qt::LeftButton, {}, pos);
    // Whatever the tap queued (a rebuilt preview, a new layout pass) runs before the next tap.
    QCoreApplication::processEvents();
    // Processing events does not by itself guarantee that objects given to deleteLater() are gone.
    // Sending these events outright keeps replaced widgets from being found by the next tap.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Gives an empty string for an index past the end or a value that is not a label: value() then
// yields null and the cast passes null on. The comparison in the test fails instead of the program
// crashing.
QString receiptLayoutMetricText(PosReceiptLayoutSection *section, int index)
{
    const QList<QWidget *> values = section->metricValues();
    const auto *label = qobject_cast<QLabel *>(values.value(index));
    return label ? label->text() : QString();
}

} // namespace

// The receipt layout section against the stand-in: what a load puts in the editor, what edits and
// a save send, market mode, the preview language, the arrangement by width and the failures.
class TestReceiptLayoutSection : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    // One environment serves the whole run, so what a test changes in it reaches the next one
    // unless init() undoes it.
    void initTestCase()
    {
        m_env = std::make_unique<WidgetTestEnv>(PosLocale::en);
        receiptLayoutTestFonts();
    }
    void cleanupTestCase() { m_env.reset(); }
    // Runs before each test function and each data row. It undoes a locale switch or broken fonts
    // even when the test before stopped halfway. The client's interface language is not set here,
    // so tests that depend on it call setUiLang() themselves.
    void init()
    {
        m_env->setLocale(PosLocale::en);
        receiptLayoutTestFonts();
    }

    // The restaurant's layout and the sample in the client's interface language fill the editor; the
    // preview then shows the rendered sample.
    void loadShowsTheRestaurantsLayoutAndSample()
    {
        ReceiptLayoutRig r;
        // The server's layout and the interface language have to be in place before open(), since
        // the load it starts reads both.
        r.setServerLayout(ReceiptLayoutRig::restaurantLayout());
        PosApiClient::setUiLang(QStringLiteral("en"));
        PosReceiptLayoutSection *s = r.open();
        QVERIFY(r.waitIdle());
        // These values come from restaurantLayout(). A restaurant without one of its own shows 80
        // mm here, so 58 mm proves that the server's layout arrived.
        QCOMPARE(s->layout().paperMm(), 58);
        QCOMPARE(s->layout().fontSizePt(), 17.0);
        QCOMPARE(s->layout().printMethod(), QStringLiteral("direct"));
        QCOMPARE(s->layout().fontScale(), QStringLiteral("large"));
        QVERIFY(!s->layout().showDate());
        QCOMPARE(s->previewLang(), QStringLiteral("en"));
        QVERIFY(s->sample());
        QCOMPARE(s->sample()->restaurantName, r.rig.f.restaurant.name().trimmed());
        // Checks the request itself as well as the section's state: the language must go out as
        // the "lang" query value.
        QCOMPARE(r.rig.requestsTo(QStringLiteral("GET"), ReceiptLayoutRig::samplePath).last().queryValue("lang"),
                 QStringLiteral("en"));
        QCOMPARE(s->summaryValue(), r.rig.f.restaurant.name().trimmed());
        // The detail line joins paper, font size and print method, and the metrics below show the
        // same paper and method. A change to how one is worded has to reach the other.
        QCOMPARE(s->summaryDetail(), QStringLiteral("58 mm · 17 pt · Direct print"));
        QCOMPARE(receiptLayoutMetricText(s, 0), QStringLiteral("58 mm"));
        QCOMPARE(receiptLayoutMetricText(s, 2), QStringLiteral("Direct print"));
        QVERIFY(s->paperChips()->chip(58)->isSelected());
        QVERIFY(s->methodTile(QStringLiteral("direct"))->isChosen());
        QVERIFY(s->liveDataBanner()->isVisible());
        QVERIFY(!s->errorBanner()->isVisible());
        // The render starts from the loaded data and ends later than the load, so being idle is
        // not enough to look at pages.
        QVERIFY(r.waitPreview());
        QVERIFY(!s->previewPane()->renderError());
        // 185 is the page width for 58 mm paper when the box has room for it, the same number as
        // in pageWidthRule_data().
        QCOMPARE(s->previewPane()->pageViews().first()->width(), 185);
        QVERIFY(s->fontsReady());
        QVERIFY(s->testPrintButton()->isEnabled());
        QVERIFY(s->saveButton()->isEnabled());
        // Server and user text is never read as markup.
        QVERIFY2(PosTestPlainText::richLabels(s).isEmpty(), qPrintable(PosTestPlainText::richLabels(s).join(", ")));
    }

    // The narrowest paper the designer allows, 58 mm with 48-point margins: the preview prints
    // the document the paper gets, and on it no text is set below the readable floor (names and
    // the final caption wrap instead), nothing leaves its cell and no caption stands over its
    // amount. Preview and paper are saved side by side for a look.
    void theNarrowestPaperStaysReadable_data()
    {
        // One language for each reading direction, as columns and captions change sides between
        // them.
        QTest::addColumn<QString>("lang");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("ar") << QStringLiteral("ar");
    }

    // Takes the payload the preview pane was given, builds the printer's document from it and
    // searches the laid-out tree for faults. Going through the pane's own inputs ties the check to
    // what the preview shows, not to a layout put together by the test.
    void theNarrowestPaperStaysReadable()
    {
        QFETCH(QString, lang);
        ReceiptLayoutRig r;
        Json layout = ReceiptLayoutRig::restaurantLayout();
        // 58 mm is about 164 points, so two margins of 48 leave about 68 points for names, amounts
        // and captions.
        layout["margin_left"] = 48;
        layout["margin_right"] = 48;
        r.setServerLayout(layout);
        PosApiClient::setUiLang(lang);
        PosReceiptLayoutSection *s = r.open();
        QVERIFY(r.waitIdle());
        QVERIFY(r.waitPreview());
        PosReceiptPreviewPane *pane = s->previewPane();
        QVERIFY2(!pane->renderError(), qPrintable(pane->renderError().value_or(QString())));
        const Json payload = pane->inputs().receipt;
        // Makes sure that the narrow layout reached the pane. With wider paper or smaller margins
        // the checks below would pass without testing the tight case.
        QCOMPARE(payload["layout"]["paper_mm"], Json(58));
        QCOMPARE(payload["layout"]["margin_left"], Json(48));

        // The document owns the laid-out tree, and root is a reference into it, so doc has to live
        // until the last use of root.
        const std::unique_ptr<PosPdfDocument> doc = runTask(PosReceiptPrinter::buildReceiptDocument(payload));
        const PosPdfLaidOut &root = doc->laidOut();
        // Exactly one table must be there. Otherwise a receipt without its items could come
        // through the fault check simply because there was little in it to fault.
        QVERIFY(root.findAll(PosPdfKind::Table).size() == 1);
        const QStringList faults = PrintInkCheck::faults(root, doc->contentWidth());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));

        const QString name = QStringLiteral("receipt-preview-58mm-48pt-") + lang;
        // mkpath() also succeeds when the folder is already there, so repeated runs and the second
        // language write to the same place.
        QVERIFY(QDir().mkpath(PdfProbe::artefactFolder()));
        const QString preview = PdfProbe::artefactFolder() + QLatin1Char('/') + name + QStringLiteral("-preview.png");
        QVERIFY(pane->pages() && !pane->pages()->isEmpty());
        QVERIFY(pane->pages()->first().image.save(preview));
        // The paper's image takes its resolution from the pane's own rule for 58 mm, cut to a
        // whole number, so that the two pictures can be compared by eye.
        const QStringList paper = PdfProbe::renderPng(doc->toPdf(), name + QStringLiteral("-paper"),
                                                      int(PosReceiptPreviewPane::dpiFor(58)));
        qInfo().noquote() << "rendered" << preview << paper.join(QLatin1Char(' '));
    }

    // An empty flag means that no tile is tapped. The count starts at 12; turning the phone on
    // gives 13 and turning the thanks off gives 11. The bold header changes how text looks and not
    // what is printed, so it leaves 12.
    void displayCount_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("expected");
        QTest::newRow("defaults") << QString() << QStringLiteral("12");
        QTest::newRow("bold header off") << QStringLiteral("boldHeader") << QStringLiteral("12");
        QTest::newRow("phone on") << QStringLiteral("showPhone") << QStringLiteral("13");
        QTest::newRow("thanks off") << QStringLiteral("showThanks") << QStringLiteral("11");
    }
    void displayCount()
    {
        QFETCH(QString, flag);
        QFETCH(QString, expected);
        ReceiptLayoutRig r;
        PosReceiptLayoutSection *s = r.open();
        QVERIFY(r.waitIdle());
        QCOMPARE(receiptLayoutMetricText(s, 1), QStringLiteral("12"));
        if (!flag.isEmpty()) {
            // Each flag raises the revision by one, even the bold header, which does not move the
            // count, because the preview has to be drawn again either way.
            const int revision = s->previewRevision();
            receiptLayoutTap(s->flagTile(flag));
            QCOMPARE(s->previewRevision(), revision + 1);
        }
        // The number and the text of the metric are compared apart, so a label left stale after an
        // edit is noticed.
        QCOMPARE(s->visibleFieldCount(), expected.toInt());
        QCOMPARE(receiptLayoutMetricText(s, 1), expected);
    }

    // Each control changes one field, step by step, and raises the revision each time.
    void controlsEditOneField()
    {
        ReceiptLayoutRig r;
        PosReceiptLayoutSection *s = r.open();
        QVERIFY(r.waitIdle());
        // A copy taken before the edits. Comparing the whole layout with this copy plus the listed
        // changes shows that no other field moved.
        const PosReceiptLayout before = s->layout();
        const int revision = s->previewRevision();
        PosStepSlider *font = s->slider(QStringLiteral("fontSizePt"))->slider();
        font->setFocus();
        QTest::keyClick(font, Qt::Key_Right);
        QTest::keyClick(font, Qt::Key_Right);
        QCOMPARE(s->layout().fontSizePt(), 15.0);
        // Each key press counts as an edit of its own: two presses add 2, and the four taps that
        // follow bring the total to 6.
        QCOMPARE(s->previewRevision(), revision + 2);
        receiptLayoutTap(s->paperChips()->chip(210)->button());
        receiptLayoutTap(s->densityChoice()->segment(QStringLiteral("compact")));
        receiptLayoutTap(s->alignChoice()->segment(QStringLiteral("start")));
        receiptLayoutTap(s->methodTile(QStringLiteral("direct")));
        // Holds just the five fields edited above; copyWith() takes the rest from the earlier
        // layout.
        PosReceiptLayout::Changes c;
        c.fontSizePt = 15;
        c.paperMm = 210;
        c.density = QStringLiteral("compact");
        c.align = QStringLiteral("start");
        c.printMethod = QStringLiteral("direct");
        QCOMPARE(s->layout(), before.copyWith(c));
        QCOMPARE(s->previewRevision(), revision + 6);
        // A tap on the chip already selected sets it again: a new revision.
        receiptLayoutTap(s->paperChips()->chip(210)->button());
        QCOMPARE(s->previewRevision(), revision + 7);
        // The logo size shows only while the logo is on.
        QVERIFY(!s->slider(QStringLiteral("logoSizePt"))->isVisible());
        // The slider's visibility follows the flag at once, with no wait or reload between the tap
        // and the check.
        receiptLayoutTap(s->flagTile(QStringLiteral("showLogo")));
        QVERIFY(s->slider(QStringLiteral("logoSizePt"))->isVisible());
    }

    // The server's flags are set to the opposite of what market mode wants, so each override
    // shows: the date goes from false to true, table and order notes from true to false. The test
    // then follows the forced values through a tap, another edit and a save.
    void marketModeForcesItsFlags()
    {
        ReceiptLayoutRig r;
        Json layout = ReceiptLayoutRig::restaurantLayout();
        layout["show_date"] = false;
        layout["show_table"] = true;
        layout["show_order_notes"] = true;
        r.setServerLayout(layout);
        PosReceiptLayoutSection *s = r.open(QSize(1366, 768), true);
        QVERIFY(r.waitIdle());
        // The tiles of these four fields are not built at all, so flagTile() gives null for them.
        for (const QString &field : {QStringLiteral("showTable"), QStringLiteral("showServiceType"),
                                     QStringLiteral("showItemNotes"), QStringLiteral("showOrderNotes")})
            QVERIFY2(!s->flagTile(field), qPrintable(field));
        PosFlagTile *date = s->flagTile(QStringLiteral("showDate"));
        QVERIFY(date && date->isOn());
        QVERIFY(s->layout().showDate());
        // The date tile is shown but locked on: a tap leaves both the tile and the layout as they
        // were.
        receiptLayoutTap(date);
        QVERIFY(date->isOn());
        QVERIFY(s->layout().showDate());
        // An edit keeps the overrides.
        receiptLayoutTap(s->flagTile(QStringLiteral("showPhone")));
        QVERIFY(!s->layout().showTable());

        // Clears the record so that the count and the last patch below belong to this save.
        r.rig.forgetRequests();
        receiptLayoutTap(s->saveButton());
        QVERIFY(QTest::qWaitFor([&] { return r.settingsPatches() == 1; }));
        QVERIFY(r.waitIdle());
        const Json sent = r.lastPatch()["pos_receipt_layout"];
        // A save sends the whole layout of 27 entries, not just what was edited. The forced flags
        // therefore go to the server too, in place of the values it held.
        QCOMPARE(sent.size(), std::size_t(27));
        QCOMPARE(sent["show_table"], false);
        QCOMPARE(sent["show_service_type"], false);
        QCOMPARE(sent["show_item_notes"], false);
        QCOMPARE(sent["show_order_notes"], false);
        QCOMPARE(sent["show_date"], true);
        // A field that market mode does not force keeps the restaurant's value, here 58.
        QCOMPARE(sent["paper_mm"], 58);
    }

    // Choosing the language already chosen fetches the sample again.
    // The page writes its units in its own words ("58 ملم", "17 خاڵ", never "58 mm" or "17 pt"
    // beside Kurdish chips), names each preview language by its own name, and the sample is
    // signed by the user who is signed in, as its banner says.
    void pageWordsAndTheSignedInUser_data()
    {
        QTest::addColumn<PosLocale>("locale");
        QTest::newRow("kurdish") << PosLocale::ku;
        QTest::newRow("arabic") << PosLocale::ar;
        QTest::newRow("persian") << PosLocale::fa;
        QTest::newRow("english") << PosLocale::en;
        QTest::newRow("turkish") << PosLocale::tr;
    }
    void pageWordsAndTheSignedInUser()
    {
        QFETCH(PosLocale, locale);
        // The locale picks the page's own words, while the client's interface language picks the
        // sample that is fetched. They are separate settings, so both are set before the section
        // opens.
        m_env->setLocale(locale);
        PosApiClient::setUiLang(PosLocales::code(locale));
        ReceiptLayoutRig r;
        r.setServerLayout(ReceiptLayoutRig::restaurantLayout());
        PosReceiptLayoutSection *s = r.open(QSize(1024, 768));
        QVERIFY(r.waitIdle());
        const PosL10n l10n(locale);
        // The expected words come from the translation tables, which keeps the test valid when a
        // translation is reworded. That the words are not Latin is checked further down.
        const QString paper = l10n.t(QStringLiteral("receiptLayout.paper58"));
        const QString points = l10n.t(QStringLiteral("receiptLayout.pointUnit"));
        QCOMPARE(receiptLayoutMetricText(s, 0), paper);
        // Only the start is compared, up to the separator after the unit; the print method's
        // wording after it is left open. In English the start reads "58 mm · 17 pt · ".
        QVERIFY2(s->summaryDetail().startsWith(paper + QStringLiteral(" · 17 ") + points + QStringLiteral(" · ")),
                 qPrintable(s->summaryDetail()));
        auto *pill = s->findChild<QLabel *>(QStringLiteral("paperPill"));
        QVERIFY(pill);
        QCOMPARE(pill->text().trimmed(), paper);
        // Catches a text that fell back to English: in a right-to-left locale not one Latin letter
        // may stand in the summary.
        if (PosLocales::isRightToLeft(locale)) {
            static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
            QVERIFY2(!s->summaryDetail().contains(latin), qPrintable(s->summaryDetail()));
        }
        for (const PosLocale each : PosLocales::all)
            QCOMPARE(s->languageChip(PosLocales::code(each))->button()->text(), PosLocales::nativeName(each));
        QVERIFY(s->sample());
        QCOMPARE(QString::fromStdString(s->sample()->payload["receipt"]["cashier_name"].get<std::string>()),
                 SettingsScreenRig::owner().displayName());
    }

    void theSelectedLanguageFetchesAgain()
    {
        ReceiptLayoutRig r;
        PosApiClient::setUiLang(QStringLiteral("ar"));
        PosReceiptLayoutSection *s = r.open();
        QVERIFY(r.waitIdle());
        QCOMPARE(s->previewLang(), QStringLiteral("ar"));
        QVERIFY(s->languageChip(QStringLiteral("ar"))->isSelected());
        const int gets = r.sampleGets();
        const int revision = s->previewRevision();
        // Holds back the next sample answer, once. Without this the answer could arrive before the
        // loading state and the busy indicator are looked at.
        r.rig.f.server.setFault(QStringLiteral("GET"), ReceiptLayoutRig::samplePath, standin::Response::held(), 1);
        receiptLayoutTap(s->languageChip(QStringLiteral("ar"))->button());
        QVERIFY(s->loading());
        QVERIFY(s->busyIndicator()->isVisible());
        // The request has to be at the server before it is released; releasing earlier would find
        // nothing held.
        QTRY_COMPARE(r.rig.f.server.heldCount(), 1);
        r.rig.f.server.releaseHeld();
        QVERIFY(r.waitIdle());
        // Exactly one more request and one more revision: the tap on the chosen chip neither gets
        // ignored nor loads twice.
        QCOMPARE(r.sampleGets(), gets + 1);
        QCOMPARE(s->previewRevision(), revision + 1);
        // Another language keeps the edits and changes only the sample.
        receiptLayoutTap(s->flagTile(QStringLiteral("showPhone")));
        receiptLayoutTap(s->languageChip(QStringLiteral("tr"))->button());
        QVERIFY(r.waitIdle());
        QCOMPARE(s->previewLang(), QStringLiteral("tr"));
        QVERIFY(s->layout().showPhone());
        QCOMPARE(r.rig.requestsTo(QStringLiteral("GET"), ReceiptLayoutRig::samplePath).last().queryValue("lang"),
                 QStringLiteral("tr"));
    }

    void aFailedSampleForAnotherLanguageKeepsThePrevious()
    {
        ReceiptLayoutRig r;
        PosApiClient::setUiLang(QStringLiteral("en"));
        PosReceiptLayoutSection *s = r.open();
        QVERIFY(r.waitIdle());
        // A copy of the sample on show, to prove after the failure that it was neither cleared nor
        // replaced.
        const std::optional<ReceiptSampleView> sample = s->sample();
        // The message carries a tag on purpose. The plain text check at the end fails if a label
        // on the page would read it as markup. The fault lasts for one request.
        r.rig.f.server.setFault(QStringLiteral("GET"), ReceiptLayoutRig::samplePath,
                                standin::Response::json(Json{{"message", "Sample <b>down</b>"}}, 500), 1);
        receiptLayoutTap(s->languageChip(QStringLiteral("fa"))->button());
        QVERIFY(r.waitIdle());
        // The preview language changes together with its sample, so after a failure the language,
        // the sample and the selected chip still agree on English.
        QCOMPARE(s->previewLang(), QStringLiteral("en"));
        QCOMPARE(s->sample(), sample);
        QVERIFY(s->error());
        QVERIFY(s->errorBanner()->isVisible());
        QVERIFY(s->languageChip(QStringLiteral("en"))->isSelected());
        QVERIFY(PosTestPlainText::richLabels(s).isEmpty());
    }

    // The page area is 20 lower than its box in each row, for example 340 and 320. Stacked, A4
    // gets a taller box than the receipt rolls, 520 against 340; side by side the box is 480 for
    // both papers.
    void arrangementByWidth_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("paper");
        QTest::addColumn<bool>("sideBySide");
        QTest::addColumn<int>("boxHeight");
        QTest::addColumn<int>("pageHeight");
        QTest::addColumn<int>("pageWidth");
        QTest::newRow("narrow, A4") << 600 << 210 << false << 520 << 500 << 400;
        QTest::newRow("narrow, 80 mm") << 600 << 80 << false << 340 << 320 << 245;
        QTest::newRow("narrow, 58 mm") << 600 << 58 << false << 340 << 320 << 185;
        QTest::newRow("desktop, A4") << 1366 << 210 << true << 480 << 460 << 400;
        QTest::newRow("desktop, 80 mm") << 1366 << 80 << true << 480 << 460 << 245;
    }
    void arrangementByWidth()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, paper);
        QFETCH(bool, sideBySide);
        QFETCH(int, boxHeight);
        QFETCH(int, pageHeight);
        QFETCH(int, pageWidth);
        ReceiptLayoutRig r;
        PosReceiptLayoutSection *s = r.open(QSize(windowWidth, 900));
        QVERIFY(r.waitIdle());
        receiptLayoutTap(s->paperChips()->chip(paper)->button());
        // Resizing the box and its page goes through layout passes in the event loop, so these
        // comparisons retry rather than read once.
        QTRY_COMPARE(s->previewBox()->height(), boxHeight);
        QTRY_COMPARE(s->previewBox()->pageArea()->height(), pageHeight);
        QTRY_COMPARE(s->previewBox()->pageArea()->width(), pageWidth);
        QWidget *editor = s->findChild<QWidget *>(QStringLiteral("editorColumn"));
        QWidget *panel = s->previewPanel();
        QVERIFY(editor && panel);
        if (sideBySide) {
            QCOMPARE(panel->y(), editor->y());
            QVERIFY(panel->x() > editor->x() + editor->width());
            // The editor gets 11 parts of 20 of the width left after the gap of 16, cut to a whole
            // number. A parent 1000 wide gives 11 × 984 / 20 = 541.2, so 541.
            const int x = editor->parentWidget()->width();
            QCOMPARE(editor->width(), int(11.0 * (x - 16) / 20));
        } else {
            // Stacked, both columns start at the same x, and the same gap of 16 lies between them
            // vertically.
            QCOMPARE(panel->x(), editor->x());
            QCOMPARE(panel->y(), editor->y() + editor->height() + 16);
        }
        QVERIFY(r.waitPreview());
        // The pane's key ends with page width and box height, "-245-340" for 80 mm in the narrow
        // window, so a change of arrangement also changes the key.
        QTRY_VERIFY(s->paneKey().endsWith(QStringLiteral("-%1-%2").arg(pageWidth).arg(boxHeight)));
    }

    // The page width: the paper's, within the box, never below 120 nor above 560.
    void pageWidthRule_data()
    {
        // The last three rows are the edges. A4 wants 400 but gets 300 in a box of 300; a box of
        // 100 still gives the lower bound of 120, wider than the box; paper 99 is unknown and
        // takes the 245 of 80 mm.
        QTest::addColumn<int>("paper");
        QTest::addColumn<int>("available");
        QTest::addColumn<int>("width");
        QTest::newRow("58 mm") << 58 << 600 << 185;
        QTest::newRow("80 mm") << 80 << 600 << 245;
        QTest::newRow("A4") << 210 << 600 << 400;
        QTest::newRow("A4 in 300") << 210 << 300 << 300;
        QTest::newRow("a box 100 wide") << 80 << 100 << 120;
        QTest::newRow("unknown paper") << 99 << 600 << 245;
    }
    void pageWidthRule()
    {
        QFETCH(int, paper);
        QFETCH(int, available);
        QFETCH(int, width);
        QCOMPARE(PosReceiptLayoutSection::pageWidthFor(paper, available), width);
    }

    // The column rule of the flag grid (at most 3, tiles of 200, gap 8) and of the paper controls'
    // wrap (at most 3, tiles of 200, gap 10), on laid-out widgets.
    void columnRule_data()
    {
        // The number of columns is the width divided by 200, cut to a whole number and held to at
        // most 3, without counting gaps. At 600 that gives 3, though three tiles of 200 and two
        // gaps need 616; the tiles shrink to (600 − 16) / 3, about 194.7. At 500 two tiles get
        // (500 − 8) / 2 = 246.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("gap");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("tile");
        QTest::newRow("flag grid 500") << 500 << 8 << 2 << 246.0;
        QTest::newRow("flag grid 600") << 600 << 8 << 3 << (600 - 16) / 3.0;
        QTest::newRow("flag grid 700") << 700 << 8 << 3 << (700 - 16) / 3.0;
        QTest::newRow("flag grid 300") << 300 << 8 << 1 << 300.0;
        QTest::newRow("wrap 400") << 400 << 10 << 2 << 195.0;
    }
    void columnRule()
    {
        QFETCH(int, width);
        QFETCH(int, gap);
        QFETCH(int, columns);
        QFETCH(double, tile);
        // The holder lives on the stack and is the parent of the layout and the tiles, so they are
        // deleted with it.
        QWidget holder;
        auto *grid = new PosColumnRuleLayout(3, 200, gap, &holder);
        QList<QWidget *> tiles;
        // Five tiles are enough to start a second row at up to 3 columns, which the last check
        // needs: tiles[columns] must exist.
        for (int i = 0; i < 5; ++i) {
            auto *w = new PosFlagTile(QStringLiteral("Flag %1").arg(i), {}, &holder);
            grid->addWidget(w);
            tiles << w;
        }
        holder.setFixedWidth(width);
        // The height follows from the width, so the layout is asked for it; a holder of another
        // height could stretch or squeeze the rows.
        holder.resize(width, grid->heightForWidth(width));
        holder.show();
        QTRY_COMPARE(grid->columns(), columns);
        QCOMPARE(grid->tileWidth(), tile);
        // Widgets have whole widths while the computed tile may be 194.67, hence the tolerance of
        // one pixel.
        QVERIFY(qAbs(tiles.first()->width() - tile) <= 1);
        // With a single column the second tile already starts the next row, so a shared y holds
        // only from two columns on.
        if (columns > 1)
            QCOMPARE(tiles[1]->y(), tiles[0]->y());
        QCOMPARE(tiles[columns]->y(), tiles[0]->y() + tiles[0]->height() + gap);
    }

    // The section's own grids follow the rule at their width.
    void theSectionsGridsFollowTheRule()
    {
        ReceiptLayoutRig r;
        PosReceiptLayoutSection *s = r.open(QSize(600, 900));
        QVERIFY(r.waitIdle());
        // The static casts rely on both grids being laid out by PosColumnRuleLayout. If a grid
        // gets another kind of layout, this test has to change with it.
        auto *flags = static_cast<PosColumnRuleLayout *>(s->flagGrid()->layout());
        // The expected count comes from the grid's real width, not the window's 600, as the space
        // around the grid takes some of it.
        QTRY_COMPARE(flags->columns(), PosLayoutColumns::count(s->flagGrid()->width(), 3, 200));
        auto *wrap = static_cast<PosColumnRuleLayout *>(s->paperWrap()->layout());
        QCOMPARE(wrap->columns(), PosLayoutColumns::count(s->paperWrap()->width(), 3, 200));
    }

    // After a save: the busy indicator, then the layout as the stand-in keeps it; the save button
    // stays disabled until the reload has ended.
    void saveReloadsFromTheServer()
    {
        ReceiptLayoutRig r;
        r.setServerLayout(ReceiptLayoutRig::restaurantLayout());
        PosReceiptLayoutSection *s = r.open();
        QVERIFY(r.waitIdle());
        // The server holds 58, so 80 is a real change that must survive the save and the reload.
        receiptLayoutTap(s->paperChips()->chip(80)->button());
        PosStepSlider *margin = s->slider(QStringLiteral("marginTop"))->slider();
        margin->setFocus();
        QTest::keyClick(margin, Qt::Key_Right);
        r.rig.forgetRequests();
        // Holds the sample that the reload asks for after the patch. The test then stands between
        // a finished save and a finished reload, where the button's state matters.
        r.rig.f.server.setFault(QStringLiteral("GET"), ReceiptLayoutRig::samplePath, standin::Response::held(), 1);
        receiptLayoutTap(s->saveButton());
        QTRY_COMPARE(r.rig.f.server.heldCount(), 1);
        // Saving stays true until the reload ends, not just until the patch is answered. This
        // keeps the button off and a second save from starting over a half-loaded layout.
        QVERIFY(s->saving());
        QVERIFY(s->loading());
        QVERIFY(s->busyIndicator()->isVisible());
        QVERIFY(!s->saveButton()->isEnabled());
        // The message comes as soon as the server has taken the patch; it does not wait for the
        // sample.
        QCOMPARE(settingsSnackText(s), QStringLiteral("Receipt layout saved"));
        // The reload read the server's copy, not the one held in memory before the save.
        QCOMPARE(r.rig.requestsTo(QStringLiteral("GET"), SettingsScreenRig::settingsPath).size(), 1);
        r.rig.f.server.releaseHeld();
        QVERIFY(r.waitIdle());
        QVERIFY(s->saveButton()->isEnabled());
        const Json sent = r.lastPatch();
        // The patch holds the receipt layout and no other setting, so a save here cannot overwrite
        // what another page changed.
        QCOMPARE(sent.size(), std::size_t(1));
        QCOMPARE(sent["pos_receipt_layout"]["paper_mm"], 80);
        QCOMPARE(sent["pos_receipt_layout"]["margin_top"], 4.0);
        // The font scale was not edited; it is sent because the layout goes out whole, with the
        // restaurant's own value.
        QCOMPARE(sent["pos_receipt_layout"]["font_scale"], "large");
        QCOMPARE(r.serverLayout()["paper_mm"], 80);
        QCOMPARE(s->layout().paperMm(), 80);
        QCOMPARE(s->layout().marginTop(), 4.0);
    }

    void aFailedSaveKeepsTheEdits()
    {
        ReceiptLayoutRig r;
        PosReceiptLayoutSection *s = r.open();
        QVERIFY(r.waitIdle());
        receiptLayoutTap(s->paperChips()->chip(58)->button());
        // Refuses one patch. A reload after the refusal would bring back the server's layout, so
        // the check for 58 below also shows that none replaced the edit.
        r.rig.f.server.setFault(QStringLiteral("PATCH"), SettingsScreenRig::settingsPath,
                                standin::Response::json(Json{{"message", "Refused"}}, 422), 1);
        receiptLayoutTap(s->saveButton());
        QVERIFY(QTest::qWaitFor([&] { return !s->saving(); }));
        QCOMPARE(s->layout().paperMm(), 58);
        PosSnackBar *bar = PosSnackBar::current(s);
        QVERIFY(bar && bar->kind() == PosSnackBar::Kind::failure);
        // The button comes back after the failure, so the user can send the same edits again.
        QVERIFY(s->saveButton()->isEnabled());
    }

    // A failed sample fetch on load leaves the restaurant's layout in the editor, so a save keeps
    // what the stand-in holds.
    void aFailedSampleOnLoadKeepsTheRestaurantsLayout()
    {
        ReceiptLayoutRig r;
        const Json layout = ReceiptLayoutRig::restaurantLayout();
        r.setServerLayout(layout);
        r.rig.f.server.setFault(QStringLiteral("GET"), ReceiptLayoutRig::samplePath,
                                standin::Response::json(Json{{"message", "No sample"}}, 500));
        PosReceiptLayoutSection *s = r.open();
        QVERIFY(r.waitIdle());
        QVERIFY(s->error());
        QVERIFY(s->errorBanner()->isVisible());
        QVERIFY(!s->sample());
        // Without a sample there is no restaurant name to show, so the summary falls back to the
        // paper size. The preview stays at its loading placeholder and the test print is off.
        QCOMPARE(s->summaryValue(), QStringLiteral("58 mm"));
        QVERIFY(!s->testPrintButton()->isEnabled());
        QVERIFY(s->findChild<QWidget *>(QStringLiteral("previewLoading"))->isVisible());
        QCOMPARE(s->layout().paperMm(), 58);
        QVERIFY(s->saveButton()->isEnabled());
        receiptLayoutTap(s->saveButton());
        QVERIFY(QTest::qWaitFor([&] { return r.settingsPatches() == 1; }));
        QVERIFY(r.waitIdle());
        // The whole layout is compared. Had the editor kept its defaults after the failed sample,
        // this save would have written them over the restaurant's values.
        QCOMPARE(r.serverLayout(), layout);
    }

    // A failed first settings read leaves nothing a save could rightly write: the button stays
    // disabled and a save called anyway sends nothing.
    void aFailedFirstLoadCannotSave()
    {
        ReceiptLayoutRig r;
        const Json layout = ReceiptLayoutRig::restaurantLayout();
        r.setServerLayout(layout);
        r.rig.f.server.setFault(QStringLiteral("GET"), SettingsScreenRig::settingsPath,
                                standin::Response::json(Json{{"message", "Down"}}, 503));
        PosReceiptLayoutSection *s = r.open();
        QVERIFY(r.waitIdle());
        QVERIFY(s->error());
        // With the settings unread, the editor holds a default layout, which is exactly what must
        // not be written to the server.
        QCOMPARE(s->layout(), PosReceiptLayout());
        QVERIFY(!s->saveButton()->isEnabled());
        // Calls save() directly, past the disabled button, so the section's own guard is tested.
        // runTask() waits for the task to finish, which makes the count of zero below final.
        runTask(s->save());
        QCOMPARE(r.settingsPatches(), 0);
        QCOMPARE(r.serverLayout(), layout);
    }

    // Only a user with the explicit settings right saves.
    void saveNeedsTheSettingsRight()
    {
        ReceiptLayoutRig r;
        // This user may see reports but lacks the settings right; the call to save() again goes
        // past the button.
        PosReceiptLayoutSection *s = r.open(QSize(1366, 768), false, SettingsScreenRig::staff({QStringLiteral("pos.reports")}));
        QVERIFY(r.waitIdle());
        runTask(s->save());
        QCOMPARE(r.settingsPatches(), 0);
    }

    void aBlankRestaurantName()
    {
        ReceiptLayoutRig r;
        r.rig.f.server.decorate(QStringLiteral("GET"), ReceiptLayoutRig::samplePath, [](standin::Response answer) {
            // Parsing without exceptions gives a discarded value for a broken body. That value is
            // not an object, so the answer then passes through unchanged.
            Json body = Json::parse(answer.body.toStdString(), nullptr, false);
            if (body.is_object() && body["restaurant"].is_object()) {
                body["restaurant"]["name"] = "   ";
                answer.body = QByteArray::fromStdString(body.dump());
            }
            return answer;
        });
        PosReceiptLayoutSection *s = r.open();
        QVERIFY(r.waitIdle());
        QVERIFY(s->sample());
        // A name of blanks counts as no name: the summary shows the paper, as it does without a
        // sample, and the banner about live data stays hidden although a sample is there.
        QCOMPARE(s->summaryValue(), QStringLiteral("80 mm"));
        QVERIFY(!s->liveDataBanner()->isVisible());
    }

    // Fonts that cannot be had: the preview shows why in red, the test print is off, and editing
    // and saving still work.
    void aFailedFontWarmUp()
    {
        // The sources are broken before the section opens, since it warms up the fonts itself.
        // With the downloader gone as well, nothing can fetch what the asset paths fail to give.
        PosReceiptPdfFonts::Sources broken = PosReceiptPdfFonts::defaultSources();
        broken.downloader.reset();
        for (QString &path : broken.assetPaths)
            path = QStringLiteral(":/no/such/font.ttf");
        PosReceiptPdfFonts::setSources(broken);
        ReceiptLayoutRig r;
        PosReceiptLayoutSection *s = r.open();
        QVERIFY(r.waitIdle());
        // The warm-up runs apart from the load, so an idle section may not have its font error
        // yet.
        QTRY_VERIFY(s->fontError().has_value());
        QVERIFY(!s->fontsReady());
        QVERIFY(s->previewFontError()->isVisible());
        QCOMPARE(s->previewFontError()->text(), *s->fontError());
        QCOMPARE(s->previewFontError()->property("posRole").toString(), QStringLiteral("fieldError"));
        // No pane is built without fonts; the error text takes its place.
        QVERIFY(!s->previewPane());
        QVERIFY(!s->testPrintButton()->isEnabled());
        receiptLayoutTap(s->paperChips()->chip(58)->button());
        QCOMPARE(s->layout().paperMm(), 58);
        receiptLayoutTap(s->saveButton());
        QVERIFY(QTest::qWaitFor([&] { return r.settingsPatches() == 1; }));
        QVERIFY(r.waitIdle());
        QCOMPARE(r.serverLayout()["paper_mm"], 58);
        // Puts the working fonts back at once. A check that fails earlier skips this line, and
        // init() then does it before the next test.
        receiptLayoutTestFonts();
    }

    void aFailedTestPrintShowsASnack()
    {
        ReceiptLayoutRig r;
        PosReceiptLayoutSection::Options options;
        QList<Json> printed;
        // Stands in for the real printer: keeps the payload it is given, then fails. The list is
        // captured by reference so that the test can read it afterwards.
        options.printReceipt = [&printed](Json payload) -> QCoro::Task<void> {
            printed << payload;
            throw std::runtime_error("Printer out of paper");
            // Never reached, but needed: co_return makes the lambda a coroutine, so the exception
            // is kept in the task and surfaces where the task is awaited, not at the call.
            co_return;
        };
        PosReceiptLayoutSection *s = r.open(QSize(1366, 768), false, SettingsScreenRig::owner(), options);
        QVERIFY(r.waitIdle());
        QTRY_VERIFY(s->testPrintButton()->isEnabled());
        receiptLayoutTap(s->flagTile(QStringLiteral("showPhone")));
        receiptLayoutTap(s->testPrintButton());
        // The user sees the exception's own text, unchanged.
        QTRY_COMPARE(settingsSnackText(s), QStringLiteral("Printer out of paper"));
        QCOMPARE(printed.size(), 1);
        // The sample goes out with the edited layout inside it.
        QCOMPARE(printed.first()["layout"], ReceiptLayoutMapper::toMap(s->layout()));
        QCOMPARE(printed.first()["layout"]["show_phone"], true);
    }

    // What answers after the section is gone changes nothing and breaks nothing.
    void lateAnswersAfterTheSectionIsGone()
    {
        ReceiptLayoutRig r;
        // The held sample keeps the load suspended, so the section is deleted while its load still
        // waits for an answer.
        r.rig.f.server.setFault(QStringLiteral("GET"), ReceiptLayoutRig::samplePath, standin::Response::held(), 1);
        PosReceiptLayoutSection *s = r.open(QSize(1366, 768), false, SettingsScreenRig::owner(), {}, false);
        QTRY_COMPARE(r.rig.f.server.heldCount(), 1);
        QVERIFY(s->loading());
        delete s;
        r.rig.f.server.releaseHeld();
        // Gives the released answer time to travel through the event loop. A continuation that
        // still touched the deleted section would run here.
        QTest::qWait(50);
        // The rig's pointer has emptied itself, so the rig does not hold on to the deleted
        // section.
        QVERIFY(!r.section);
    }

    // Shown again, the section starts over: settings from the cache, the sample from the server.
    void showingAgainStartsOver()
    {
        ReceiptLayoutRig r;
        PosReceiptLayoutSection *s = r.open();
        QVERIFY(r.waitIdle());
        // An edit that is never saved. Hiding and showing the section has to drop it and bring
        // back the server's 80.
        receiptLayoutTap(s->paperChips()->chip(58)->button());
        const int gets = r.sampleGets();
        s->hide();
        s->show();
        QVERIFY(r.waitIdle());
        QCOMPARE(r.sampleGets(), gets + 1);
        QCOMPARE(s->layout().paperMm(), 80);
    }

    // A new language builds the editor again with its texts, keeping the edits.
    void aNewLanguageKeepsTheEdits()
    {
        ReceiptLayoutRig r;
        PosReceiptLayoutSection *s = r.open();
        QVERIFY(r.waitIdle());
        receiptLayoutTap(s->paperChips()->chip(58)->button());
        m_env->setLocale(PosLocale::ar);
        // The rebuild follows the locale change through the event loop, hence the retry. Waiting
        // for the Arabic text makes sure that the chip looked at next belongs to the new editor.
        QTRY_COMPARE(s->paperChips()->chip(58)->button()->text(), QStringLiteral("58 ملم"));
        QVERIFY(s->paperChips()->chip(58)->isSelected());
        QCOMPARE(s->layout().paperMm(), 58);
        // The old editor goes from the event loop; then only the new one is left.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // 15 is the number of flag tiles in one editor; tiles of an old editor still waiting for
        // deletion would be counted as well.
        QCOMPARE(s->findChildren<PosFlagTile *>().size(), 15);
        QVERIFY(r.waitPreview());
    }

    // Slider steps quicker than the preview renders: what shows at the end is the newest step's
    // receipt, in one pane; the panes of the steps before were dropped unshown.
    void quickStepsShowTheNewestSettings()
    {
        ReceiptLayoutRig r;
        PosReceiptLayoutSection *s = r.open();
        QVERIFY(r.waitIdle());
        QVERIFY(r.waitPreview());
        PosStepSlider *slider = s->slider(QStringLiteral("fontSizePt"))->slider();
        const int start = slider->value();
        // Guarded pointers turn null when their pane is deleted, which is how the test sees that
        // the earlier panes were dropped.
        QList<QPointer<PosReceiptPreviewPane>> panes;
        for (int step = 1; step <= 3; ++step) {
            // The three steps add 3, 6 and 9 to the start with no event processing in the test
            // between them, so each new pane follows while the one before has had no chance to
            // show its pages.
            slider->setValue(start + 3 * step);
            panes << s->previewPane();
        }
        QVERIFY(r.waitPreview());
        PosReceiptPreviewPane *pane = s->previewPane();
        QCOMPARE(pane, panes.last().data());
        QVERIFY(!panes.at(0) && !panes.at(1));
        QCOMPARE(s->findChildren<PosReceiptPreviewPane *>().size(), 1);
        // The pane records the revision it was built for; equality rules out a pane left over from
        // an earlier step.
        QCOMPARE(pane->inputs().revision, s->previewRevision());
        QCOMPARE(s->layout().fontSizePt(), double(start + 9));
        QVERIFY2(!pane->renderError(), qPrintable(pane->renderError().value_or(QString())));
        // The page shown is the newest layout's: as tall as that receipt printed at 120 dpi.
        const Json payload = s->previewView()->payload;
        QCOMPARE(PosReceiptData::layoutOf(payload).fontSizePt(), double(start + 9));
        // Builds and renders the receipt a second time, apart from the pane, to get the expected
        // page count and height. A larger font makes a longer receipt, so an outdated page would
        // differ in height.
        const QByteArray pdf = runTask(PosReceiptPrinter::buildReceiptDocument(payload))->toPdf();
        const QList<QImage> expected = PosPdfPages::render(pdf, 120);
        QCOMPARE(pane->pages()->size(), expected.size());
        QCOMPARE(pane->pages()->first().height, expected.first().height());
    }

    // Every choice and control of the page takes a finger's tap through the screen at three window
    // sizes and the page lives on; each tap changes its field.
    void everyControlTakesATap_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<PosLocale>("locale");
        // Three sizes and two locales make six rows, so both reading directions are tried at each
        // size.
        for (const QSize size : {QSize(800, 600), QSize(1024, 768), QSize(1366, 768)})
            for (const PosLocale locale : {PosLocale::en, PosLocale::ar})
                QTest::addRow("%dx%d %s", size.width(), size.height(), locale == PosLocale::en ? "en" : "ar")
                    << size << locale;
    }
    void everyControlTakesATap()
    {
        QFETCH(QSize, size);
        QFETCH(PosLocale, locale);
        m_env->setLocale(locale);
        // Opens the whole settings screen instead of the section alone, so that scrolling and
        // whatever may cover a control are as in use.
        SettingsScreenRig rig;
        rig.f.restaurant.updateSettings(Json{{"pos_receipt_layout", ReceiptLayoutRig::restaurantLayout()}});
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner(), size);
        runTask(screen->selectNav(PosSettingsNav::receiptLayout));
        QTRY_VERIFY(screen->findChild<PosReceiptLayoutSection *>());
        // A guarded pointer, because a tap that brings the section down must end in a failed check
        // and not in a read of freed memory.
        QPointer<PosReceiptLayoutSection> s = screen->findChild<PosReceiptLayoutSection *>();
        QTRY_VERIFY(s->isVisible() && !s->loading());
        QWidget *window = rig.window.get();
        // Each tap lands on a page whose preview has finished drawing (and so may scroll under a
        // finger, as a cashier finds it).
        auto tap = [&](QWidget *w, QPoint at = QPoint(-1, -1)) {
            // A render error counts as finished too, or the wait would run its full 20 seconds for
            // a preview that is never going to have pages.
            QVERIFY(QTest::qWaitFor([&] {
                PosReceiptPreviewPane *pane = s ? s->previewPane() : nullptr;
                return pane && !pane->rendering() && (pane->renderError() || !pane->pageViews().isEmpty());
            }, 20000));
            QCoreApplication::processEvents();
            receiptLayoutFingerTap(window, w, at);
            QVERIFY(s);
        };

        // The layout starts at 58 and no paper follows itself in the list, so each tap is a real
        // change. 58 and 80 come twice to show that a choice can be left and taken again.
        for (int paper : {80, 210, 58, 80, 58}) {
            tap(s->paperChips()->chip(paper)->button());
            // The checks in the tap end only the tap itself. Without this return the loop would go
            // on with a page in an unknown state, perhaps with no section at all.
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(s->layout().paperMm(), paper);
            QVERIFY(s->paperChips()->chip(paper)->isSelected());
        }
        // The restaurant's method is "direct", so starting with "dialog" makes the first tap a
        // change as well.
        for (const QString method : {"dialog", "direct", "dialog"}) {
            tap(s->methodTile(method));
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(s->layout().printMethod(), method);
            QVERIFY(s->methodTile(method)->isChosen());
        }
        for (const QString density : {"normal", "compact"}) {
            tap(s->densityChoice()->segment(density));
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(s->layout().density(), density);
        }
        for (const QString align : {"center", "start"}) {
            tap(s->alignChoice()->segment(align));
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(s->layout().align(), align);
        }
        // Each switch flips its flag (the logo size slider comes with the logo).
        for (const PosReceiptLayoutFlag &flag :
             PosReceiptLayoutRules::restaurantFlags() + PosReceiptLayoutRules::receiptFlags()) {
            // The value is read just before the tap and must be its opposite after it, so the test
            // does not depend on which flags the restaurant has on.
            const bool before = PosReceiptLayoutRules::flagValue(s->layout(), flag.field);
            tap(s->flagTile(flag.field));
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(PosReceiptLayoutRules::flagValue(s->layout(), flag.field), !before);
        }
        // A tap near the start of each slider's track moves it there.
        for (const QString field : {"fontSizePt", "lineSpacingPt", "marginTop", "marginBottom", "marginLeft",
                                    "marginRight", "logoSizePt"}) {
            // The logo size comes last in the list and is there because the flags were flipped
            // first, which turned the logo on. Moving this block above the flags would leave that
            // slider hidden and the tap failing.
            PosStepSlider *slider = s->slider(field)->slider();
            const int revision = s->previewRevision();
            // The track starts at the right edge in a right-to-left layout: a slider 300 wide is
            // tapped at x = 286 there and at 14 otherwise.
            const int x = slider->layoutDirection() == Qt::RightToLeft ? slider->width() - 14 : 14;
            tap(slider, QPoint(x, slider->height() - 15));
            if (QTest::currentTestFailed())
                return;
            // So close to the start the value must land on the minimum, whatever range the slider
            // has.
            QCOMPARE(slider->value(), slider->minimum());
            // Asks only that the revision has grown, without fixing by how much.
            QVERIFY(s->previewRevision() > revision);
        }
        // Each preview language fetches its sample; the edits stay.
        const PosReceiptLayout edited = s->layout();
        // The list changes the language at least four times and may begin or end on the one
        // already chosen, which fetches as well.
        for (const QString code : {"en", "ku", "fa", "tr", "ar"}) {
            tap(s->languageChip(code)->button());
            if (QTest::currentTestFailed())
                return;
            // The language and its sample arrive with the answer, so previewLang() is read only
            // after loading has ended.
            QTRY_VERIFY(s && !s->loading());
            QCOMPARE(s->previewLang(), code);
            QCOMPARE(s->layout(), edited);
        }
        // Saved as edited.
        tap(s->saveButton());
        if (QTest::currentTestFailed())
            return;
        // Waits for the save and the reload it starts; reading the settings sooner could miss the
        // saved layout.
        QTRY_VERIFY(s && !s->saving() && !s->loading());
        // Compares the layout mapped from the settings read back, not the editor's own copy, so a
        // field lost on its way through the patch or the mapper shows up.
        QCOMPARE(ReceiptLayoutMapper::fromSettings(runTask(rig.bundle->cachedQueries.getPosSettings(true))), edited);
    }

    // The screen's receipt layout entry shows this section.
    void theScreenShowsTheSection()
    {
        SettingsScreenRig rig;
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner());
        runTask(screen->selectNav(PosSettingsNav::receiptLayout));
        // The section is looked for again after selectNav() until it exists, then until it is
        // visible and loaded; the sample at the end shows that the screen's own wiring gives the
        // section a working client.
        QTRY_VERIFY(screen->findChild<PosReceiptLayoutSection *>());
        auto *s = screen->findChild<PosReceiptLayoutSection *>();
        QTRY_VERIFY(s->isVisible());
        QTRY_VERIFY(!s->loading());
        QVERIFY(s->sample());
    }
};

POS_TEST(TestReceiptLayoutSection)

#include "test_receipt_layout_section.moc"
