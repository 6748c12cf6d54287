/*
 * Lets the user pick a system printer from a dropdown or type its name, and writes the choice to a
 * text holder. The first show starts loadPrinters(), which waits for a reading shared through one
 * static slot, chooses between list and text input, and leaves it to redraw() to show the widgets
 * that match the state. Typing and picking write to the holder, and the holder's change signal
 * brings new text back to the line edit and the dropdown. The slot has no lock, so it must be used
 * from the GUI thread only.
 */
#include "widgets/pos_printer_picker_field.h"

#include "core/pos_detached.h"
#include "l10n/pos_locale_controller.h"
#include "printing/output/pos_system_printers.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_awaited_outcome.h"
#include "widgets/pos_decorated_field.h"
#include "widgets/pos_editable_text.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_progress_ring.h"
#include "widgets/pos_settings_ui.h"
#include "util/app_error.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace {

// addItem() stores its value under Qt::UserRole, so the bare name takes the next role.
constexpr int pickerBareNameRole = Qt::UserRole + 1;

// The popup lists "name · default"; the closed box shows the bare name.
class PosPrinterPickerCombo : public QComboBox
{
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        const QVariant bare = itemData(currentIndex(), pickerBareNameRole);
        // Only the style option is changed, so the popup keeps the tagged text. Without a current
        // item the data is invalid and the text from initStyleOption() stands.
        if (bare.isValid())
            option.currentText = bare.toString();
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

// One reading of the printer list, shared by every field that asks while it runs.
struct PosPrinterPickerReading
{
    QList<PosPrinterInfo> printers;
    // Null after a success; otherwise kept here so that each waiter can rethrow it.
    std::exception_ptr error;
    // Part of the reading, so a waiter must hold the shared pointer until the signal has come.
    PosAwaitedOutcome done;
};

// The slot for the running reading, empty when none runs. It is returned by reference so that
// callers can fill and clear it.
std::shared_ptr<PosPrinterPickerReading> &pickerReadingInFlight()
{
    static std::shared_ptr<PosPrinterPickerReading> reading;
    return reading;
}

// Takes the pointer by value: the coroutine then keeps the reading alive even if the fields that
// asked for it are destroyed meanwhile.
QCoro::Task<void> pickerRunReading(std::shared_ptr<PosPrinterPickerReading> reading)
{
    // A failure is stored rather than thrown on, because the waiters must be woken in either case
    // and get the error from sharedList().
    try {
        reading->printers = co_await PosSystemPrinters::list();
    } catch (...) {
        reading->error = std::current_exception();
    }
    // Cleared before the answer is announced, so that a later caller starts a fresh reading
    // instead of waiting on one that is finished. The comparison leaves a newer reading in the
    // slot alone.
    if (pickerReadingInFlight() == reading)
        pickerReadingInFlight().reset();
    // Queued: a waiter that asked just now is already waiting when the answer is announced.
    QMetaObject::invokeMethod(
        &reading->done, [reading] { emit reading->done.settled(); }, Qt::QueuedConnection);
}

QPushButton *pickerTextButton(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    setPosRole(button, PosRoles::textButton);
    // As an auto-default button it could be pressed by Enter in a surrounding dialog.
    button->setAutoDefault(false);
    button->setMinimumHeight(PosTap::minimum);
    return button;
}

} // namespace

// Joins the running reading or starts one, waits for its signal, then returns the list or throws
// the stored error. It touches no field, so it can outlive the one that called it.
QCoro::Task<QList<PosPrinterInfo>> PosPrinterPickerField::sharedList()
{
    std::shared_ptr<PosPrinterPickerReading> reading = pickerReadingInFlight();
    if (!reading) {
        reading = std::make_shared<PosPrinterPickerReading>();
        // The slot is filled before the coroutine starts, because that runs at once up to its
        // first suspension. If it finished without suspending, filling the slot afterwards would
        // leave a finished reading there, and the next caller would wait for a signal already
        // sent.
        pickerReadingInFlight() = reading;
        posRunDetached(pickerRunReading(reading), QStringLiteral("PosPrinterPickerField: "));
    }
    co_await qCoro(&reading->done, &PosAwaitedOutcome::settled);
    if (reading->error)
        std::rethrow_exception(reading->error);
    // A copy for each waiter: the answer is shared.
    QList<PosPrinterInfo> printers = reading->printers;
    co_return printers;
}

