/*
 * Lets the user tie this terminal to one register and name its receipt printer. load() reads the
 * stored binding and the server's registers, and redraw() then builds a fresh body: a ring while
 * loading, otherwise a header above an error view, an empty card or the form. The selection, the
 * printer text and the save error live in the screen, not in the widgets, so they outlast a
 * rebuild. save() stores the choice on the device and closes the page with true, while back and
 * cancel close it with false.
 */
#include "screens/cashier/pos_register_setup_screen.h"

#include "core/pos_detached.h"
#include "core/pos_device_binding.h"
#include "l10n/pos_locale_controller.h"
#include "services/pos_api.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "util/pos_network_errors.h"
#include "widgets/pos_app_error_state.h"
#include "widgets/pos_busy_button.h"
#include "widgets/pos_editable_text.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_page_stack.h"
#include "widgets/pos_printer_picker_field.h"
#include "widgets/pos_progress_ring.h"
#include "widgets/pos_settings_ui.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The card with nothing configured: its icon needs room above.
constexpr QMargins kSetupEmptyCardPadding{20, 24, 20, 20};

// The form's column sits lower than the header and keeps room below its last field.
constexpr QMargins kSetupFormPadding{16, 20, 16, 24};
// The back button brings its own tap area.
constexpr QMargins kSetupHeaderBarPadding{8, 6, 8, 6};

} // namespace

// The printer text belongs to the screen rather than to the body, so replacing the body does not
// lose it.
PosRegisterSetupScreen::PosRegisterSetupScreen(std::shared_ptr<PosApi> api, bool offerCancel, QWidget *parent)
    : QWidget(parent)
    , m_api(std::move(api))
    , m_offerCancel(offerCancel)
    , m_printer(new PosEditableText(QString(), this))
{
    setObjectName(QStringLiteral("registerSetupScreen"));
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(PosPadding::none);
    m_root->setSpacing(PosSpace::none);
    redraw();
    posRunDetached(load(), QStringLiteral("PosRegisterSetupScreen: "));
}

PosRegisterSetupScreen::~PosRegisterSetupScreen() = default;

// Adds the counter's label only when it says something new. The name "Till 1" with the label "Bar"
// gives "Till 1 · Bar"; with an empty label or " Till 1 " it gives plain "Till 1".
QString PosRegisterSetupScreen::registerLabel(const PosRegisterInfo &info)
{
    const QString label = info.counterTableLabel().value_or(QString()).trimmed();
    if (label.isEmpty() || label == info.name().trimmed())
        return info.name();
    return info.name() + QStringLiteral(" · ") + label;
}

// An index outside the list, such as the -1 of an empty list, gives no id, and save() then does
// nothing.
std::optional<qint64> PosRegisterSetupScreen::selectedRegisterId() const
{
    if (m_selected < 0 || m_selected >= m_registers.size())
        return std::nullopt;
    return m_registers.at(m_selected).id();
}

QString PosRegisterSetupScreen::printerText() const
{
    return m_printer->text();
}

void PosRegisterSetupScreen::setPrinterText(const QString &text)
{
    m_printer->setText(text);
}

QCoro::Task<void> PosRegisterSetupScreen::load()
{
    // The page can be closed while a request runs, so members are touched after an await only if
    // it still exists. The API is held locally for the same reason.
    QPointer<PosRegisterSetupScreen> self(this);
    const std::shared_ptr<PosApi> api = m_api;
    m_loading = true;
    m_error = nullptr;
    m_saveErrorText.clear();
    redraw();
    std::optional<PosDeviceBinding> binding;
    QList<PosRegisterInfo> registers;
    std::exception_ptr failure;
    try {
        binding = co_await PosDeviceBinding::load();
        if (!self)
            co_return;
        const QList<Json> answer = co_await api->fetchRegisters();
        if (!self)
            co_return;
        // The answer is a list of separate entries, while the parser takes one JSON array, so the
        // entries are packed into one first.
        Json list = Json::array();
        for (const Json &entry : answer)
            list.push_back(entry);
        // Only ids above 0, by sort order.
        registers = PosRegisterInfo::listFromJson(list);
    } catch (...) {
        failure = std::current_exception();
    }
    // Also covers a request that threw after the page was closed, since the catch above does not
    // check for that.
    if (!self)
        co_return;
    m_loading = false;
    if (failure) {
        m_error = failure;
        redraw();
        co_return;
    }
    m_registers = registers;
    // The first register is the default and the stored one overrides it. With ids 4, 7 and 9, a
    // binding to 7 selects index 1, while a binding to 5, no longer in the list, leaves index 0.
    // An empty list gives -1.
    m_selected = registers.isEmpty() ? -1 : 0;
    if (binding && binding->registerId) {
        for (int i = 0; i < registers.size(); ++i)
            if (registers.at(i).id() == *binding->registerId)
                m_selected = i;
    }
    // Set before redraw(), so that the new form starts with the stored printer. A reload therefore
    // replaces text typed but not saved.
    m_printer->setText(binding ? binding->receiptPrinter : QString());
    redraw();
}

