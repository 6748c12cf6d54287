/*
 * Lists the debt accounts with their types and lets a user holding the settings right add, edit,
 * enable or disable them. Loading fills the account and label members, and redraw() rebuilds the
 * page from them as a ring, an error or a list. A change is not patched into the list: after the
 * command succeeds, the cache is invalidated and the accounts are loaded again. For add and edit
 * the section gives the dialog a send callback; the dialog runs it, then accepts its overlay, or
 * calls a second callback if it was dismissed meanwhile. Coroutines recheck a QPointer after
 * waiting, as the widgets may be gone.
 */
#include "screens/settings/pos_debt_accounts_section.h"

#include "core/pos_detached.h"
#include "data/pos_repositories.h"
#include "l10n/pos_locale_controller.h"
#include "screens/settings/pos_settings_form_parts.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "util/pos_network_errors.h"
#include "widgets/pos_decorated_field.h"
#include "widgets/pos_dialog_frame.h"
#include "widgets/pos_editable_text.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_plain_text_edit.h"
#include "widgets/pos_progress_ring.h"
#include "widgets/pos_settings_ui.h"
#include "widgets/pos_snack_bar.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// As wide as the account dialog may be.
constexpr int kDebtDialogWidth = 420;

const QString debtSettingsRight = QStringLiteral("pos.settings");
const QString debtDefaultType = QStringLiteral("person");

// Null becomes an empty label, which typeLabel() treats as missing and replaces with a built-in
// name. Other non-string values are shown as their JSON text, so the number 5 reads "5".
QString debtJsonText(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return QString();
    return QString::fromStdString(value.dump());
}

} // namespace

PosDebtAccountsSection::PosDebtAccountsSection(std::shared_ptr<const PosRepositories> repositories,
                                               PosPermissions permissions, QWidget *parent)
    : QWidget(parent)
    , m_repos(std::move(repositories))
    , m_perms(std::move(permissions))
{
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(PosPadding::none);
    // The header, the add button and the rows follow the interface language; the accounts' type
    // names come from the server in the language asked, so they are read again.
    PosKit::onLanguage(this, [this](const PosL10n &) {
        redraw();
        // While m_languageSeen is false, a call just draws and sets the flag, leaving the load to
        // showEvent(). Later calls also fetch the accounts again.
        if (m_languageSeen)
            posRunDetached(reloadAccounts(), QStringLiteral("PosDebtAccountsSection: "));
        m_languageSeen = true;
    });
}

void PosDebtAccountsSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, for instance when a minimised window is
    // restored. They are skipped, so the accounts are read again when the program shows the page,
    // not when the window returns.
    if (!event->spontaneous())
        posRunDetached(load(), QStringLiteral("PosDebtAccountsSection: "));
}

// Runs may overlap, for example when a language change arrives during the first load. The latest
// one wins, and a superseded run leaves the state, the page and the signal to its successor.
QCoro::Task<void> PosDebtAccountsSection::load()
{
    QPointer<PosDebtAccountsSection> self(this);
    const auto repos = m_repos;
    // If a second load starts while the first waits, the counter moves from 1 to 2. The first then
    // finds 1 != 2 and returns without touching m_loading, so the ring stays until the second one
    // ends.
    const quint64 generation = ++m_loadGeneration;
    m_loading = true;
    m_error.reset();
    redraw();
    try {
        const PosDebtAccountsEntity answer = co_await repos->cachedQueries.getDebtAccountsMeta();
        if (!self || generation != m_loadGeneration)
            co_return;
        // Labels are gathered in a local first, so an exception while reading them leaves the
        // previous accounts and labels in place together.
        TypeLabels labels;
        // An answer without "types" gives a null Json, which is no object. The labels then stay
        // empty and offeredTypes() falls back to its own three codes.
        const Json &types = answer.snapshot().snapshot().contains("types") ? answer.snapshot().snapshot()["types"]
                                                                            : Json();
        if (types.is_object())
            for (auto it = types.begin(); it != types.end(); ++it)
                labels.append({QString::fromStdString(it.key()), debtJsonText(it.value())});
        m_accounts = answer.accounts();
        m_typeLabels = labels;
    } catch (...) {
        if (!self || generation != m_loadGeneration)
            co_return;
        m_error = PosNetworkErrors::friendlyMessage(std::current_exception());
    }
    m_loading = false;
    redraw();
    // Emitted after a failed load as well, so it means that loading has ended, not that accounts
    // are available.
    emit loaded();
}