// Builds the three alternative views in one column: loading row, text input, and dropdown with its
// buttons. No printers are read here. The holder may be null; the field then works but has nowhere
// to store a name.
PosPrinterPickerField::PosPrinterPickerField(PosEditableText *holder, const QString &label, const QString &hint,
                                             std::function<void()> onChanged, QWidget *parent)
    : QWidget(parent)
    , m_holder(holder)
    , m_onChanged(std::move(onChanged))
    , m_label(label)
    , m_hint(hint)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(PosPadding::none);
    column->setSpacing(PosSpace::snug);

    m_loadingRow = new QWidget(this);
    auto *loadingColumn = new QVBoxLayout(m_loadingRow);
    loadingColumn->setContentsMargins(PosPadding::none);
    loadingColumn->setSpacing(PosSpace::tight);
    m_loadingLabel = PosKit::label(label, PosRoles::fieldLabel, m_loadingRow);
    auto *loadingFrame = new QFrame(m_loadingRow);
    setPosRole(loadingFrame, PosRoles::infoBox);
    loadingFrame->setMinimumHeight(PosTap::minimum);
    auto *loadingLine = new QHBoxLayout(loadingFrame);
    loadingLine->setContentsMargins(PosPadding::slimRow);
    loadingLine->addWidget(new PosProgressRing(16, posRoleColor(PosColorRole::accent), 2.0, loadingFrame));
    m_loadingText = PosKit::label(QString(), PosRoles::summaryNote, loadingFrame);
    loadingLine->addWidget(m_loadingText, 1);
    loadingColumn->addWidget(m_loadingLabel);
    loadingColumn->addWidget(loadingFrame);
    column->addWidget(m_loadingRow);

    m_edit = new QLineEdit;
    m_edit->setObjectName(QStringLiteral("printerName"));
    m_edit->setText(holder ? holder->text() : QString());
    m_editField = new PosDecoratedField(m_edit, PosSettingsUi::fieldDecoration(label, hint), this);
    m_editField->frame()->setMinimumHeight(PosTap::minimum);
    column->addWidget(m_editField);
    m_toList = pickerTextButton(this, "pickFromList");
    column->addWidget(m_toList, 0, Qt::AlignLeading);

    auto *comboHolder = new QWidget(this);
    auto *comboColumn = new QVBoxLayout(comboHolder);
    comboColumn->setContentsMargins(PosPadding::none);
    comboColumn->setSpacing(PosSpace::tight);
    m_combo = new PosPrinterPickerCombo(comboHolder);
    m_combo->setObjectName(QStringLiteral("printerList"));
    m_combo->setMinimumHeight(PosTap::minimum);
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setMinimumContentsLength(8);
    auto *comboLabel = PosKit::label(PosKit::withoutShortcut(label), PosRoles::fieldLabel, comboHolder);
    comboLabel->setObjectName(QStringLiteral("label"));
    comboLabel->setBuddy(m_combo);
    comboColumn->addWidget(comboLabel);
    comboColumn->addWidget(m_combo);
    m_comboField = nullptr;
    column->addWidget(comboHolder);
    comboHolder->setObjectName(QStringLiteral("dropdownField"));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(PosSpace::tight);
    m_refresh = pickerTextButton(this, "refresh");
    m_toManual = pickerTextButton(this, "manual");
    buttons->addWidget(m_refresh);
    buttons->addWidget(m_toManual);
    buttons->addStretch(1);
    column->addLayout(buttons);
    m_noneFound = PosKit::label(QString(), PosRoles::settingsWarning, this);
    m_noneFound->setObjectName(QStringLiteral("noneFound"));
    m_noneFound->setWordWrap(true);
    column->addWidget(m_noneFound);

    if (holder) {
        // textEdited fires for the user's typing only, so the setText() in the holder's handler
        // below does not come back through here.
        connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &text) {
            if (m_holder)
                m_holder->setText(text);
            if (m_onChanged)
                m_onChanged();
        });
        connect(holder, &PosEditableText::textChanged, this, [this](const QString &text) {
            // Never written back while it is the same text: the caret stays where it is.
            if (m_edit->text() != text)
                m_edit->setText(text);
            // Keeps the selected row in step when other code changes the name. During a reading
            // this can wait, as loadPrinters() ends with a redraw that fills the dropdown if it is
            // shown.
            if (!m_loading && !m_manual)
                fillDropdown();
        });
    }
    // activated reports the user's choices only, so setCurrentIndex() in fillDropdown() never
    // writes to the holder.
    connect(m_combo, &QComboBox::activated, this, &PosPrinterPickerField::selectPrinter);
    connect(m_toList, &QPushButton::clicked, this, [this] { setManual(false); });
    connect(m_toManual, &QPushButton::clicked, this, [this] { setManual(true); });
    connect(m_refresh, &QPushButton::clicked, this,
            [this] { posRunDetached(loadPrinters(), QStringLiteral("PosPrinterPickerField: ")); });
    PosKit::onLanguage(this, [this](const PosL10n &l10n) {
        m_loadingText->setText(l10n.t(QStringLiteral("printer.loading")));
        m_toList->setText(l10n.t(QStringLiteral("printer.pickFromList")));
        m_refresh->setText(l10n.t(QStringLiteral("printer.refresh")));
        m_toManual->setText(l10n.t(QStringLiteral("printer.manual")));
        m_noneFound->setText(l10n.t(QStringLiteral("printer.noneFound")));
        // The "none" row and the default tag are translated texts inside the items, so the items
        // are built anew.
        if (!m_loading)
            fillDropdown();
    });
    redraw();
}