QCoro::Task<void> PosRegisterSetupScreen::save()
{
    // Refuses a second save while one runs, and any save while there is no loaded form to save
    // from.
    if (m_saving || m_loading || m_error)
        co_return;
    const std::optional<qint64> id = selectedRegisterId();
    if (!id)
        co_return;
    QPointer<PosRegisterSetupScreen> self(this);
    // Copied before the first await, together with the id, so both describe the same register
    // whatever happens to the list later.
    const QString name = m_registers.at(m_selected).name();
    setSaving(true);
    setSaveError(QString());
    std::exception_ptr failure;
    // Built before the try: GCC 12 destroys temporaries of an awaited call inside a try twice.
    QCoro::Task<void> save = PosDeviceBinding::saveRegister(m_printer->text().trimmed(), *id, name);
    try {
        co_await std::move(save);
    } catch (...) {
        // Nothing of it was stored; the page stays, saying why, for another try.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        setSaveError(PosNetworkErrors::friendlyMessage(failure));
    } else {
        // Closes only when this page is on top of a stack with another page beneath it. In any
        // other place it stays open and becomes usable again below.
        PosPageStack *stack = PosPageStack::of(this);
        if (stack && stack->count() > 1 && stack->current() == this) {
            // The saving state is deliberately still set on this path, so a further click cannot
            // start another save while the page goes away.
            leave(true);
            co_return;
        }
    }
    setSaving(false);
}

// The text is kept apart from the label, because the label exists only in a form with registers
// and is made anew by each redraw(). An empty text hides the label.
void PosRegisterSetupScreen::setSaveError(const QString &text)
{
    m_saveErrorText = text;
    if (m_saveError) {
        m_saveError->setText(text);
        PosKit::setShown(m_saveError, !text.isEmpty());
    }
}

// The result reaches CashierScreen::openRegisterSetup(), which stops on false and resolves its
// mode again on true.
void PosRegisterSetupScreen::leave(bool result)
{
    PosPageStack::popPage(this, result);
}

void PosRegisterSetupScreen::setSaving(bool saving)
{
    m_saving = saving;
    if (m_save) {
        m_save->setBusy(saving);
        // Comes after setBusy() so that this line decides the final state: a finished save enables
        // the button again only if a register is selected.
        m_save->setEnabled(!saving && m_selected >= 0);
    }
    // Locked while saving, so that the choice on screen stays the one being stored.
    if (m_dropdown)
        m_dropdown->setEnabled(!saving);
}

void PosRegisterSetupScreen::redraw()
{
    // Hidden at once because the deletion waits for the event loop, and until then the old body
    // would show beside the new one. It cannot be deleted directly, as a retry button inside it
    // may be what led here.
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    // All of these pointed into the old body. Each state creates only some of them again, so null
    // means the widget is not on the page, and the setters test for it.
    m_back = nullptr;
    m_cancel = nullptr;
    m_dropdown = nullptr;
    m_save = nullptr;
    m_saveError = nullptr;
    m_retry = nullptr;
    m_printerField = nullptr;

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("body"));
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(PosPadding::none);
    column->setSpacing(PosSpace::none);
    if (m_loading) {
        auto *ring = new PosProgressRing(32, posRoleColor(PosColorRole::accent), 3, m_body);
        ring->setObjectName(QStringLiteral("loadingRing"));
        column->addWidget(ring, 1, Qt::AlignCenter);
    } else {
        // The header stands above the error view too, so an unreachable server does not trap the user.
        column->addWidget(buildHeader());
        if (m_error) {
            PosAppErrorState *view = PosAppErrorState::fromError(
                m_error, [this] { posRunDetached(load(), QStringLiteral("PosRegisterSetupScreen: ")); },
                PosErrorLayout::fullPage, m_body);
            view->setObjectName(QStringLiteral("errorView"));
            m_retry = view->retryButton();
            column->addWidget(view, 1);
        } else {
            column->addWidget(buildForm(), 1);
        }
    }
    m_root->addWidget(m_body);
    // Sent once the new widgets are in place, so a receiver can fetch them through the screen.
    emit redrawn();
}

