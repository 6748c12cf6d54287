/*
 * Builds the frame that the sign-in pages fill with their own widgets: a scroll area over the
 * page, and in it a card held in the middle by two stretches. relayout() sets paddings and card
 * width, and runs from the constructor, from the window watch and on each resize, ending with
 * layoutChanged() so that pages can adapt their own parts. The static helpers keep no state in the
 * card.
 */
#include "screens/sign_in/pos_sign_in_card.h"

#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_elided_label.h"
#include "services/pos_api.h"
#include "widgets/pos_finger_scroll.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_language_button.h"
#include "widgets/pos_window_watch.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

PosSignInCard::PosSignInCard(QWidget *page)
    : QWidget(page)
    , m_layout(PosLayout::fromConstraints(PosLayout::unbounded, PosLayout::unbounded))
{
    setAutoFillBackground(true);
    setAttribute(Qt::WA_StyledBackground);
    setPosRole(this, PosRoles::pageGround);

    m_root = new QVBoxLayout(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("signInScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // Sideways scrolling is off, so the card has to fit the width; relayout() sees to that with a
    // fixed width.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    posEnableFingerScroll(m_scroll);
    m_root->addWidget(m_scroll);

    auto *holder = new QWidget;
    holder->setAutoFillBackground(false);
    m_centre = new QVBoxLayout(holder);
    QVBoxLayout *centre = m_centre;
    centre->setContentsMargins(PosPadding::none);
    centre->addStretch(1);
    m_card = new QFrame(holder);
    m_card->setObjectName(QStringLiteral("signInCard"));
    setPosRole(m_card, PosRoles::kitCard);
    m_column = new QVBoxLayout(m_card);
    m_column->setSpacing(PosSpace::medium);
    m_top = new QHBoxLayout;
    m_top->setContentsMargins(PosPadding::none);
    m_top->addStretch(1);
    m_language = new PosLanguageButton(m_card);
    m_top->addWidget(m_language);
    m_column->addLayout(m_top);
    centre->addWidget(m_card, 0, Qt::AlignHCenter);
    centre->addStretch(1);
    m_scroll->setWidget(holder);

    // The card installs the page's layout itself, so the page must not have one already.
    auto *fill = new QVBoxLayout(page);
    fill->setContentsMargins(PosPadding::none);
    fill->addWidget(this);

    // Comes last because relayout() uses the root and column layouts, the scroll area and the
    // card.
    m_watch = new PosWindowWatch(this, [this](const PosLayout &layout) { relayout(layout); });
    relayout(m_watch->layout());
}

// The inset becomes the bottom margin around the two stretches: in a view 700 high, an inset of
// 260 centres the card in the upper 440.
void PosSignInCard::setBottomInset(int inset)
{
    if (m_bottomInset == inset)
        return;
    m_bottomInset = inset;
    m_centre->setContentsMargins(0, 0, 0, inset);
}

// Keeps 16 pixels free above and below the widget where possible; null is ignored.
void PosSignInCard::ensureVisible(QWidget *widget)
{
    if (widget)
        m_scroll->ensureWidgetVisible(widget, 0, 16);
}

// The card's width depends on this widget's own width as well as on the window layout, so it is
// worked out again on each resize.
void PosSignInCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout(m_watch->layout());
}

void PosSignInCard::relayout(const PosLayout &layout)
{
    m_layout = layout;
    const QMarginsF padding = layout.pagePadding();
    m_root->setContentsMargins(int(padding.left()), int(padding.top()), int(padding.right()), int(padding.bottom()));
    m_column->setContentsMargins(layout.isPhone() ? PosPadding::card : PosPadding::page);
    // The room beside the padding; a vertical scroll bar takes its share when it shows.
    int room = width() - int(padding.left() + padding.right());
    if (m_scroll->verticalScrollBar()->isVisible())
        room -= m_scroll->verticalScrollBar()->width();
    const int widest = int(std::floor(layout.dialogMaxWidth(0.94)));
    // With a width of 400 and 16 of padding on each side, 368 is left, so a dialog width of 500
    // gives a card of 368. Without positive room the dialog width is used, and the outer maximum
    // keeps the fixed width from going negative.
    m_card->setFixedWidth(std::max(0, room > 0 ? std::min(widest, room) : widest));
    emit layoutChanged(layout);
}

QLineEdit *PosSignInCard::lineEdit(bool secret, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    Qt::InputMethodHints hints = Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
    if (secret) {
        edit->setEchoMode(QLineEdit::Password);
        hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData;
    }
    edit->setInputMethodHints(hints);
    return edit;
}

PosElidedLabel *PosSignInCard::errorLabel(QWidget *parent)
{
    auto *label = new PosElidedLabel(QString(), 0, parent);
    label->setObjectName(QStringLiteral("errorText"));
    setPosRole(label, PosRoles::formError);
    label->hide();
    return label;
}

// An empty text also hides the line, so passing QString() is how a form clears its last error.
void PosSignInCard::setError(PosElidedLabel *label, const QString &text)
{
    label->setText(text);
    PosKit::setShown(label, !text.isEmpty());
}

// The texts are taken by value because a coroutine keeps its parameters across waits, where
// references could dangle.
QCoro::Task<Json> PosSignInCard::activateDevice(QString activationPassword, QString restaurantSlug)
{
    // Held in a local until the inner call has finished, so the facade outlives its own request.
    const std::shared_ptr<PosApi> api = co_await PosApi::load();
    co_return co_await api->activateDevice(std::move(activationPassword), std::move(restaurantSlug));
}

#include "moc_pos_sign_in_card.cpp"
