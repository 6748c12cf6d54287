/*
 * Shows the settlement's questions as overlays and turns each into an awaitable answer. The two
 * pickers fill a shared body with buttons that report their index, and that body keeps the first
 * index and closes its overlay. The confirmation has a body of its own, which records whether the
 * confirm button was accepted. In each case the body holds the answer and a callback reads it back
 * through a guarded pointer, so the answer has to be stored before the overlay is closed. An
 * overlay closed without a choice gives no index, or false for the confirmation.
 */
#include "screens/table_order/table_order_settle_dialogs.h"

#include "screens/table_order/table_order_dialog_looks.h"
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/table_order_dialog_option.h"
#include "screens/table_order/table_order_tender_parts.h"
#include "theme/pos_layout.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_decorated_box.h"
#include "widgets/pos_dialog_frame.h"
#include "widgets/pos_finger_scroll.h"
#include "widgets/pos_form_dialog.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_styled_button.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The body of a picker: remembers the first choice and closes its overlay with it.
class SettleChoiceBody : public QWidget
{
public:
    using QWidget::QWidget;

    // The first tap wins: a second tap that arrives while the overlay is closing finds an index
    // already stored and is ignored.
    void choose(int index)
    {
        if (chosen >= 0)
            return;
        // Stored before accept(), because the awaiting side reads this field once the overlay is
        // done.
        chosen = index;
        if (PosOverlay *overlay = PosOverlay::of(this))
            overlay->accept();
    }

    // -1 means nothing was chosen; real indexes start at 0.
    int chosen = -1;
};

// Opens the frame over the context and waits for the body's index. The frame must contain this
// body, since choose() finds the overlay to close from the body itself.
QCoro::Task<std::optional<int>> settleAwaitChoice(QWidget *context, PosDialogFrame *frame, SettleChoiceBody *body)
{
    PosOverlay *overlay = frame->open(context);
    // The callback may run after the body has been destroyed; the QPointer is then null and the
    // result is empty instead of a read from a dead widget.
    QPointer<SettleChoiceBody> alive = body;
    QCoro::Task<std::optional<int>> answer = PosOverlay::result<int>(overlay, [alive]() -> std::optional<int> {
        if (!alive || alive->chosen < 0)
            return std::nullopt;
        return alive->chosen;
    });
    co_return co_await std::move(answer);
}