QCoro::Task<void> PosDebtAccountsSection::reloadAccounts()
{
    QPointer<PosDebtAccountsSection> self(this);
    // The copied shared_ptr keeps the repositories alive during the wait even if this section, and
    // its own reference, is destroyed.
    const auto repos = m_repos;
    // Must finish before load(), which asks the cached queries and could otherwise show the list
    // from before the change.
    co_await repos->cacheInvalidation.onDebtAccountsChanged();
    if (!self)
        co_return;
    co_await load();
}

QStringList PosDebtAccountsSection::offeredTypes() const
{
    if (m_typeLabels.isEmpty())
        return {QStringLiteral("owner"), QStringLiteral("company"), QStringLiteral("person")};
    QStringList codes;
    for (const auto &[code, label] : m_typeLabels)
        codes << code;
    return codes;
}

// A label from the server wins if it is not empty. Otherwise "owner" and "company" get their
// translations, and any other code, known or not, reads as the person type.
QString PosDebtAccountsSection::typeLabel(const QString &code) const
{
    for (const auto &[c, label] : m_typeLabels)
        if (c == code && !label.isEmpty())
            return label;
    const PosL10n &l10n = posL10n();
    if (code == QLatin1String("owner"))
        return l10n.t(QStringLiteral("debtAccounts.typeOwner"));
    if (code == QLatin1String("company"))
        return l10n.t(QStringLiteral("debtAccounts.typeCompany"));
    return l10n.t(QStringLiteral("debtAccounts.typePerson"));
}

// The account is taken by value, so the coroutine owns its copy. The row and the click handler it
// came from may be discarded by a redraw while the command runs.
QCoro::Task<void> PosDebtAccountsSection::toggleActive(PosDebtAccountEntity account)
{
    if (!m_perms.hasExplicit(debtSettingsRight) || !account.id())
        co_return;
    QPointer<PosDebtAccountsSection> self(this);
    const auto repos = m_repos;
    try {
        const qint64 id = *account.id();
        // The new state is the opposite of the one the row was drawn with, not of a fresh read: a
        // row drawn as active sends false.
        const std::optional<bool> active = !account.isActive();
        co_await repos->useCases->commands.updateDebtAccount.execute(id, active);
        if (!self)
            co_return;
    } catch (...) {
        if (self)
            PosSnackBar::showFailure(this, PosNetworkErrors::friendlyMessage(std::current_exception()));
        // After a failure the list is left as it was, since no change was confirmed and a reload
        // would only replace the rows with the ring.
        co_return;
    }
    co_await reloadAccounts();
}

