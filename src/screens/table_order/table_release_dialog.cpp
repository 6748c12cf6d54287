/*
 * Builds a form that asks why a table is freed and hands the typed reason to an awaiting caller.
 * The constructor lays out a tinted notice, the reason field and two buttons, with texts, colour
 * and glyph chosen from the mode and the wording flag. show() is the entry point: it creates the
 * dialog, opens it in an overlay and suspends until the overlay has a result. The confirm button
 * goes through submit(), which alone sets m_result; the back button leaves it unset, so the answer
 * is none.
 */
#include "screens/table_order/table_release_dialog.h"

#include "screens/table_order/table_order_dialog_looks.h"
#include "l10n/pos_locale_controller.h"
#include "theme/pos_color_role.h"
#include "theme/pos_layout.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_decorated_box.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_text_field_with_keyboard.h"
#include "widgets/pos_dialog_frame.h"
#include "screens/table_order/looks/table_order_ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kReleaseContentWidth = 400;

// Replaces the alpha of a copy, so the notice's fill and border derive from one accent: 26 of 255
// is about 10% opaque, 110 about 43%.
QColor releaseTint(const QColor &accent, int alpha)
{
    QColor c = accent;
    c.setAlpha(alpha);
    return c;
}

} // namespace

TableReleaseDialog::TableReleaseDialog(bool counterWording, TableReleaseMode mode, const QString &tableText,
                                       int itemsCount, QWidget *parent)
    : PosFormDialog(parent)
{
    const PosL10n &l10n = posL10n();
    const bool cancel = mode == TableReleaseMode::cancelOrder;
    const QColor accent = posRoleColor(cancel ? PosColorRole::danger : PosColorRole::warning);
    const PosL10nParams table{{QStringLiteral("table"), tableText}};
    // counterWording has a say only when an order is cancelled; closing an empty table takes the
    // same title and hint whatever its value. The hint below follows the same order of tests.
    if (!cancel)
        m_title = l10n.t(QStringLiteral("order.closeTable"), table);
    else if (counterWording)
        m_title = l10n.t(QStringLiteral("order.cancelMarket"));
    else
        m_title = l10n.t(QStringLiteral("order.cancelTable"), table);
    const QString hint = !cancel         ? l10n.t(QStringLiteral("order.closeEmptyHint"))
                         : counterWording ? l10n.t(QStringLiteral("order.cancelMarketHint"))
                                          : l10n.t(QStringLiteral("order.cancelTableHint"));

    setObjectName(QStringLiteral("tableReleaseDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(PosPadding::none);
    column->setSpacing(PosSpace::regular);

    auto *notice = new PosDecoratedBox(PosBoxLook{releaseTint(accent, 26), 10, 1, releaseTint(accent, 110)}, this);
    notice->setObjectName(QStringLiteral("releaseNotice"));
    auto *noticeRow = new QHBoxLayout(notice);
    noticeRow->setContentsMargins(PosPadding::box);
    noticeRow->setSpacing(PosSpace::regular);
    auto *icon = new PosIconView(QStringLiteral("info_outline"), 20, accent, notice);
    noticeRow->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(PosSpace::tight);
    auto *hintLabel = PosKit::label(hint, PosRoles::optionSubtitle, notice);
    hintLabel->setObjectName(QStringLiteral("releaseHint"));
    hintLabel->setWordWrap(true);
    texts->addWidget(hintLabel);
    // Closing an empty table, or cancelling with a count of 0 (the default in show()), adds no
    // line and leaves m_items null, so users of itemsLabel() must test it.
    if (cancel && itemsCount > 0) {
        m_items = PosKit::label(l10n.t(QStringLiteral("order.cancelTableItems"), {{QStringLiteral("n"), QString::number(itemsCount)}}),
                                PosRoles::optionTitle, notice);
        m_items->setObjectName(QStringLiteral("releaseItems"));
        m_items->setWordWrap(true);
        // palette() gives read-only access, so the accent is set on a copy that is then put back.
        QPalette palette = m_items->palette();
        palette.setColor(QPalette::WindowText, accent);
        m_items->setPalette(palette);
        texts->addWidget(m_items);
    }
    noticeRow->addLayout(texts, 1);
    column->addWidget(notice);

    PosTextFieldOptions options;
    options.maxLines = 3;
    // Two lines at first: a one-line editor shows scroll arrows as soon as it wraps.
    options.minLines = 2;
    options.decoration.label = l10n.t(QStringLiteral("order.voidReasonTitle"));
    options.decoration.hint = l10n.t(QStringLiteral("order.closeEmptyReason"));
    options.decoration.fillColor = posRoleColor(PosColorRole::chipGround);
    options.keyboardTitle = l10n.t(QStringLiteral("order.voidReasonTitle"));
    m_reason = new PosTextFieldWithKeyboard(options, this);
    m_reason->setObjectName(QStringLiteral("releaseReason"));
    column->addWidget(m_reason);
    // The base form's error label has to be placed in this column here; it sits directly under the
    // field it speaks about.
    errorLabel()->setObjectName(QStringLiteral("releaseReasonError"));
    column->addWidget(errorLabel());

    m_back = addAction(l10n.t(QStringLiteral("common.back")),
                       TableOrderDialogLooks::secondaryAction(), QStringLiteral("back"));
    m_confirm = addAction(l10n.t(cancel ? QStringLiteral("order.cancelTableConfirm") : QStringLiteral("common.confirm")),
                          TableOrderUi::cartFilledBtn(accent), QStringLiteral("confirm"), 2);
    m_confirm->setGlyph(cancel ? QStringLiteral("cancel") : QStringLiteral("check"), 18);

    // Any edit clears the message that submit() set, so a refusal does not linger while the reason
    // is being corrected.
    connect(m_reason, &PosTextFieldWithKeyboard::textChanged, this, [this] { setError(QString()); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { submit(); });
    connect(m_back, &QPushButton::clicked, this, [this] { cancelDialog(); });
}

// tableText is taken by value because a coroutine keeps such a parameter in its own frame, where a
// reference could dangle after a suspension. The raw context pointer is used only before the
// co_await.
QCoro::Task<std::optional<QString>> TableReleaseDialog::show(QWidget *context, bool counterWording,
                                                            TableReleaseMode mode, QString tableText, int itemsCount)
{
    // Without a context nothing is created, and the caller gets none, the same answer as for a
    // dismissal.
    if (!context)
        co_return std::nullopt;
    auto *dialog = new TableReleaseDialog(counterWording, mode, tableText, itemsCount);
    const bool cancel = mode == TableReleaseMode::cancelOrder;
    const QString glyph = !cancel ? QStringLiteral("meeting_room")
                          : counterWording ? QStringLiteral("receipt_long")
                                           : QStringLiteral("table_restaurant");
    // No subtitle: the hint box says it.
    PosOverlay *overlay = dialog->openFramed(context, dialog->m_title, QString(), glyph, kReleaseContentWidth);
    dialog->frame()->setObjectName(QStringLiteral("tableReleaseFrame"));
    dialog->m_reason->editor()->setFocus();
    // The dialog may be deleted while the coroutine waits. The guarded pointer then turns null and
    // the callback answers none instead of reading a destroyed object.
    QPointer<TableReleaseDialog> alive = dialog;
    QCoro::Task<std::optional<QString>> answer = PosOverlay::result<QString>(
        overlay, [alive]() -> std::optional<QString> { return alive ? alive->m_result : std::nullopt; });
    co_return co_await std::move(answer);
}

void TableReleaseDialog::submit()
{
    // Blanks at the ends do not count: " a " trims to one character and is refused with the dialog
    // left open, while " ab " passes as "ab".
    const QString reason = m_reason->text().trimmed();
    if (reason.size() < 2) {
        setError(posL10n().t(QStringLiteral("order.voidReasonRequired")));
        return;
    }
    // Must be set before acceptDialog(): the callback in show() reads the answer from m_result,
    // and an accept without it would look like a dismissal.
    m_result = reason;
    acceptDialog();
}

#include "moc_table_release_dialog.cpp"
