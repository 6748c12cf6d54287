/*
 * Checks the ready-made widgets that PosSettingsUi builds, along with the icon font and the
 * wrapped label of PosKit. Each factory returns a widget that the test either holds in a
 * unique_ptr or places in a window; size checks set a fixed geometry and compare what the layout
 * makes of it. Labels, icons and boxes are reached by object name or through accessors. Where a
 * layout settles only later, the test waits for it instead of reading sizes at once.
 */
#include "support/plain_text_check.h"
#include "support/test_registry.h"
#include "theme/pos_colors.h"
#include "widgets/pos_app_error_state.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_progress_ring.h"
#include "widgets/pos_settings_ui.h"
#include "widgets/widget_test_env.h"

#include <QGlyphRun>
#include <QLabel>
#include <QTextLayout>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

class TestPosKits : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    // A new environment for every row also undoes the switch to Arabic that a right-to-left row
    // makes.
    void init() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanup() { m_env.reset(); }

    // The last column lists the labels' object names in the order they must be found; an empty
    // note or period must add no label.
    void summaryHeader_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("caption and value") << "" << "" << QStringList{"caption", "value"};
        QTest::newRow("with note") << "3 orders" << "" << QStringList{"caption", "value", "note"};
        QTest::newRow("with period") << "" << "Today" << QStringList{"caption", "value", "period"};
        QTest::newRow("all") << "3 orders" << "Today" << QStringList{"caption", "value", "note", "period"};
    }
    void summaryHeader()
    {
        QFETCH(QString, note);
        QFETCH(QString, period);
        QFETCH(QStringList, shown);
        // The card is made without a parent, so the test owns it.
        std::unique_ptr<QFrame> card(PosSettingsUi::summaryHeader(note, QStringLiteral("Total sales"),
                                                                  QStringLiteral("12,500 IQD"), PosColors::kitchenGreen,
                                                                  period));
        QStringList names;
        // Collects every label in the card, so an extra one, a missing one or a different order
        // makes the comparison fail.
        for (const QLabel *label : card->findChildren<QLabel *>())
            names << label->objectName();
        QCOMPARE(names, shown);
        // The period is written in the accent colour given to the header.
        if (!period.isEmpty())
            QCOMPARE(card->findChild<QLabel *>(QStringLiteral("period"))->palette().color(QPalette::WindowText),
                     PosColors::kitchenGreen);
        POS_VERIFY_PLAIN_TEXT(card.get());
    }

    // (W − 10 × (n − 1)) / n each, filling the row; the window's width inside an unbounded parent.
    void metricsRow_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("rowWidth"); // 0: in a horizontally scrolling parent
        QTest::addColumn<bool>("rtl");
        // (700 − 20) / 3 is 226.67, so the boxes cannot all have the same whole width. The next
        // row gives (533 − 30) / 4 = 125.75.
        QTest::newRow("three in 700") << 3 << 700 << false;
        QTest::newRow("four in 533") << 4 << 533 << false;
        QTest::newRow("one") << 1 << 400 << false;
        QTest::newRow("three in 700 rtl") << 3 << 700 << true;
        // With no width to fill, the row has to fall back on the width of the 900 pixel window.
        QTest::newRow("unbounded") << 3 << 0 << false;
    }
    void metricsRow()
    {
        QFETCH(int, count);
        QFETCH(int, rowWidth);
        QFETCH(bool, rtl);
        if (rtl)
            m_env->setLocale(PosLocale::ar);
        auto window = posTestWindow(900, 400);
        QList<PosMetricsRow::Metric> metrics;
        for (int i = 0; i < count; ++i)
            metrics << PosMetricsRow::Metric{PosColors::brandRed, QStringLiteral("Label %1").arg(i), QString::number(i)};
        PosMetricsRow *row = PosSettingsUi::metricsRow(metrics);
        if (rowWidth > 0) {
            // setParent() hides a widget, so show() has to come after it.
            row->setParent(window.get());
            row->setGeometry(0, 0, rowWidth, row->sizeHint().height());
            row->show();
        } else {
            auto *scroll = new QScrollArea(window.get());
            // The scroll area must not resize the row, or the viewport would set the width and not
            // the row's own size hint.
            scroll->setWidgetResizable(false);
            scroll->setWidget(row);
            row->resize(row->sizeHint());
            scroll->setGeometry(window->rect());
            scroll->show();
            // From here on the expected width is the window's, so the checks below serve both
            // cases.
            rowWidth = 900;
        }
        QCOMPARE(row->width(), rowWidth);
        // The result is fractional while widgets have whole pixels, so each box may be off by one.
        const double each = PosMetricsRow::boxWidth(rowWidth, count);
        const QList<QWidget *> boxes = row->boxes();
        for (int i = 0; i < count; ++i)
            QVERIFY(std::abs(boxes.at(i)->width() - each) <= 1);
        const QWidget *first = boxes.first();
        const QWidget *last = boxes.last();
        // The first box touches the leading edge, which is the right one in Arabic. QRect::right()
        // is the last pixel inside, hence rowWidth - 1.
        QCOMPARE(rtl ? first->geometry().right() : first->x(), rtl ? rowWidth - 1 : 0);
        QCOMPARE(rtl ? last->x() : last->geometry().right(), rtl ? 0 : rowWidth - 1);
        for (int i = 1; i < count; ++i) {
            const QRect previous = boxes.at(i - 1)->geometry();
            const QRect next = boxes.at(i)->geometry();
            // Because right() is inclusive, one more is subtracted: a box ending at pixel 226 and
            // the next starting at 237 leave 237 − 226 − 1 = 10 between them.
            const int gap = rtl ? previous.left() - next.right() - 1 : next.left() - previous.right() - 1;
            QVERIFY(std::abs(gap - PosMetricsRow::gap) <= 1);
        }
    }

    // A value too long for its box ("Doğrudan yazdır" in a third of a small page) wraps and the row
    // grows to hold it, also when the value changes while the row is out of sight.
    void metricsRowWrapsLongValue_data()
    {
        QTest::addColumn<bool>("whileHidden");
        QTest::newRow("shown") << false;
        QTest::newRow("changed while hidden") << true;
    }
    void metricsRowWrapsLongValue()
    {
        QFETCH(bool, whileHidden);
        auto window = posTestWindow(420, 400);
        auto *page = new QWidget(window.get());
        auto *column = new QVBoxLayout(page);
        // Three boxes in a 420 pixel window get at most (420 − 20) / 3 = 133 pixels each, too
        // little for the long value set later.
        PosMetricsRow *row = PosSettingsUi::metricsRow({{PosColors::brandRed, QStringLiteral("Paper"), QStringLiteral("80 mm")},
                                                        {PosColors::brandRed, QStringLiteral("Shown"), QStringLiteral("9")},
                                                        {PosColors::brandRed, QStringLiteral("Method"), QStringLiteral("Dialog")}});
        column->addWidget(row);
        column->addStretch(1);
        page->setGeometry(window->rect());
        page->show();
        // The row is narrower than the window once the page's layout has applied its margins.
        // Waiting for that makes the height read next a settled one.
        QTRY_VERIFY(row->isVisible() && row->width() < window->width());
        const int before = row->height();
        if (whileHidden)
            page->hide();
        auto *value = row->boxes().last()->findChild<QLabel *>(QStringLiteral("value"));
        value->setText(QStringLiteral("Doğrudan yazdır yazdırma penceresi"));
        // Events are processed while the page is hidden, so a layout request handled in that state
        // must not be lost when it is shown again.
        if (whileHidden) {
            QCoreApplication::processEvents();
            page->show();
        }
        // The label must end up at least as tall as its text needs at its present width; the
        // layout gets there after some events, so the test waits.
        QTRY_VERIFY(value->height() >= value->heightForWidth(value->width()));
        // More than the height of one line proves that the text did wrap, so the check above was
        // not met by a single line.
        QVERIFY(value->heightForWidth(value->width()) > value->fontMetrics().height());
        QVERIFY(row->height() > before);
        // The boxes whose text stayed short grow along, so the row keeps an even lower edge.
        QCOMPARE(row->boxes().first()->height(), row->height());
    }

    // While busy the ring stands in for the icon and taps do nothing.
    void saveFooter_data()
    {
        QTest::addColumn<bool>("fullWidth");
        QTest::newRow("full width") << true;
        QTest::newRow("start side") << false;
    }
    void saveFooter()
    {
        QFETCH(bool, fullWidth);
        auto window = posTestWindow(900, 400);
        int saves = 0;
        // The final argument starts the footer in its busy state.
        PosSaveFooter *footer = PosSettingsUi::saveFooter(fullWidth, QStringLiteral("Save"), [&saves] { ++saves; }, true);
        footer->setParent(window.get());
        footer->setGeometry(0, 300, 900, footer->sizeHint().height());
        footer->show();
        QVERIFY(footer->ring()->isVisible());
        QVERIFY(footer->ring()->isAnimating());
        // The ring's geometry is relative to the button and the button's to the footer, so the
        // ring is shifted by the button's position before the two are compared.
        QVERIFY(footer->button()->geometry().contains(footer->ring()->geometry().translated(footer->button()->pos())));
        QTest::mouseClick(footer->button(), Qt::LeftButton);
        // The click landed on the button while it was busy and must not have reached the handler.
        QCOMPARE(saves, 0);
        // Leaving the busy state must also stop the animation, not just hide the ring.
        footer->setBusy(false);
        QVERIFY(!footer->ring()->isVisible());
        QVERIFY(!footer->ring()->isAnimating());
        QTest::mouseClick(footer->button(), Qt::LeftButton);
        QCOMPARE(saves, 1);
        // The full button fills most of the 900 pixels. The other is at most 300 wide and begins
        // within 50 pixels of the left edge, the start side in English.
        if (fullWidth)
            QVERIFY(footer->button()->width() > 800);
        else
            QVERIFY(footer->button()->width() <= 300 && footer->button()->x() < 50);
    }

    // Only letters that have an upper case change: the Arabic word and the digit in the mixed text
    // stay as they are.
    void sectionLabelAndUserCard_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("latin") << "Reports" << "REPORTS";
        QTest::newRow("arabic") << "التقارير" << "التقارير";
        QTest::newRow("mixed") << "Print stations ٢" << "PRINT STATIONS ٢";
    }
    void sectionLabelAndUserCard()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        std::unique_ptr<QLabel> label(PosSettingsUi::sectionLabel(text));
        QCOMPARE(label->text(), shown);
        // The owner gets the storefront icon; an employee and an empty role both get the person.
        for (const auto &[role, glyph] : {std::pair{QStringLiteral("owner"), PosIcons::storefront},
                                          std::pair{QStringLiteral("employee"), PosIcons::person},
                                          std::pair{QString(), PosIcons::person}}) {
            std::unique_ptr<QFrame> card(PosSettingsUi::userCard(text, role));
            QCOMPARE(card->findChild<PosIconView *>(QStringLiteral("icon"))->glyph(), glyph);
            QCOMPARE(card->findChild<PosElidedLabel *>(QStringLiteral("name"))->text(), text);
        }
    }

    // The sidebar tile calls its action on a tap anywhere on it and shows its selection.
    void sidebarTile()
    {
        auto window = posTestWindow(300, 200);
        int taps = 0;
        PosSidebarTile *tile = PosSettingsUi::sidebarTile(PosIcons::info, QStringLiteral("Receipt layout and printing options"),
                                                          [&taps] { ++taps; }, false);
        tile->setParent(window.get());
        // heightForWidth() is not positive for a widget whose height does not depend on its width;
        // the size hint is used then.
        tile->setGeometry(0, 0, 200, tile->heightForWidth(200) > 0 ? tile->heightForWidth(200) : tile->sizeHint().height());
        tile->show();
        // Aimed 4 pixels from the right edge, so the click has to work beside the icon and the
        // start of the text too.
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(tile->width() - 4, tile->height() / 2));
        QCOMPARE(taps, 1);
        QCOMPARE(tile->iconView()->color(), PosColors::greyText);
        // Selection shows in two places, the icon's colour and the weight of the label, and both
        // must follow this one call.
        tile->setSelected(true);
        QCOMPARE(tile->iconView()->color(), PosColors::brandRed);
        QVERIFY(tile->labelView()->font().bold() || tile->labelView()->font().weight() >= QFont::Bold);
        QCOMPARE(tile->labelView()->maxLines(), 2);
    }

    // Every glyph the kit names is one ligature of the bundled icon font, not a word in letters.
    void iconGlyphsAreLigatures()
    {
        // Comes first because without the font the names would be laid out in some other one, and
        // the count would say nothing about the ligatures.
        QVERIFY(PosIcons::ensureRegistered());
        for (const QString &glyph : PosIcons::all()) {
            QTextLayout layout(glyph, PosIcons::font(24));
            layout.beginLayout();
            // A layout has no glyphs until a line is created between beginLayout() and
            // endLayout().
            layout.createLine();
            layout.endLayout();
            // Summed over all runs, since a text may be split into several. A name without a
            // ligature would give about one glyph a letter.
            int glyphs = 0;
            for (const QGlyphRun &run : layout.glyphRuns())
                glyphs += int(run.glyphIndexes().size());
            QVERIFY2(glyphs == 1, qPrintable(glyph));
        }
    }

    void infoBannerAndEmptyState()
    {
        // The text carries <i> tags, so the plain-text check below has markup to work on.
        std::unique_ptr<QFrame> banner(PosSettingsUi::infoBanner(PosColors::chipGrey, PosColors::dangerRed,
                                                                 PosIcons::info, QStringLiteral("<i>careful</i>")));
        auto *text = banner->findChild<QLabel *>(QStringLiteral("text"));
        QCOMPARE(text->palette().color(QPalette::WindowText), PosColors::dangerRed);
        QVERIFY(text->wordWrap());
        POS_VERIFY_PLAIN_TEXT(banner.get());
        std::unique_ptr<QFrame> empty(PosSettingsUi::emptyState(PosIcons::inbox, QStringLiteral("No accounts")));
        QCOMPARE(empty->findChild<QLabel *>(QStringLiteral("text"))->text(), QStringLiteral("No accounts"));
        std::unique_ptr<QWidget> error(PosSettingsUi::errorState(QStringLiteral("Connection refused")));
        // errorState() returns a plain widget. The cast proves it is the shared error view, whose
        // kind and button can then be asked for.
        auto *view = qobject_cast<PosAppErrorState *>(error.get());
        QVERIFY(view);
        QCOMPARE(view->kind(), AppErrorKind::offline);
        QVERIFY(!view->retryButton());
        std::unique_ptr<QLabel> head(PosSettingsUi::tableHead(QStringLiteral("Amount"), true));
        // Tested as a bit, because the alignment may hold a vertical flag as well.
        QVERIFY(head->alignment() & Qt::AlignRight);
    }

    // A wrapped label keeps its measured heights: asked again after a change, it answers for what
    // it shows now, as a label never measured before does.
    void wrappedLabelHeightFollowsItsChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("text") << QStringLiteral("text");
        QTest::newRow("font") << QStringLiteral("font");
        QTest::newRow("margins") << QStringLiteral("margins");
        QTest::newRow("indent") << QStringLiteral("indent");
    }

    void wrappedLabelHeightFollowsItsChanges()
    {
        QFETCH(QString, change);
        // Both labels come from this one function, so they differ only in whether they were
        // measured before the change.
        const auto made = [](const QString &text) {
            std::unique_ptr<QLabel> label(PosKit::label(text, nullptr));
            label->setWordWrap(true);
            return label;
        };
        const auto apply = [&change](QLabel *label) {
            if (change == QStringLiteral("text")) {
                // The addition makes the text long enough to need more lines at 160 pixels.
                label->setText(label->text() + QStringLiteral(" with rice, salad and a sauce of the house"));
            } else if (change == QStringLiteral("font")) {
                QFont font = label->font();
                font.setPixelSize(40);
                label->setFont(font);
            } else if (change == QStringLiteral("margins")) {
                // 20 pixels above and 20 below add 40 to the height while the text stays the same.
                label->setContentsMargins(0, 20, 0, 20);
            } else {
                // An indent of 60 leaves at most 100 of the 160 pixels for the text, so it has to
                // wrap sooner.
                label->setIndent(60);
            }
        };
        const QString text = QStringLiteral("Grilled chicken plate");
        const int width = 160;
        std::unique_ptr<QLabel> measured = made(text);
        // The first call measures and the second asks for the same width again, so a kept height
        // is in place before the change.
        const int before = measured->heightForWidth(width);
        QCOMPARE(measured->heightForWidth(width), before);
        apply(measured.get());
        std::unique_ptr<QLabel> fresh = made(text);
        apply(fresh.get());
        // The change must really alter the height; otherwise an outdated answer would equal the
        // right one and pass unnoticed.
        QVERIFY(fresh->heightForWidth(width) != before);
        QCOMPARE(measured->heightForWidth(width), fresh->heightForWidth(width));
    }
};

// Adds the class to the test registry. The moc file must follow the class, which it refers to.
POS_TEST(TestPosKits)
#include "test_pos_kits.moc"