// Returns true once the dialog was accepted after a save. It returns false without the right,
// after a dismissal, and also when a dismissed dialog's save succeeds later, because that case is
// reported through the late callback.
QCoro::Task<bool> PosDebtAccountsSection::addOrEdit(std::optional<PosDebtAccountEntity> account)
{
    if (!m_perms.hasExplicit(debtSettingsRight))
        co_return false;
    QPointer<PosDebtAccountsSection> self(this);
    const auto repos = m_repos;
    const PosPermissions perms = m_perms;
    const QStringList offered = offeredTypes();
    QString type = account ? account->type() : debtDefaultType;
    // An account whose type the server no longer offers opens on the default type; that type is
    // sent only when the owner picks it, so that saving a name or a note keeps the account's own.
    const bool typeFellBack = !offered.contains(type);
    if (typeFellBack)
        type = debtDefaultType;
    const std::optional<qint64> id = account ? account->id() : std::nullopt;
    PosDebtAccountDialog::Send send = [repos, perms, id, typeFellBack](PosDebtAccountDialog::Entry entry) -> QCoro::Task<void> {
        // Throwing, rather than returning, matters here: submit() takes a normal return as a
        // finished save and would close the dialog.
        if (!perms.hasExplicit(debtSettingsRight))
            throw std::runtime_error("pos.settings");
        // Left empty in the place where toggleActive() passes the new active state, so that an
        // edit does not carry one.
        const std::optional<bool> unchanged;
        const std::optional<QString> name = entry.name;
        const std::optional<QString> note = entry.note;
        // Suppose an account has a type "x" that is not offered. The dialog opens on "person";
        // saving just a new name sends no type, while picking an entry sends that entry's code.
        // For an offered type the code is sent even if untouched.
        const std::optional<QString> type =
            typeFellBack && !entry.typePicked ? std::nullopt : std::optional<QString>(entry.type);
        // The id alone decides between update and create. It is empty for a new account, whose
        // type is sent in every case.
        if (id)
            co_await repos->useCases->commands.updateDebtAccount.execute(*id, unchanged, name, note, type);
        else
            co_await repos->useCases->commands.createDebtAccount.execute(entry.name, note, entry.type);
    };
    // Dismissed while its save ran: the change still shows in the list, without a message.
    std::function<void()> late = [self] {
        if (self)
            posRunDetached(self->reloadAccounts(), QStringLiteral("PosDebtAccountsSection: "));
    };
    TypeLabels choices;
    for (const QString &code : offered)
        choices.append({code, typeLabel(code)});
    auto *dialog = new PosDebtAccountDialog(account ? account->name() : QString(),
                                            account ? account->notes() : QString(), type, choices, this,
                                            std::move(send), std::move(late));
    const QString title = posL10n().t(account ? QStringLiteral("debtAccounts.edit") : QStringLiteral("debtAccounts.add"));
    PosOverlay *overlay = dialog->openFramed(this, title, QString(), QString(), 0, kDebtDialogWidth);
    dialog->nameEdit()->setFocus();
    // submit() has already sent the data by the time the overlay is accepted, so no form content
    // travels back. The reader just answers true, and an empty result stands for a dismissal.
    std::function<std::optional<bool>()> readYes = [] { return std::optional<bool>(true); };
    const std::optional<bool> saved = co_await PosOverlay::result<bool>(overlay, std::move(readYes));
    if (!self || !saved)
        co_return false;
    // Reloading comes before the message, so the list has been read again by the time the save is
    // announced. The section may be destroyed or hidden during this wait, hence the checks that
    // follow.
    co_await reloadAccounts();
    if (!self)
        co_return true;
    if (isVisible())
        PosSnackBar::showMessage(this, posL10n().t(QStringLiteral("debtAccounts.saved")));
    co_return true;
}