void PosPrinterPickerField::setTexts(const QString &label, const QString &hint)
{
    if (label == m_label && hint == m_hint)
        return;
    m_label = label;
    m_hint = hint;
    m_loadingLabel->setText(label);
    m_editField->setDecoration(PosSettingsUi::fieldDecoration(label, hint));
    // The dropdown's label has no member and is found by the object name given in the constructor;
    // renaming it there would silently stop this update.
    if (auto *comboLabel = findChild<QLabel *>(QStringLiteral("label")))
        comboLabel->setText(PosKit::withoutShortcut(label));
    m_combo->setToolTip(hint);
}

void PosPrinterPickerField::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // loadPrinters() sets the flag too, so a reading requested before the first show is not
    // repeated here, and showing the field again does not reload.
    if (m_started)
        return;
    m_started = true;
    posRunDetached(loadPrinters(), QStringLiteral("PosPrinterPickerField: "));
}

QCoro::Task<void> PosPrinterPickerField::loadPrinters()
{
    // The field may be destroyed during the wait, so after it both paths check this pointer before
    // they touch a member.
    QPointer<PosPrinterPickerField> self(this);
    m_started = true;
    m_loading = true;
    // Only the error is cleared; the previous printers stay until a new list arrives.
    m_error.reset();
    redraw();
    try {
        QList<PosPrinterInfo> printers = co_await sharedList();
        if (!self)
            co_return;
        bool manual = m_manual;
        // Read after the wait, so a name changed while the list was loading counts.
        const QString wanted = m_holder ? m_holder->text().trimmed() : QString();
        const bool listed = std::any_of(printers.cbegin(), printers.cend(),
                                        [&wanted](const PosPrinterInfo &p) { return p.name == wanted; });
        // The dropdown has no row for an unlisted name and would show "none" for it: with "Bar"
        // wanted and only "Kitchen" and "Office" listed, the text input opens. Otherwise the mode
        // stays as it was, so a refresh does not undo the user's choice.
        if (printers.isEmpty() || (!wanted.isEmpty() && !listed))
            manual = true;
        m_printers = std::move(printers);
        m_manual = manual;
    } catch (...) {
        if (!self)
            co_return;
        m_error = posErrorText(std::current_exception());
        // After a failed refresh the earlier list is still in m_printers, so the way back to the
        // dropdown remains on offer.
        m_manual = true;
    }
    m_loading = false;
    redraw();
    // Emitted after a failed reading as well; listeners tell the cases apart by error().
    emit printersLoaded();
}

