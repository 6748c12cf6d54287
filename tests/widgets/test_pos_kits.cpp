#include "screens/table_order/table_order_dialog_option.h"
#include "support/async_test.h"
#include "support/plain_text_check.h"
#include "support/test_registry.h"
#include "theme/pos_colors.h"
#include "theme/pos_metrics.h"
#include "widgets/pos_app_error_state.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_progress_ring.h"
#include "widgets/pos_settings_ui.h"
#include "widgets/pos_dialog_frame.h"
#include "widgets/pos_form_dialog.h"
#include "widgets/table_order_ui.h"
#include "widgets/widget_test_env.h"

#include <QGlyphRun>
#include <QLabel>
#include <QPointer>
#include <QTextLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

QWidget *kitOptionsBody(int count)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (int i = 0; i < count; ++i)
        column->addWidget(new TableOrderDialogOption(QStringLiteral("Option %1").arg(i + 1),
                                                     i % 2 ? QStringLiteral("Second line") : QString(),
                                                     PosIcons::people));
    return body;
}

// A form with a running total that stays in view above its two actions.
class KitFooterForm : public PosFormDialog
{
public:
    KitFooterForm(int options, int actionHeight)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(kitOptionsBody(options));
        total = new QLabel(QStringLiteral("Change: 250"));
        setActionFooter(total, 12);
        cancel = addAction(QStringLiteral("Cancel"), outlinedAction(PosColors::greyText), QStringLiteral("cancel"), 1,
                           actionHeight);
        confirm = addAction(QStringLiteral("Continue"), filledAction(PosColors::kitchenGreen), QStringLiteral("confirm"),
                            1, actionHeight);
        connect(confirm, &QPushButton::clicked, this, [this] { acceptDialog(); });
    }

    QLabel *total;
    PosStyledButton *cancel;
    PosStyledButton *confirm;
};

} // namespace