QWidget *PosDebtAccountsSection::accountRow(const PosDebtAccountEntity &account, QWidget *parent)
{
    const PosL10n &l10n = posL10n();
    const bool active = account.isActive();
    auto *row = new QWidget(parent);
    // An account without an id gets the name "account_0". Its toggle does nothing, because
    // toggleActive() needs an id to address.
    row->setObjectName(QStringLiteral("account_") + QString::number(account.id().value_or(0)));
    row->setMinimumHeight(PosSize::listRow);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(PosPadding::trailingRow);
    line->setSpacing(PosSpace::regular);
    auto *icon = PosKit::label(QString(), nullptr, row);
    icon->setPixmap(PosIcons::icon(PosIcons::wallet, active ? posRoleColor(PosColorRole::accent) : posRoleColor(PosColorRole::mutedText))
                        .pixmap(24, 24));
    line->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(PosSpace::hairline);
    QLabel *name = PosKit::label(account.name(), active ? PosRoles::panelTitle : PosRoles::emptyText, row);
    name->setObjectName(QStringLiteral("name"));
    // The server's label keeps its own direction inside the line.
    QString detail = QChar(0x2068) + account.typeLabel() + QChar(0x2069);
    // The suffix goes after the closing isolate mark, so a right-to-left type name cannot pull the
    // separator and the state into its own order.
    if (!active)
        detail += QStringLiteral(" · ") + l10n.t(QStringLiteral("debtAccounts.disable"));
    QLabel *type = PosKit::label(detail, PosRoles::panelSubtitle, row);
    type->setObjectName(QStringLiteral("type"));
    texts->addWidget(name);
    texts->addWidget(type);
    line->addLayout(texts, 1);
    QToolButton *edit = PosKit::iconButton(PosIcons::edit, posRoleColor(PosColorRole::text), 22, l10n.t(QStringLiteral("debtAccounts.edit")), row);
    edit->setObjectName(QStringLiteral("edit"));
    QToolButton *toggle = PosKit::iconButton(active ? PosIcons::visibilityOff : PosIcons::visibility, posRoleColor(PosColorRole::text), 22,
                                             l10n.t(active ? QStringLiteral("debtAccounts.disable")
                                                           : QStringLiteral("debtAccounts.enable")),
                                             row);
    toggle->setObjectName(QStringLiteral("toggle"));
    line->addWidget(edit);
    line->addWidget(toggle);
    // The inner lambda gets the section and the account as parameters, not captures. Parameters
    // are copied into the coroutine's frame, whereas captures would be destroyed with the
    // temporary lambda at the end of this statement, while the dialog is still open. The QPointer
    // covers the section being deleted before the body runs.
    connect(edit, &QToolButton::clicked, this, [this, account] {
        posRunDetached(
            [](QPointer<PosDebtAccountsSection> s, PosDebtAccountEntity a) -> QCoro::Task<void> {
                if (s) {
                    std::optional<PosDebtAccountEntity> edited = a;
                    co_await s->addOrEdit(std::move(edited));
                }
            }(this, account),
            QStringLiteral("PosDebtAccountsSection: "));
    });
    connect(toggle, &QToolButton::clicked, this,
            [this, account] { posRunDetached(toggleActive(account), QStringLiteral("PosDebtAccountsSection: ")); });
    return row;
}

// Discards the old page and builds a new one from the current state. Loading takes precedence over
// an error, and an error over the list, so load() can call this at both its start and its end.
// Widget pointers into the page do not survive a call.
void PosDebtAccountsSection::redraw()
{
    const PosL10n &l10n = posL10n();
    PosKit::discard(m_content);
    m_content = nullptr;
    // These pointed into the page just discarded. They stay empty while the ring or an error is
    // shown, so m_add is null except on a fully built page.
    m_rowWidgets.clear();
    m_add = nullptr;
    if (m_loading) {
        m_content = PosSettingsFormParts::ringPage();
        m_outer->addWidget(m_content);
        return;
    }
    if (m_error) {
        m_content = PosSettingsUi::errorState(*m_error);
        m_content->setObjectName(QStringLiteral("error"));
        m_outer->addWidget(m_content);
        return;
    }
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(PosPadding::none);
    column->setSpacing(PosSpace::wide);
    QFrame *header = PosSettingsUi::summaryHeader(l10n.t(QStringLiteral("settings.debtAccountsSubtitle")),
                                                  l10n.t(QStringLiteral("settings.debtAccounts")),
                                                  QString::number(m_accounts.size()));
    header->setObjectName(QStringLiteral("summary"));
    column->addWidget(header);
    auto *introLine = new QHBoxLayout;
    introLine->addWidget(PosSettingsUi::introText(l10n.t(QStringLiteral("settings.debtAccountsSubtitle"))), 1);
    m_add = PosSettingsFormParts::filledButton(l10n.t(QStringLiteral("debtAccounts.add")), page);
    m_add->setObjectName(QStringLiteral("add"));
    m_add->setIcon(PosIcons::icon(PosIcons::add, posRoleColor(PosColorRole::onAccent)));
    introLine->addWidget(m_add, 0, Qt::AlignTop);
    column->addLayout(introLine);
    connect(m_add, &QPushButton::clicked, this, [this] {
        // Same pattern as the edit button in accountRow(): the pointer is a parameter so that it
        // lives in the coroutine's frame. The empty optional makes addOrEdit() create an account.
        posRunDetached(
            [](QPointer<PosDebtAccountsSection> s) -> QCoro::Task<void> {
                if (s) {
                    std::optional<PosDebtAccountEntity> none;
                    co_await s->addOrEdit(std::move(none));
                }
            }(this),
            QStringLiteral("PosDebtAccountsSection: "));
    });
    if (m_accounts.isEmpty()) {
        QFrame *empty = PosSettingsUi::emptyState(PosIcons::peopleOutline, l10n.t(QStringLiteral("debtAccounts.empty")));
        empty->setObjectName(QStringLiteral("empty"));
        column->addWidget(empty);
    } else {
        auto *list = new QWidget;
        auto *listColumn = new QVBoxLayout(list);
        listColumn->setContentsMargins(PosPadding::none);
        listColumn->setSpacing(PosSpace::none);
        for (int i = 0; i < m_accounts.size(); ++i) {
            // A divider goes before each row but the first, so three accounts get two dividers and
            // none trails at the end. Dividers are not added to m_rowWidgets, whose indexes
            // therefore match m_accounts.
            if (i > 0) {
                auto *divider = new QFrame(list);
                divider->setFixedHeight(1);
                setPosRole(divider, PosRoles::divider);
                listColumn->addWidget(divider);
            }
            QWidget *row = accountRow(m_accounts.at(i), list);
            listColumn->addWidget(row);
            m_rowWidgets.append(row);
        }
        QFrame *panel = PosSettingsUi::panel(list, QMargins(4, 4, 4, 4));
        panel->setObjectName(QStringLiteral("accounts"));
        column->addWidget(panel);
    }
    column->addStretch(1);
    m_content = PosSettingsUi::settingsScrollPage(page);
    m_outer->addWidget(m_content);
}