// Rebuilds the rows from m_printers and selects the one the holder names. It writes nothing to the
// holder, so it may run at any time after loading.
void PosPrinterPickerField::fillDropdown()
{
    const PosL10n &l10n = posL10n();
    // Clearing and refilling would otherwise report index changes that no user made.
    const QSignalBlocker quiet(m_combo);
    m_combo->clear();
    m_combo->addItem(l10n.t(QStringLiteral("printer.none")), QString());
    m_combo->setItemData(0, l10n.t(QStringLiteral("printer.none")), pickerBareNameRole);
    const QString wanted = m_holder ? m_holder->text().trimmed() : QString();
    // Row 0 is "none" and serves an empty or unlisted name. Printers start at row 1, so 0 also
    // means "no match yet" and the first of two equal names wins.
    int selected = 0;
    for (const PosPrinterInfo &printer : std::as_const(m_printers)) {
        const QString shown = printer.isDefault
                                  ? printer.name + QStringLiteral(" · ") + l10n.t(QStringLiteral("printer.defaultTag"))
                                  : printer.name;
        // The item's value is the plain name: a default printer "Office" is listed with its tag
        // but stored as "Office".
        m_combo->addItem(shown, printer.name);
        m_combo->setItemData(m_combo->count() - 1, printer.name, pickerBareNameRole);
        if (!wanted.isEmpty() && printer.name == wanted && selected == 0)
            selected = m_combo->count() - 1;
    }
    m_combo->setCurrentIndex(selected);
    m_combo->update();
}

void PosPrinterPickerField::selectPrinter(int index)
{
    // Row 0, or no row at all, stores an empty name.
    const QString name = index <= 0 ? QString() : m_combo->itemData(index).toString();
    if (m_holder)
        m_holder->setText(name);
    if (m_onChanged)
        m_onChanged();
    redraw();
}

// Switches the view only. The holder keeps its text, so going back to the list with an unlisted
// name shows "none" until the user picks a row.
void PosPrinterPickerField::setManual(bool manual)
{
    m_manual = manual;
    redraw();
}

// Derives what is visible from the state alone, so it can be called after any change. Exactly one
// of loading row, text input and dropdown is shown.
void PosPrinterPickerField::redraw()
{
    const bool empty = m_printers.isEmpty();
    PosKit::setShown(m_loadingRow, m_loading);
    if (m_banner) {
        // The banner is made anew on each redraw, so the old one must go first or they would pile
        // up.
        delete m_banner;
        m_banner = nullptr;
    }
    if (!m_loading && m_error) {
        m_banner = PosSettingsUi::infoBanner(posRoleColor(PosColorRole::attentionGround), posRoleColor(PosColorRole::attention), PosIcons::errorOutline,
                                             posL10n().t(QStringLiteral("printer.loadFailedManual")));
        m_banner->setObjectName(QStringLiteral("loadFailed"));
        // Position 1 is right below the loading row, which is hidden by now, so the banner stands
        // above the text input.
        static_cast<QVBoxLayout *>(layout())->insertWidget(1, m_banner);
    }
    // With no printers the text input is used even when m_manual is false, as the dropdown would
    // offer nothing but "none".
    const bool textInput = !m_loading && (m_manual || empty);
    PosKit::setShown(m_editField, textInput);
    PosKit::setShown(m_toList, textInput && !empty);
    const bool dropdown = !m_loading && !textInput;
    PosKit::setShown(m_combo->parentWidget(), dropdown);
    PosKit::setShown(m_refresh, dropdown);
    PosKit::setShown(m_toManual, dropdown);
    if (dropdown)
        fillDropdown();
    // After a failure the banner explains the empty list, so this line is kept for readings that
    // succeeded and found nothing.
    PosKit::setShown(m_noneFound, !m_loading && empty && !m_error);
}

#include "moc_pos_printer_picker_field.cpp"