QWidget *PosRegisterSetupScreen::buildHeader()
{
    const PosL10n &l10n = posL10n();
    auto *bar = new QFrame(m_body);
    bar->setObjectName(QStringLiteral("headerBar"));
    setPosRole(bar, PosRoles::card);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(kSetupHeaderBarPadding);
    // Points back the way the page reads.
    const QString backGlyph = layoutDirection() == Qt::RightToLeft ? PosIcons::arrowForward : PosIcons::arrowBack;
    m_back = PosKit::iconButton(backGlyph, posRoleColor(PosColorRole::text), 24, l10n.t(QStringLiteral("common.back")), bar);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setMinimumSize(PosTap::large, PosTap::large);
    // Leaves with an explicit false, so the caller knows nothing was saved and skips its reload.
    connect(m_back, &QToolButton::clicked, this, [this] { leave(false); });
    row->addWidget(m_back);
    auto *title = PosKit::label(l10n.t(QStringLiteral("register.setupTitle")), PosRoles::dialogTitleDesktop, bar);
    title->setObjectName(QStringLiteral("title"));
    PosKit::setAlignment(title, Qt::AlignCenter);
    row->addWidget(title, 1);
    if (m_offerCancel) {
        m_cancel = new QPushButton(l10n.t(QStringLiteral("common.cancel")), bar);
        m_cancel->setObjectName(QStringLiteral("cancelButton"));
        setPosRole(m_cancel, PosRoles::textButton);
        m_cancel->setMinimumHeight(PosTap::large);
        connect(m_cancel, &QPushButton::clicked, this, [this] { leave(false); });
        row->addWidget(m_cancel);
    } else {
        // Balances the back button, so that the title stays in the middle.
        row->addSpacing(PosTap::large);
    }
    return bar;
}

// Wraps a form step in a card with a round of number, title and content. The card starts without a
// parent; adding it to the caller's layout gives it one, and `body` becomes a child of the card in
// the same way. The object name carries the number: step 2 is "step2".
QWidget *PosRegisterSetupScreen::numberedCard(int number, const QString &title, QWidget *body)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("step%1").arg(number));
    setPosRole(card, PosRoles::card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(PosPadding::section);
    column->setSpacing(PosSpace::medium);
    auto *head = new QHBoxLayout;
    head->setSpacing(PosSpace::regular);
    auto *badge = new QFrame(card);
    setPosRole(badge, PosRoles::tableBadge);
    badge->setFixedSize(PosSize::stepBadge, PosSize::stepBadge);
    auto *badgeRow = new QHBoxLayout(badge);
    badgeRow->setContentsMargins(PosPadding::none);
    auto *digit = PosKit::label(QString::number(number), PosRoles::tableBadgeTextCompact, badge);
    PosKit::setAlignment(digit, Qt::AlignCenter);
    badgeRow->addWidget(digit);
    head->addWidget(badge);
    auto *heading = PosKit::label(title, PosRoles::optionTitle, card);
    heading->setObjectName(QStringLiteral("cardTitle"));
    heading->setWordWrap(true);
    head->addWidget(heading, 1);
    column->addLayout(head);
    column->addWidget(body);
    return card;
}