class TestPosKits : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    void init() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanup() { m_env.reset(); }

    // A dialog asking for 520: 440 at most on a 1280-wide desktop, 520 on an 800-wide compact
    // window, 480 (96 %) on a 500-wide phone whatever it asks; never taller than the window allows.
    void dialogWidths_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<double>("maxWidth");
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("heightShare");
        QTest::addColumn<QMargins>("inset");
        QTest::newRow("1280 asks 520") << QSize(1280, 800) << 520.0 << 3 << 440 << 0.88 << QMargins(32, 40, 32, 40);
        QTest::newRow("800 asks 520") << QSize(800, 700) << 520.0 << 3 << 520 << 0.94 << QMargins(16, 20, 16, 20);
        QTest::newRow("500 asks 520") << QSize(500, 800) << 520.0 << 3 << 480 << 0.94 << QMargins(10, 12, 10, 12);
        QTest::newRow("500 asks 300") << QSize(500, 800) << 300.0 << 3 << 480 << 0.94 << QMargins(10, 12, 10, 12);
        QTest::newRow("800 asks 420") << QSize(800, 700) << 420.0 << 3 << 420 << 0.94 << QMargins(16, 20, 16, 20);
        QTest::newRow("1280 low, many options") << QSize(1280, 500) << 440.0 << 14 << 440 << 0.88
                                                << QMargins(32, 40, 32, 40);
    }
    void dialogWidths()
    {
        QFETCH(QSize, window);
        QFETCH(double, maxWidth);
        QFETCH(int, options);
        QFETCH(int, width);
        QFETCH(double, heightShare);
        QFETCH(QMargins, inset);

        auto page = posTestWindow(window.width(), window.height());
        auto *actions = new QPushButton(QStringLiteral("Apply"));
        auto *dialog = new PosDialogFrame(QStringLiteral("Settle"), QStringLiteral("Pick a way to pay"),
                                            PosIcons::people, kitOptionsBody(options), actions, maxWidth);
        PosOverlay *overlay = dialog->open(page.get());
        QVERIFY(overlay);
        QCOMPARE(overlay->options().barrier, PosDialogFrame::barrierColor());
        QCOMPARE(PosDialogFrame::insetPadding(PosLayout::of(page.get())), inset);
        QCoreApplication::processEvents();
        QCOMPARE(dialog->width(), width);
        QVERIFY(dialog->height() <= int(heightShare * window.height()));
        const QRect inner = page->rect().marginsRemoved(inset);
        QVERIFY(inner.contains(dialog->geometry()));
        // The actions never scroll away; the body scrolls when it does not fit.
        QVERIFY(dialog->rect().contains(actions->geometry()));
        QVERIFY(actions->isVisible());
        const bool scrolls = dialog->scrollArea()->verticalScrollBar()->maximum() > 0;
        QCOMPARE(scrolls, options > 10);
        POS_VERIFY_PLAIN_TEXT(dialog);

        auto task = PosOverlay::result<bool>(overlay, [] { return std::optional<bool>(true); });
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QCOMPARE(runTask(std::move(task)), std::optional<bool>());
    }

    void dialogSizesPerClass_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("titlePx");
        QTest::addColumn<int>("subtitlePx");
        QTest::addColumn<int>("badge");
        QTest::addColumn<QMargins>("padding");
        QTest::newRow("phone") << 500 << 15 << 11 << 34 << QMargins(14, 12, 14, 12);
        QTest::newRow("compact") << 800 << 16 << 11 << 34 << QMargins(18, 14, 18, 14);
        QTest::newRow("desktop") << 1280 << 17 << 12 << 40 << QMargins(22, 18, 22, 16);
    }
    void dialogSizesPerClass()
    {
        QFETCH(int, width);
        QFETCH(int, titlePx);
        QFETCH(int, subtitlePx);
        QFETCH(int, badge);
        QFETCH(QMargins, padding);
        auto page = posTestWindow(width, 800);
        auto *dialog = new PosDialogFrame(QStringLiteral("T"), QStringLiteral("S"), PosIcons::people, kitOptionsBody(2));
        PosOverlay *overlay = dialog->open(page.get());
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("title"))->font().pixelSize(), titlePx);
        QCOMPARE(dialog->findChild<PosElidedLabel *>(QStringLiteral("subtitle"))->font().pixelSize(), subtitlePx);
        QCOMPARE(dialog->findChild<PosIconView *>(QStringLiteral("badge"))->width(), badge);
        QCOMPARE(dialog->layout()->contentsMargins(), padding);
        QCOMPARE(TableOrderUi::dialogTitleFontSize(PosLayout::of(page.get())), double(titlePx));
        overlay->cancel();
    }

    // A dialog with sizes of its own: its insets and caps win over the frame's, what it leaves
    // empty follows the frame, and Escape and a tap beside it close it only where allowed.
    void dialogOwnSizing_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QMargins>("insets");
        QTest::addColumn<QSize>("cap");
        QTest::addColumn<bool>("dense");
        QTest::addColumn<bool>("dismissible");
        QTest::newRow("desktop, capped low") << QSize(1366, 768) << QMargins(32, 40, 32, 40) << QSize(440, 300)
                                             << false << true;
        QTest::newRow("desktop, dense, kept open") << QSize(1366, 768) << QMargins(32, 40, 32, 40) << QSize(440, 520)
                                                   << true << false;
        QTest::newRow("small window, insets win") << QSize(800, 600) << QMargins(24, 36, 24, 36) << QSize(900, 900)
                                                  << false << true;
        QTest::newRow("phone, no cap") << QSize(480, 800) << QMargins(28, 40, 28, 40) << QSize() << false << true;
    }
    void dialogOwnSizing()
    {
        QFETCH(QSize, window);
        QFETCH(QMargins, insets);
        QFETCH(QSize, cap);
        QFETCH(bool, dense);
        QFETCH(bool, dismissible);
        auto page = posTestWindow(window.width(), window.height());
        auto *actions = new QPushButton(QStringLiteral("Apply"));
        auto *dialog = new PosDialogFrame(QStringLiteral("Print"), QStringLiteral("Pick a language"), PosIcons::people,
                                          kitOptionsBody(12), actions, 440);
        PosDialogSizing sizing;
        sizing.insets = [insets](const PosLayout &) { return insets; };
        if (cap.isValid())
            sizing.maxSize = [cap](const PosLayout &) { return cap; };
        sizing.dense = dense;
        sizing.dismissOnBarrierTap = dismissible;
        sizing.dismissOnEscape = dismissible;
        PosOverlay *overlay = dialog->open(page.get(), sizing);
        QVERIFY(overlay);
        QCOMPARE(overlay->options().barrier, PosDialogFrame::barrierColor());
        QCOMPARE(dialog->isDense(), dense);
        QCoreApplication::processEvents();
        QVERIFY(page->rect().marginsRemoved(insets).contains(dialog->geometry()));
        if (cap.isValid()) {
            QVERIFY(dialog->width() <= cap.width());
            QVERIFY(dialog->height() <= cap.height());
        } else {
            // The frame's own caps.
            const PosLayout layout = PosLayout::of(page.get());
            QVERIFY(dialog->width() <= int(PosDialogFrame::maxWidthFor(layout, 440)));
            QVERIFY(dialog->height() <= int(PosDialogFrame::maxHeightFor(layout)));
        }
        // Twelve options never fit these caps: the body scrolls and the actions stay whole.
        QVERIFY(dialog->rect().contains(actions->geometry()));
        QVERIFY(dialog->scrollArea()->verticalScrollBar()->maximum() > 0);

        auto task = PosOverlay::result<bool>(overlay, [] { return std::optional<bool>(true); });
        QPointer<PosOverlay> watched = overlay;
        QTest::keyClick(overlay, Qt::Key_Escape);
        if (dismissible) {
            QVERIFY(!watched || watched->isClosed());
        } else {
            QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(2, 2));
            QVERIFY(watched && !watched->isClosed());
            dialog->closeButton()->click();
        }
        QCOMPARE(runTask(std::move(task)), std::optional<bool>());
    }

    // What a form keeps above its actions stays in view with them while the body scrolls, the
    // actions take the height asked for (a finger high by default), and busy turns them off.
    void formFooterStaysWithTheActions_data()
    {
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("askedHeight");
        QTest::addColumn<int>("height");
        QTest::newRow("short body, default height") << 2 << 0 << PosTap::action;
        QTest::newRow("long body, lower actions") << 14 << PosTap::actionTight << PosTap::actionTight;
        QTest::newRow("long body, taller actions") << 14 << PosTap::large << PosTap::large;
    }
    void formFooterStaysWithTheActions()
    {
        QFETCH(int, options);
        QFETCH(int, askedHeight);
        QFETCH(int, height);
        auto page = posTestWindow(1280, 600);
        auto *form = new KitFooterForm(options, askedHeight);
        PosOverlay *overlay = form->openFramed(page.get(), QStringLiteral("Cash"), QStringLiteral("Due: 1,000"),
                                               PosIcons::people, 380);
        QVERIFY(overlay);
        QCoreApplication::processEvents();
        PosDialogFrame *frame = form->frame();
        const QRect total(form->total->mapTo(frame, QPoint()), form->total->size());
        const QRect confirm(form->confirm->mapTo(frame, QPoint()), form->confirm->size());
        QVERIFY(frame->rect().contains(total));
        QVERIFY(frame->rect().contains(confirm));
        QVERIFY(form->total->isVisible());
        // Above the row, the gap apart, outside the scrolling body.
        QCOMPARE(confirm.top() - total.bottom() - 1, 12);
        QVERIFY(!frame->scrollArea()->isAncestorOf(form->total));
        QCOMPARE(frame->scrollArea()->verticalScrollBar()->maximum() > 0, options > 10);
        QCOMPARE(form->confirm->minimumHeight(), height);
        QCOMPARE(form->cancel->minimumHeight(), height);
        QVERIFY(form->confirm->height() >= height);
        QCOMPARE(form->cancel->geometry().height(), form->confirm->height());
        QCOMPARE(form->cancel->y(), form->confirm->y());

        auto task = PosOverlay::result<bool>(overlay, [] { return std::optional<bool>(true); });
        form->confirm->click();
        QCOMPARE(runTask(std::move(task)), std::optional<bool>(true));
    }

    // Actions added one by one land in the frame's own row: where a row handed over at
    // construction would lie (the size class's gap under the body), in the order added, the
    // stretching one taking the rest, outside the scrolling body and whole on every window.
    void frameActionRowAddedLater_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("options");
        QTest::newRow("phone, short body") << QSize(480, 800) << 2;
        QTest::newRow("small window, long body") << QSize(800, 600) << 14;
        QTest::newRow("desktop, short body") << QSize(1366, 768) << 2;
        QTest::newRow("desktop, long body") << QSize(1280, 800) << 14;
    }
    void frameActionRowAddedLater()
    {
        QFETCH(QSize, window);
        QFETCH(int, options);
        auto page = posTestWindow(window.width(), window.height());
        auto button = [](const QString &text) {
            auto *b = new QPushButton(text);
            b->setMinimumHeight(PosTap::action);
            return b;
        };

        // The same row built by hand and handed to the frame.
        auto *handRow = new QWidget;
        auto *handLayout = new QHBoxLayout(handRow);
        handLayout->setContentsMargins(0, 0, 0, 0);
        handLayout->setSpacing(PosSpace::small);
        QPushButton *handRefresh = button(QStringLiteral("Refresh"));
        QPushButton *handClose = button(QStringLiteral("Close"));
        handLayout->addWidget(handRefresh);
        handLayout->addWidget(handClose, 1);
        auto *byHand = new PosDialogFrame(QStringLiteral("Shift"), QStringLiteral("Tables"), PosIcons::people,
                                          kitOptionsBody(options), handRow, 960);
        PosOverlay *handOverlay = byHand->open(page.get());
        QVERIFY(handOverlay);
        QCoreApplication::processEvents();
        const QRect handRowGeometry = handRow->geometry();
        const QRect handCloseGeometry(handClose->mapTo(byHand, QPoint()), handClose->size());
        const QSize handFrame = byHand->size();
        handOverlay->cancel();
        QCoreApplication::processEvents();

        auto *frame = new PosDialogFrame(QStringLiteral("Shift"), QStringLiteral("Tables"), PosIcons::people,
                                         kitOptionsBody(options), nullptr, 960);
        QVERIFY(!frame->actions());
        QPushButton *refresh = button(QStringLiteral("Refresh"));
        QPushButton *close = button(QStringLiteral("Close"));
        frame->addAction(refresh);
        frame->addAction(close, 1);
        QVERIFY(frame->actions());
        QCOMPARE(refresh->parentWidget(), frame->actions());
        QCOMPARE(close->parentWidget(), frame->actions());
        PosOverlay *overlay = frame->open(page.get());
        QVERIFY(overlay);
        QCoreApplication::processEvents();

        QCOMPARE(frame->size(), handFrame);
        QCOMPARE(frame->actions()->geometry(), handRowGeometry);
        const QRect closeGeometry(close->mapTo(frame, QPoint()), close->size());
        QCOMPARE(closeGeometry, handCloseGeometry);
        QVERIFY(!frame->scrollArea()->isAncestorOf(close));
        QVERIFY(frame->rect().contains(closeGeometry));
        QCOMPARE(close->y(), refresh->y());
        QVERIFY(refresh->geometry().right() < close->geometry().left());
        QCOMPARE(close->geometry().left() - refresh->geometry().right() - 1, PosSpace::small);
        QVERIFY(close->width() > refresh->width());
        QVERIFY(close->height() >= PosTap::action);
        QCOMPARE(frame->scrollArea()->verticalScrollBar()->maximum() > 0, options > 10 && window.height() <= 800);
        overlay->cancel();
    }

    // A form dropped before it was framed takes its footer and actions with it.
    void unframedFormLeavesNothing()
    {
        QPointer<QLabel> total;
        QPointer<PosStyledButton> confirm;
        {
            auto form = std::make_unique<KitFooterForm>(1, 0);
            total = form->total;
            confirm = form->confirm;
        }
        QVERIFY(!total);
        QVERIFY(!confirm);
    }

    // The option's chevron points the way the page reads on: left on right-to-left pages, right on
    // left-to-right ones, also after the language (and with it the direction) changes.
    void optionChevronPointsForward_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QString>("forward");
        QTest::addColumn<QString>("afterSwitch");
        QTest::newRow("left to right") << Qt::LeftToRight << PosIcons::chevronRight << PosIcons::chevronLeft;
        QTest::newRow("right to left") << Qt::RightToLeft << PosIcons::chevronLeft << PosIcons::chevronRight;
    }
    void optionChevronPointsForward()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QString, forward);
        QFETCH(QString, afterSwitch);
        auto window = posTestWindow(400, 200);
        window->setLayoutDirection(direction);
        auto *option = new TableOrderDialogOption(QStringLiteral("Cash"), QString(), PosIcons::people, window.get());
        option->show();
        auto *chevron = option->findChild<PosIconView *>(QStringLiteral("chevron"));
        QVERIFY(chevron);
        QCOMPARE(chevron->glyph(), forward);
        window->setLayoutDirection(direction == Qt::LeftToRight ? Qt::RightToLeft : Qt::LeftToRight);
        QCOMPARE(chevron->glyph(), afterSwitch);
    }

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
        std::unique_ptr<QFrame> card(PosSettingsUi::summaryHeader(note, QStringLiteral("Total sales"),
                                                                  QStringLiteral("12,500 IQD"), PosColors::kitchenGreen,
                                                                  period));
        QStringList names;
        for (const QLabel *label : card->findChildren<QLabel *>())
            names << label->objectName();
        QCOMPARE(names, shown);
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
        QTest::newRow("three in 700") << 3 << 700 << false;
        QTest::newRow("four in 533") << 4 << 533 << false;
        QTest::newRow("one") << 1 << 400 << false;
        QTest::newRow("three in 700 rtl") << 3 << 700 << true;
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
            row->setParent(window.get());
            row->setGeometry(0, 0, rowWidth, row->sizeHint().height());
            row->show();
        } else {
            auto *scroll = new QScrollArea(window.get());
            scroll->setWidgetResizable(false);
            scroll->setWidget(row);
            row->resize(row->sizeHint());
            scroll->setGeometry(window->rect());
            scroll->show();
            rowWidth = 900;
        }
        QCOMPARE(row->width(), rowWidth);
        const double each = PosMetricsRow::boxWidth(rowWidth, count);
        const QList<QWidget *> boxes = row->boxes();
        for (int i = 0; i < count; ++i)
            QVERIFY(std::abs(boxes.at(i)->width() - each) <= 1);
        const QWidget *first = boxes.first();
        const QWidget *last = boxes.last();
        QCOMPARE(rtl ? first->geometry().right() : first->x(), rtl ? rowWidth - 1 : 0);
        QCOMPARE(rtl ? last->x() : last->geometry().right(), rtl ? 0 : rowWidth - 1);
        for (int i = 1; i < count; ++i) {
            const QRect previous = boxes.at(i - 1)->geometry();
            const QRect next = boxes.at(i)->geometry();
            const int gap = rtl ? previous.left() - next.right() - 1 : next.left() - previous.right() - 1;
            QVERIFY(std::abs(gap - PosMetricsRow::gap) <= 1);
        }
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
        PosSaveFooter *footer = PosSettingsUi::saveFooter(fullWidth, QStringLiteral("Save"), [&saves] { ++saves; }, true);
        footer->setParent(window.get());
        footer->setGeometry(0, 300, 900, footer->sizeHint().height());
        footer->show();
        QVERIFY(footer->ring()->isVisible());
        QVERIFY(footer->ring()->isAnimating());
        QVERIFY(footer->button()->geometry().contains(footer->ring()->geometry().translated(footer->button()->pos())));
        QTest::mouseClick(footer->button(), Qt::LeftButton);
        QCOMPARE(saves, 0);
        footer->setBusy(false);
        QVERIFY(!footer->ring()->isVisible());
        QVERIFY(!footer->ring()->isAnimating());
        QTest::mouseClick(footer->button(), Qt::LeftButton);
        QCOMPARE(saves, 1);
        if (fullWidth)
            QVERIFY(footer->button()->width() > 800);
        else
            QVERIFY(footer->button()->width() <= 300 && footer->button()->x() < 50);
    }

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
        tile->setGeometry(0, 0, 200, tile->heightForWidth(200) > 0 ? tile->heightForWidth(200) : tile->sizeHint().height());
        tile->show();
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(tile->width() - 4, tile->height() / 2));
        QCOMPARE(taps, 1);
        QCOMPARE(tile->iconView()->color(), PosColors::greyText);
        tile->setSelected(true);
        QCOMPARE(tile->iconView()->color(), PosColors::brandRed);
        QVERIFY(tile->labelView()->font().bold() || tile->labelView()->font().weight() >= QFont::Bold);
        QCOMPARE(tile->labelView()->maxLines(), 2);
    }

    // Every glyph the kit names is one ligature of the bundled icon font, not a word in letters.
    void iconGlyphsAreLigatures()
    {
        QVERIFY(PosIcons::ensureRegistered());
        for (const QString &glyph : PosIcons::all()) {
            QTextLayout layout(glyph, PosIcons::font(24));
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            int glyphs = 0;
            for (const QGlyphRun &run : layout.glyphRuns())
                glyphs += int(run.glyphIndexes().size());
            QVERIFY2(glyphs == 1, qPrintable(glyph));
        }
    }

    void infoBannerAndEmptyState()
    {
        std::unique_ptr<QFrame> banner(PosSettingsUi::infoBanner(PosColors::chipGrey, PosColors::dangerRed,
                                                                 PosIcons::info, QStringLiteral("<i>careful</i>")));
        auto *text = banner->findChild<QLabel *>(QStringLiteral("text"));
        QCOMPARE(text->palette().color(QPalette::WindowText), PosColors::dangerRed);
        QVERIFY(text->wordWrap());
        POS_VERIFY_PLAIN_TEXT(banner.get());
        std::unique_ptr<QFrame> empty(PosSettingsUi::emptyState(PosIcons::inbox, QStringLiteral("No accounts")));
        QCOMPARE(empty->findChild<QLabel *>(QStringLiteral("text"))->text(), QStringLiteral("No accounts"));
        std::unique_ptr<QWidget> error(PosSettingsUi::errorState(QStringLiteral("Connection refused")));
        auto *view = qobject_cast<PosAppErrorState *>(error.get());
        QVERIFY(view);
        QCOMPARE(view->kind(), AppErrorKind::offline);
        QVERIFY(!view->retryButton());
        std::unique_ptr<QLabel> head(PosSettingsUi::tableHead(QStringLiteral("Amount"), true));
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
        const auto made = [](const QString &text) {
            std::unique_ptr<QLabel> label(PosKit::label(text, nullptr));
            label->setWordWrap(true);
            return label;
        };
        const auto apply = [&change](QLabel *label) {
            if (change == QStringLiteral("text")) {
                label->setText(label->text() + QStringLiteral(" with rice, salad and a sauce of the house"));
            } else if (change == QStringLiteral("font")) {
                QFont font = label->font();
                font.setPixelSize(40);
                label->setFont(font);
            } else if (change == QStringLiteral("margins")) {
                label->setContentsMargins(0, 20, 0, 20);
            } else {
                label->setIndent(60);
            }
        };
        const QString text = QStringLiteral("Grilled chicken plate");
        const int width = 160;
        std::unique_ptr<QLabel> measured = made(text);
        const int before = measured->heightForWidth(width);
        QCOMPARE(measured->heightForWidth(width), before);
        apply(measured.get());
        std::unique_ptr<QLabel> fresh = made(text);
        apply(fresh.get());
        QVERIFY(fresh->heightForWidth(width) != before);
        QCOMPARE(measured->heightForWidth(width), fresh->heightForWidth(width));
    }
};

POS_TEST(TestPosKits)
#include "test_pos_kits.moc"