// The settle confirmation: the bill in a box above cancel and confirm.
class SettleConfirmBody : public PosFormDialog
{
public:
    // Both buttons get the same height and end the dialog through the form dialog's own cancel and
    // accept calls; only the confirm path sets the flag that confirmed() reports.
    explicit SettleConfirmBody(const QString &text)
    {
        setObjectName(QStringLiteral("settleConfirm"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(PosPadding::none);
        auto *box = new PosDecoratedBox(TableOrderDialogLooks::softBox(), this);
        auto *inner = new QVBoxLayout(box);
        inner->setContentsMargins(PosPadding::billBox);
        QLabel *bill = PosKit::label(text, PosRoles::settleSummaryText, box);
        bill->setObjectName(QStringLiteral("settleBill"));
        bill->setWordWrap(true);
        inner->addWidget(bill);
        column->addWidget(box);

        const int height = TableOrderTenderParts::actionHeight(false);
        PosStyledButton *cancel = addAction(posL10n().t(QStringLiteral("common.cancel")),
                                            TableOrderDialogLooks::quietAction(),
                                            QStringLiteral("cancel"), 1, height);
        m_confirm = addAction(posL10n().t(QStringLiteral("order.confirmSettle")), TableOrderDialogLooks::paymentAction(),
                              QStringLiteral("confirm"), 1, height);
        // Armed after the double-click interval: the tap that opened the dialog cannot confirm it.
        m_confirm->setProperty("armed", false);
        // The button is the timer's context object, so a dialog closed before the interval ends
        // takes the pending call with it and the captured pointer is not used after deletion.
        QTimer::singleShot(QApplication::doubleClickInterval(), m_confirm,
                           [confirm = m_confirm] { confirm->setProperty("armed", true); });
        connect(cancel, &QPushButton::clicked, this, [this] { cancelDialog(); });
        connect(m_confirm, &QPushButton::clicked, this, [this] {
            // Ignores presses that come too early and any after the first accepted one. With an
            // interval of 400 ms, a press at 250 ms does nothing, one at 450 ms confirms.
            if (!m_confirm->property("armed").toBool() || m_confirmed)
                return;
            // Set before acceptDialog(), so that the flag is already true when the result is read.
            m_confirmed = true;
            acceptDialog();
        });
    }

    bool confirmed() const { return m_confirmed; }

private:
    PosStyledButton *m_confirm;
    bool m_confirmed = false;
};

} // namespace

namespace TableOrderSettleDialogs {

QCoro::Task<std::optional<int>> pickTile(QWidget *context, QString title, QString subtitle, QString glyph,
                                         QList<Choice> choices)
{
    // Returned before any widget is made, so nothing is left without an owner when there is no
    // context to open over.
    if (!context)
        co_return std::nullopt;
    auto *body = new SettleChoiceBody;
    body->setObjectName(QStringLiteral("settleTiles"));
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(PosPadding::none);
    row->setSpacing(PosSpace::regular);
    for (int i = 0; i < choices.size(); ++i) {
        auto *tile = new TableOrderDialogActionButton(choices[i].title, choices[i].glyph, choices[i].color, body);
        tile->setObjectName(QStringLiteral("settleTile%1").arg(i));
        row->addWidget(tile, 1);
        // The index is captured by value and matches the position in `choices`, so callers can use
        // the answer to look up their own list. The body is the connection's context and ends it
        // when destroyed.
        QObject::connect(tile, &QAbstractButton::clicked, body, [body, i] { body->choose(i); });
    }
    auto *frame = new PosDialogFrame(title, subtitle, glyph, body, nullptr, PosLayout::of(context).dialogMaxWidth());
    frame->setObjectName(QStringLiteral("settleModeFrame"));
    QCoro::Task<std::optional<int>> answer = settleAwaitChoice(context, frame, body);
    co_return co_await std::move(answer);
}

QCoro::Task<std::optional<int>> pickOption(QWidget *context, QString title, QString subtitle, QString glyph,
                                           QList<Choice> choices, double maxWidth, int scrollAbove)
{
    if (!context)
        co_return std::nullopt;
    auto *body = new SettleChoiceBody;
    body->setObjectName(QStringLiteral("settleOptions"));
    auto *outer = new QVBoxLayout(body);
    outer->setContentsMargins(PosPadding::none);
    // `list` and `column` say where the options go: straight into the body, or into the scrolled
    // widget when a height limit is given.
    QWidget *list = body;
    QVBoxLayout *column = outer;
    if (scrollAbove > 0) {
        auto *scroll = new QScrollArea(body);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        posEnableFingerScroll(scroll);
        list = new QWidget;
        list->setObjectName(QStringLiteral("settleOptionList"));
        column = new QVBoxLayout(list);
        column->setContentsMargins(PosPadding::none);
        // The list already has its layout here, as QScrollArea expects. From now on the viewport
        // is its parent, which the height step further down relies on.
        scroll->setWidget(list);
        scroll->viewport()->setAutoFillBackground(false);
        outer->addWidget(scroll);
        scroll->setMaximumHeight(scrollAbove);
    }
    column->setSpacing(PosSpace::small);
    for (int i = 0; i < choices.size(); ++i) {
        auto *option = new TableOrderDialogOption(choices[i].title, choices[i].subtitle, choices[i].glyph, list);
        option->setObjectName(QStringLiteral("settleOption%1").arg(i));
        column->addWidget(option);
        QObject::connect(option, &QAbstractButton::clicked, body, [body, i] { body->choose(i); });
    }
    // Runs after all options are added, so the size hint covers the whole list. The grandparent of
    // the list is the scroll area, the parent its viewport. With a limit of 320, a list 200 high
    // gets a minimum of 200 and shows in full, while one of 500 gets 320, which is also the
    // maximum, and scrolls.
    if (scrollAbove > 0) {
        list->adjustSize();
        const int wanted = list->sizeHint().height();
        list->parentWidget()->parentWidget()->setMinimumHeight(std::min(wanted, scrollAbove));
    }
    auto *frame = new PosDialogFrame(title, subtitle, glyph, body, nullptr, maxWidth);
    frame->setObjectName(QStringLiteral("settleOptionFrame"));
    QCoro::Task<std::optional<int>> answer = settleAwaitChoice(context, frame, body);
    co_return co_await std::move(answer);
}

QCoro::Task<bool> confirm(QWidget *context, QString title, QString subtitle, QString text)
{
    if (!context)
        co_return false;
    auto *body = new SettleConfirmBody(text);
    PosOverlay *overlay = body->openFramed(context, title, subtitle, QStringLiteral("point_of_sale"), 0,
                                           PosLayout::of(context).dialogMaxWidth());
    body->frame()->setObjectName(QStringLiteral("settleConfirmFrame"));
    QPointer<SettleConfirmBody> alive = body;
    // The callback gives false, not an empty result, when the body is gone or was never confirmed;
    // value_or(false) below covers an overlay that yields no result at all.
    QCoro::Task<std::optional<bool>> answer = PosOverlay::result<bool>(
        overlay, [alive]() -> std::optional<bool> { return alive && alive->confirmed(); });
    const std::optional<bool> confirmed = co_await std::move(answer);
    co_return confirmed.value_or(false);
}

} // namespace TableOrderSettleDialogs