QWidget *PosRegisterSetupScreen::buildForm()
{
    const PosL10n &l10n = posL10n();
    auto *content = new QWidget;
    auto *centre = new QHBoxLayout(content);
    centre->setContentsMargins(kSetupFormPadding);
    auto *columnHost = new QWidget(content);
    columnHost->setMaximumWidth(PosSize::setupColumn);
    auto *column = new QVBoxLayout(columnHost);
    column->setContentsMargins(PosPadding::none);
    column->setSpacing(PosSpace::large);
    // The stretches 1, 100 and 1 give the column nearly all the width: of 1020 pixels it would get
    // 1000 and each side 10. Once the column reaches its maximum width, the rest is split evenly
    // and keeps it centred.
    centre->addStretch(1);
    centre->addWidget(columnHost, 100);
    centre->addStretch(1);

    QFrame *intro = PosSettingsUi::infoBanner(posRoleColor(PosColorRole::accentGround), posRoleColor(PosColorRole::text), PosIcons::pointOfSale,
                                              l10n.t(QStringLiteral("register.setupHint")));
    intro->setObjectName(QStringLiteral("intro"));
    column->addWidget(intro);

    // With no registers there is nothing to pick or save, so the dropdown, the printer field, the
    // error label and the save button stay null and the card offers a reload instead.
    if (m_registers.isEmpty()) {
        auto *empty = new QFrame(columnHost);
        empty->setObjectName(QStringLiteral("noneConfigured"));
        setPosRole(empty, PosRoles::card);
        auto *emptyColumn = new QVBoxLayout(empty);
        emptyColumn->setContentsMargins(kSetupEmptyCardPadding);
        emptyColumn->setSpacing(PosSpace::medium);
        emptyColumn->addWidget(new PosIconView(PosIcons::storefront, 40, posRoleColor(PosColorRole::accent), empty), 0, Qt::AlignHCenter);
        auto *text = PosKit::label(l10n.t(QStringLiteral("register.noneConfigured")), PosRoles::optionSubtitle, empty);
        text->setWordWrap(true);
        PosKit::setAlignment(text, Qt::AlignCenter);
        emptyColumn->addWidget(text);
        m_retry = new QPushButton(PosIcons::icon(PosIcons::refresh, posRoleColor(PosColorRole::accent)),
                                  l10n.t(QStringLiteral("common.retry")), empty);
        m_retry->setObjectName(QStringLiteral("retryButton"));
        setPosRole(m_retry, PosRoles::textButton);
        m_retry->setMinimumHeight(PosTap::large);
        connect(m_retry, &QPushButton::clicked, this,
                [this] { posRunDetached(load(), QStringLiteral("PosRegisterSetupScreen: ")); });
        emptyColumn->addWidget(m_retry, 0, Qt::AlignHCenter);
        column->addWidget(empty);
    } else {
        m_dropdown = new QComboBox;
        m_dropdown->setObjectName(QStringLiteral("registerDropdown"));
        m_dropdown->setAccessibleName(l10n.t(QStringLiteral("register.pickStation")));
        m_dropdown->setMinimumHeight(PosTap::large);
        // Sizes the box by a fixed minimum of 8 characters instead of its longest entry, so a long
        // register name does not force the column wider.
        m_dropdown->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        m_dropdown->setMinimumContentsLength(8);
        // Entries are added in list order, so a dropdown index is also an index into m_registers.
        // selectedRegisterId() depends on this; sorting or filtering here alone would save the
        // wrong register.
        for (const PosRegisterInfo &info : std::as_const(m_registers))
            m_dropdown->addItem(registerLabel(info), info.id());
        // Done before the signal is connected, so restoring the selection does not run the
        // handler.
        m_dropdown->setCurrentIndex(m_selected);
        connect(m_dropdown, &QComboBox::currentIndexChanged, this, [this](int index) {
            m_selected = index;
            // The button is created further down, hence the null test. A cleared selection arrives
            // as index -1 and disables saving; during a save the button stays disabled whatever
            // the index.
            if (m_save)
                m_save->setEnabled(!m_saving && m_selected >= 0);
        });
        column->addWidget(numberedCard(1, l10n.t(QStringLiteral("register.pickStation")), m_dropdown));

        auto *printerBody = new QWidget;
        auto *printerColumn = new QVBoxLayout(printerBody);
        printerColumn->setContentsMargins(PosPadding::none);
        printerColumn->setSpacing(PosSpace::small);
        auto *hint = PosKit::label(l10n.t(QStringLiteral("register.receiptPrinterHint")), PosRoles::optionSubtitle, printerBody);
        hint->setWordWrap(true);
        printerColumn->addWidget(hint);
        // The field works on the screen's own text object, so save() reads what was entered
        // without asking the widget.
        m_printerField = new PosPrinterPickerField(m_printer, l10n.t(QStringLiteral("register.receiptPrinter")),
                                                   l10n.t(QStringLiteral("register.receiptPrinterHint")), {}, printerBody);
        m_printerField->setObjectName(QStringLiteral("printerField"));
        printerColumn->addWidget(m_printerField);
        column->addWidget(numberedCard(2, l10n.t(QStringLiteral("register.receiptPrinter")), printerBody));

        m_saveError = PosKit::label(QString(), PosRoles::formError, columnHost);
        m_saveError->setObjectName(QStringLiteral("saveError"));
        m_saveError->setWordWrap(true);
        PosKit::setAlignment(m_saveError, Qt::AlignCenter);
        column->addWidget(m_saveError);
        // Brings back a message that was set before this rebuild, or hides the new label when
        // there is none.
        setSaveError(m_saveErrorText);

        m_save = new PosBusyButton(l10n.t(QStringLiteral("common.save")), columnHost);
        m_save->setObjectName(QStringLiteral("saveButton"));
        m_save->setFixedHeight(PosSize::setupSave);
        connect(m_save, &QPushButton::clicked, this,
                [this] { posRunDetached(save(), QStringLiteral("PosRegisterSetupScreen: ")); });
        column->addWidget(m_save);
        // Must follow the creation of both the dropdown and the button: it gives them the busy and
        // enabled state that matches m_saving and the selection.
        setSaving(m_saving);
    }
    column->addStretch(1);
    // The scroll page gets no margins of its own, because the content layout already carries the
    // form's padding.
    return PosSettingsUi::settingsScrollPage(content, QMargins());
}

#include "moc_pos_register_setup_screen.cpp"