// The dialog knows nothing of repositories or rights: it collects an Entry and passes it to the
// send callback. The type starts as given by the caller, and m_typePicked records separately
// whether the user chose one, since the code alone cannot tell.
PosDebtAccountDialog::PosDebtAccountDialog(const QString &name, const QString &note, const QString &type,
                                           const PosDebtAccountsSection::TypeLabels &types,
                                           const PosDebtAccountsSection *, Send send,
                                           std::function<void()> onLateSuccess, QWidget *parent)
    : PosFormDialog(parent)
    , m_type(type)
    , m_send(std::move(send))
    , m_onLateSuccess(std::move(onLateSuccess))
{
    const PosL10n &l10n = posL10n();
    setObjectName(QStringLiteral("debtAccountDialog"));
    // Released with the dialog when it closes.
    m_name = new PosEditableText(name, this);
    m_note = new PosEditableText(note, this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(PosPadding::none);
    root->setSpacing(PosSpace::wide);
    PosDecoratedField *nameField = PosSettingsFormParts::boundField(
        l10n.t(QStringLiteral("debtAccounts.nameField")) + QStringLiteral(" *"), QString(), m_name, {}, this);
    nameField->setObjectName(QStringLiteral("name"));
    // static_cast makes no check, so this relies on boundField() building its editor as a
    // QLineEdit.
    m_nameEdit = static_cast<QLineEdit *>(nameField->editor());
    root->addWidget(nameField);
    auto *typeHolder = new QWidget(this);
    auto *typeColumn = new QVBoxLayout(typeHolder);
    typeColumn->setContentsMargins(PosPadding::none);
    typeColumn->setSpacing(PosSpace::tight);
    QLabel *typeLabel = PosKit::label(PosKit::withoutShortcut(l10n.t(QStringLiteral("debtAccounts.typeField"))), PosRoles::fieldLabel, typeHolder);
    m_typeBox = new QComboBox(typeHolder);
    m_typeBox->setObjectName(QStringLiteral("type"));
    m_typeBox->setMinimumHeight(PosTap::minimum);
    typeLabel->setBuddy(m_typeBox);
    // The code travels as item data beside the visible label, so the selection is read back
    // without depending on the language.
    for (const auto &[code, label] : types)
        m_typeBox->addItem(label, code);
    // findData() returns -1 for a type that is not in the list; max() turns that into the first
    // entry instead of a blank box.
    m_typeBox->setCurrentIndex(std::max(0, m_typeBox->findData(type)));
    typeColumn->addWidget(typeLabel);
    typeColumn->addWidget(m_typeBox);
    root->addWidget(typeHolder);
    auto *noteEdit = new PosPlainTextEdit;
    noteEdit->setPlainText(note);
    // Room for two lines of text plus 20 pixels: a line spacing of 17 gives a height of 54.
    noteEdit->setFixedHeight(noteEdit->fontMetrics().lineSpacing() * 2 + 20);
    auto *noteField = new PosDecoratedField(noteEdit, PosSettingsUi::fieldDecoration(l10n.t(QStringLiteral("debtAccounts.noteField"))),
                                            this);
    noteField->setObjectName(QStringLiteral("note"));
    m_noteEdit = noteEdit;
    root->addWidget(noteField);
    // The name field is bound to its text object by boundField(), but the note editor is built by
    // hand, so its text is copied over here. submit() reads m_note, not the editor.
    connect(noteEdit, &QPlainTextEdit::textChanged, this, [this] { m_note->setText(m_noteEdit->toPlainText()); });
    // activated fires when the user chooses an entry, even the current one again, but not for
    // setCurrentIndex(). The preselection above therefore does not count as a pick, while
    // confirming the shown type does.
    connect(m_typeBox, &QComboBox::activated, this, [this](int index) {
        const QString code = m_typeBox->itemData(index).toString();
        m_type = code.isEmpty() ? debtDefaultType : code;
        m_typePicked = true;
    });
    m_cancel = addAction(l10n.t(QStringLiteral("common.cancel")),
                         outlinedAction(posRoleColor(PosColorRole::text), posRoleColor(PosColorRole::line)), QStringLiteral("cancel"));
    m_save = addAction(l10n.t(QStringLiteral("common.save")), filledAction(posRoleColor(PosColorRole::accent)), QStringLiteral("save"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancelDialog(); });
    connect(m_save, &QPushButton::clicked, this,
            [this] { posRunDetached(submit(), QStringLiteral("PosDebtAccountDialog: ")); });
}

void PosDebtAccountDialog::setSaving(bool saving)
{
    m_saving = saving;
    setBusy(saving, posL10n().t(QStringLiteral("settings.saving")));
    // The list type is spelled out because the three pointers have different classes and no common
    // type could be deduced from them.
    for (QWidget *w : std::initializer_list<QWidget *>{m_nameEdit, m_noteEdit, m_typeBox})
        w->setEnabled(!saving);
}

// Validates, sends, then ends in one of three ways: a failure reopens the fields for another try,
// a success with the overlay still open accepts it, and a success after dismissal calls the late
// callback.
QCoro::Task<void> PosDebtAccountDialog::submit()
{
    // A second press of save while a request runs is ignored, so one form cannot create the
    // account twice.
    if (m_saving)
        co_return;
    // Outer spaces are dropped from the name, so a name of blanks is refused as empty. The note is
    // sent as typed.
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        PosSnackBar::showFailure(this, posL10n().t(QStringLiteral("debtAccounts.nameRequired")));
        co_return;
    }
    QPointer<PosDebtAccountDialog> self(this);
    // Kept in this frame: the dialog may go while the request runs.
    const Send send = m_send;
    const std::function<void()> late = m_onLateSuccess;
    setSaving(true);
    try {
        Entry entry{name, m_note->text(), m_type, m_typePicked};
        // The callback is itself a coroutine lambda that reads its captures through the function
        // object, so that object has to outlive this wait. The local copy ensures it even if the
        // dialog and m_send are destroyed.
        co_await send(std::move(entry));
    } catch (...) {
        // With the dialog gone there is nothing to unlock and nowhere to show the message, so the
        // failure ends here.
        if (!self)
            co_return;
        setSaving(false);
        PosSnackBar::showFailure(this, PosNetworkErrors::friendlyMessage(std::current_exception()));
        co_return;
    }
    // The dialog may be destroyed, or still exist in an overlay that is already closed. Both cases
    // count as dismissed and fall through to the late callback.
    PosOverlay *overlay = self ? PosOverlay::of(self) : nullptr;
    if (overlay && !overlay->isClosed()) {
        // Accepting resumes addOrEdit(), which reloads the list itself. Returning here keeps the
        // late callback from starting a second reload.
        overlay->accept();
        co_return;
    }
    if (late)
        late();
}

#include "moc_pos_debt_accounts_section.cpp"
