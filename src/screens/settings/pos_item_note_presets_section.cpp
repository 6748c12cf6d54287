/*
 * Edits the note texts kept in the POS settings, one field per row, with a live count and chip
 * preview above the rows. The row texts live in m_rows, and the widgets in m_rowsColumn are built
 * from them in the same order. A show starts load(), which fills the rows through setPresets();
 * adding, removing or suggesting rows changes m_rows, then calls rebuildRows() and redraw().
 * Typing calls redraw() alone, so the field being edited stays in place. save() sends the trimmed,
 * non-blank texts and loads again, and both coroutines emit settled() when they run to the end.
 */
#include "screens/settings/pos_item_note_presets_section.h"

#include "core/pos_detached.h"
#include "data/pos_repositories.h"
#include "domain/mappers/pos_settings_mapper.h"
#include "l10n/pos_locale_controller.h"
#include "l10n/pos_locale_scope.h"
#include "screens/settings/pos_settings_form_parts.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "util/pos_network_errors.h"
#include "widgets/pos_decorated_field.h"
#include "widgets/pos_editable_text.h"
#include "widgets/pos_flow_layout.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_progress_ring.h"
#include "widgets/pos_settings_ui.h"
#include "widgets/pos_snack_bar.h"
#include "widgets/pos_styled_button.h"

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

// Builds the frame that lasts as long as the section: ring page, scroll page with the list card,
// and save bar. Texts are left empty here because redraw() sets them in the current language.
PosItemNotePresetsSection::PosItemNotePresetsSection(std::shared_ptr<const PosRepositories> repositories,
                                                     PosPermissions permissions, QWidget *parent)
    : QWidget(parent)
    , m_repos(std::move(repositories))
    , m_perms(std::move(permissions))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(PosPadding::none);
    outer->setSpacing(PosSpace::none);
    m_ringPage = PosSettingsFormParts::ringPage(this);
    // Ring page and scroll page have the same stretch in the same layout; redraw() shows one of
    // them at a time, so whichever is visible fills the space.
    outer->addWidget(m_ringPage, 1);

    m_page = new QWidget;
    m_column = new QVBoxLayout(m_page);
    m_column->setContentsMargins(PosPadding::none);
    m_column->setSpacing(PosSpace::wide);
    m_scroll = PosSettingsUi::settingsScrollPage(m_page);
    m_scroll->setObjectName(QStringLiteral("scroll"));
    outer->addWidget(m_scroll, 1);

    auto *list = new QWidget;
    auto *listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(PosPadding::none);
    listColumn->setSpacing(PosSpace::small);
    m_suggestions = PosSettingsFormParts::textButton(QString(), list);
    m_suggestions->setObjectName(QStringLiteral("suggestions"));
    m_suggestions->setIcon(PosIcons::icon(PosIcons::autoAwesome, posRoleColor(PosColorRole::accent)));
    auto *titleRow = new QHBoxLayout;
    m_listTitle = PosKit::label(QString(), PosRoles::panelTitle, list);
    m_listTitle->setObjectName(QStringLiteral("listTitle"));
    titleRow->addWidget(m_listTitle, 1);
    titleRow->addWidget(m_suggestions);
    listColumn->addLayout(titleRow);
    m_rowsHolder = new QWidget(list);
    m_rowsColumn = new QVBoxLayout(m_rowsHolder);
    m_rowsColumn->setContentsMargins(PosPadding::none);
    m_rowsColumn->setSpacing(PosSpace::small);
    listColumn->addWidget(m_rowsHolder);
    m_add = PosSettingsFormParts::outlinedButton(QString(), list);
    m_add->setObjectName(QStringLiteral("addNote"));
    m_add->setIcon(PosIcons::icon(PosIcons::add, posRoleColor(PosColorRole::text)));
    listColumn->addWidget(m_add);
    QFrame *listCard = PosSettingsUi::panel(list);
    listCard->setObjectName(QStringLiteral("listCard"));
    m_column->addWidget(listCard);
    // At this point the column holds the list card and this stretch. redraw() inserts the header,
    // error banner and preview by index from 0, which puts them above the card.
    m_column->addStretch(1);

    m_saveBar = PosSettingsUi::saveFooter(true, QString(), [this] {
        posRunDetached(save(), QStringLiteral("PosItemNotePresetsSection: "));
    }, false);
    m_saveBar->setObjectName(QStringLiteral("saveBar"));
    outer->addWidget(m_saveBar);

    connect(m_suggestions, &QPushButton::clicked, this, &PosItemNotePresetsSection::useSuggested);
    connect(m_add, &QPushButton::clicked, this, &PosItemNotePresetsSection::addRow);
    // A language switch needs no rebuildRows(): redraw() sets the texts and hints on the existing
    // widgets, so what was typed stays.
    PosKit::onLanguage(this, [this](const PosL10n &) { redraw(); });
}

PosItemNotePresetsSection::~PosItemNotePresetsSection() = default;

// Spontaneous show events come from the window system, for instance when a minimised window is
// restored. Skipping them keeps unsaved edits in that case; a show made by the program reloads.
void PosItemNotePresetsSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Read again whenever the entry is opened; unsaved edits are not kept.
    if (!event->spontaneous())
        posRunDetached(load(), QStringLiteral("PosItemNotePresetsSection: "));
}

// Shows the ring, reads the settings and hands the presets to setPresets(), which ends the loading
// state. A failure is caught here and ends up in the error banner, so callers get no exception
// from the read. Rows from an earlier load stay as they were when a later one fails.
QCoro::Task<void> PosItemNotePresetsSection::load()
{
    // The section may be destroyed while the read is awaited, so no member may be touched after a
    // co_await until self is checked. The local copy of the shared pointer keeps the repositories
    // alive for the same stretch.
    QPointer<PosItemNotePresetsSection> self(this);
    const auto repos = m_repos;
    m_loading = true;
    m_error.reset();
    redraw();
    try {
        const PosSettingsEntity settings = co_await repos->cachedQueries.getPosSettings();
        if (!self)
            co_return;
        // Opens the way for save(): until one read has succeeded, both the save button and save()
        // itself refuse.
        m_loaded = true;
        setPresets(settings.itemNotePresets());
    } catch (...) {
        if (!self)
            co_return;
        m_error = PosNetworkErrors::friendlyMessage(std::current_exception());
        // setPresets() is not reached on this path, so the ring has to be taken down here before
        // the redraw.
        m_loading = false;
        redraw();
    }
    emit settled();
}

// Replaces all rows, edited or not, with the given texts. An empty list still yields one blank
// row, so there is a field to type in.
void PosItemNotePresetsSection::setPresets(const QStringList &presets)
{
    qDeleteAll(m_rows);
    m_rows.clear();
    for (const QString &preset : presets)
        m_rows.append(new PosEditableText(preset, this));
    if (m_rows.isEmpty())
        m_rows.append(new PosEditableText(QString(), this));
    // Must come before redraw(), which picks the ring or the page by this flag.
    m_loading = false;
    rebuildRows();
    redraw();
}

// The texts that count, in row order: trimmed, blanks left out, duplicates kept. Rows " Hot ", ""
// and "Hot" give "Hot", "Hot". The counter, the preview and save() all use this list, so the
// preview shows what would be sent.
QStringList PosItemNotePresetsSection::filledPresets() const
{
    QStringList out;
    for (const PosEditableText *row : m_rows) {
        const QString text = row->text().trimmed();
        if (!text.isEmpty())
            out << text;
    }
    return out;
}

// Appends a blank row and puts the cursor in it. The focus comes last because rebuildRows()
// replaces the fields. The count and preview stay the same until something is typed, as blank rows
// are left out.
void PosItemNotePresetsSection::addRow()
{
    m_rows.append(new PosEditableText(QString(), this));
    rebuildRows();
    redraw();
    if (!rowEdits().isEmpty())
        rowEdits().last()->setFocus();
}

// An index outside the list is ignored, which covers the -1 that a delete button passes when its
// text is no longer in m_rows. Removing the last remaining row leaves a fresh blank one.
void PosItemNotePresetsSection::removeRow(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    delete m_rows.takeAt(index);
    if (m_rows.isEmpty())
        m_rows.append(new PosEditableText(QString(), this));
    rebuildRows();
    redraw();
}

// Swaps the rows for the suggestions in the current language. Nothing is stored until save() runs.
void PosItemNotePresetsSection::useSuggested()
{
    // The page's own scope when it has one, else the process-wide language.
    const PosLocaleController &controller =
        PosLocaleScope::find(this) ? PosLocaleScope::controllerOf(this) : PosLocaleController::instance();
    const QString code = PosLocales::code(controller.locale());
    setPresets(suggestions(code));
}

// Ten ready-made texts for a language code. The codes are compared exactly, and any code other
// than en, ku, tr or fa gets the Arabic list at the end.
QStringList PosItemNotePresetsSection::suggestions(const QString &languageCode)
{
    if (languageCode == QLatin1String("en"))
        return {QStringLiteral("No sugar"), QStringLiteral("No ice"),      QStringLiteral("Extra ice"),
                QStringLiteral("Hot"),      QStringLiteral("Cold"),        QStringLiteral("Before meal"),
                QStringLiteral("After meal"), QStringLiteral("Kids"),      QStringLiteral("Spicy"),
                QStringLiteral("No onion")};
    if (languageCode == QLatin1String("ku"))
        return {QStringLiteral("بێ شەکر"),     QStringLiteral("بێ سەهۆڵ"),     QStringLiteral("سەهۆڵی زیاتر"),
                QStringLiteral("گەرم"),        QStringLiteral("سارد"),         QStringLiteral("پێش خواردن"),
                QStringLiteral("دوای خواردن"), QStringLiteral("بۆ منداڵان"),   QStringLiteral("تێکەڵ"),
                QStringLiteral("بێ پیاز")};
    if (languageCode == QLatin1String("tr"))
        return {QStringLiteral("Şekersiz"),       QStringLiteral("Buzsuz"),         QStringLiteral("Ekstra buz"),
                QStringLiteral("Sıcak"),          QStringLiteral("Soğuk"),          QStringLiteral("Yemekten önce"),
                QStringLiteral("Yemekten sonra"), QStringLiteral("Çocuk"),          QStringLiteral("Acılı"),
                QStringLiteral("Soğansız")};
    if (languageCode == QLatin1String("fa"))
        return {QStringLiteral("بدون شکر"),   QStringLiteral("بدون یخ"),   QStringLiteral("یخ اضافه"),
                QStringLiteral("داغ"),        QStringLiteral("سرد"),       QStringLiteral("قبل از غذا"),
                QStringLiteral("بعد از غذا"), QStringLiteral("کودک"),      QStringLiteral("تند"),
                QStringLiteral("بدون پیاز")};
    return {QStringLiteral("بدون سكر"),  QStringLiteral("بدون ثلج"),  QStringLiteral("ثلج زيادة"),
            QStringLiteral("ساخن"),      QStringLiteral("بارد"),      QStringLiteral("قبل الأكل"),
            QStringLiteral("بعد الأكل"), QStringLiteral("للأطفال"),   QStringLiteral("حار"),
            QStringLiteral("بدون بصل")};
}

// Sends the filled rows, then reloads so that the page shows what the settings now hold. On
// failure the rows stay as typed and a message appears, so saving can be tried again. When it
// returns at the first check, settled() is not emitted.
QCoro::Task<void> PosItemNotePresetsSection::save()
{
    // Without a successful load the rows are not the restaurant's: saving them would replace its
    // presets with whatever was typed.
    if (!m_perms.hasExplicit(QStringLiteral("pos.settings")) || !m_loaded || m_saving)
        co_return;
    QPointer<PosItemNotePresetsSection> self(this);
    const auto repos = m_repos;
    // Taken before the first co_await, so text typed while the request runs is not part of it.
    const QStringList presets = filledPresets();
    m_saving = true;
    redraw();
    bool reload = false;
    try {
        const PosSettingsUpdateInput input = PosSettingsMapper::itemNotePresetsInput(presets);
        co_await repos->useCases->commands.updatePosSettings.execute(input);
        // Awaited before the reload because load() reads through cachedQueries, which could
        // otherwise still answer with the list from before the update.
        co_await repos->cacheInvalidation.onSettingsUpdated();
        if (!self)
            co_return;
        PosSnackBar::showMessage(this, posL10n().t(QStringLiteral("itemNotes.saved")));
        reload = true;
    } catch (...) {
        if (!self)
            co_return;
        PosSnackBar::showFailure(this, PosNetworkErrors::friendlyMessage(std::current_exception()));
    }
    // m_saving stays set during the reload, so a second save cannot start in between. load() emits
    // settled() too, so a successful save emits it twice: once after the reload and once at the
    // end.
    if (reload) {
        co_await load();
        if (!self)
            co_return;
    }
    m_saving = false;
    redraw();
    emit settled();
}

// Throws away the row widgets and builds new ones from m_rows, keeping layout order equal to list
// order. Call redraw() afterwards: it sets whether the new delete buttons are enabled.
void PosItemNotePresetsSection::rebuildRows()
{
    // The delete button tapped may be in one of these rows: they go from the event loop.
    while (QLayoutItem *item = m_rowsColumn->takeAt(0)) {
        // takeAt() hands the layout item to the caller but leaves its widget alone, so the two are
        // disposed of separately. Once taken out, an old line is no longer found by rowEdits() or
        // deleteButtons(), even while it waits to be destroyed.
        PosKit::discard(item->widget());
        delete item;
    }
    const PosL10n &l10n = posL10n();
    for (int i = 0; i < m_rows.size(); ++i) {
        auto *line = new QWidget(m_rowsHolder);
        line->setObjectName(QStringLiteral("row_") + QString::number(i));
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(PosPadding::none);
        row->setSpacing(PosSpace::small);
        QLabel *number = PosKit::label(QString::number(i + 1), PosRoles::panelTitle, line);
        number->setMinimumWidth(PosSize::numberColumn);
        row->addWidget(number);
        QPointer<PosItemNotePresetsSection> self(this);
        PosDecoratedField *field = PosSettingsFormParts::boundField(QString(), l10n.t(QStringLiteral("itemNotes.hintExample")),
                                                                    m_rows.at(i), [self] {
                                                                        if (self)
                                                                            self->redraw();
                                                                    },
                                                                    line);
        row->addWidget(field, 1);
        QToolButton *remove = PosKit::iconButton(PosIcons::deleteOutline, posRoleColor(PosColorRole::danger), 22,
                                                 l10n.t(QStringLiteral("common.delete")), line);
        remove->setObjectName(QStringLiteral("delete"));
        // Captures the row's text object, not its number, and looks up the position when clicked.
        // The position is thus the current one, and a text no longer listed gives -1, which
        // removeRow() ignores.
        connect(remove, &QToolButton::clicked, this, [this, text = m_rows.at(i)] { removeRow(int(m_rows.indexOf(text))); });
        row->addWidget(remove);
        m_rowsColumn->addWidget(line);
    }
}

// The line edits in row order, read from the layout. The cast relies on the rows' fields having a
// QLineEdit as editor; changing the field kind in rebuildRows() means changing this too.
QList<QLineEdit *> PosItemNotePresetsSection::rowEdits() const
{
    QList<QLineEdit *> out;
    for (int i = 0; i < m_rowsColumn->count(); ++i)
        if (QWidget *line = m_rowsColumn->itemAt(i)->widget())
            if (auto *field = line->findChild<PosDecoratedField *>())
                out.append(static_cast<QLineEdit *>(field->editor()));
    return out;
}

// The delete buttons in row order, found by the object name given in rebuildRows(). redraw() uses
// the results without a null check, so every line needs a button with that name.
QList<QToolButton *> PosItemNotePresetsSection::deleteButtons() const
{
    QList<QToolButton *> out;
    for (int i = 0; i < m_rowsColumn->count(); ++i)
        if (QWidget *line = m_rowsColumn->itemAt(i)->widget())
            out.append(line->findChild<QToolButton *>(QStringLiteral("delete")));
    return out;
}

// Brings the widgets in line with the state and may be called at any time, as it runs on each
// edit. The row widgets are updated in place; the header, banner and preview are rebuilt, but only
// when their content has changed.
void PosItemNotePresetsSection::redraw()
{
    const PosL10n &l10n = posL10n();
    PosKit::setShown(m_ringPage, m_loading);
    PosKit::setShown(m_scroll, !m_loading);
    PosKit::setShown(m_saveBar, !m_loading);
    const QStringList filled = filledPresets();
    // The singular text is for exactly one preset; 0 and 2 or more use the text with the count put
    // in.
    const QString note = filled.size() == 1 ? l10n.t(QStringLiteral("itemNotes.oneButton"))
                                            : l10n.t(QStringLiteral("itemNotes.nButtons"),
                                                     {{QStringLiteral("count"), QString::number(filled.size())}});
    // Everything the rebuilt part shows, joined into one string: presets, count text, error and
    // title, the last of which also changes with the language. Control characters separate the
    // pieces, so "Hot", "Cold" and a single "Hot Cold" differ. Typing a trailing space changes
    // nothing, since the presets are trimmed.
    const QString signature = QStringList{filled.join(QChar(0x1f)), note, m_error.value_or(QString()),
                                          l10n.t(QStringLiteral("itemNotes.title"))}
                                  .join(QChar(0x1e));
    if (signature != m_previewSignature) {
        m_previewSignature = signature;
        // Deleting a widget also takes it out of m_column, so the insert positions below start
        // from the list card again. The header and preview are assigned anew each time, the banner
        // only when there is an error, hence its reset to null.
        delete m_header;
        delete m_errorBanner;
        delete m_preview;
        m_errorBanner = nullptr;
        m_header = PosSettingsUi::summaryHeader(note, l10n.t(QStringLiteral("itemNotes.title")),
                                                QString::number(filled.size()));
        m_header->setObjectName(QStringLiteral("summary"));
        auto *intro = PosSettingsUi::introText(l10n.t(QStringLiteral("itemNotes.hint")));
        intro->setParent(m_header);
        auto *headHolder = new QWidget;
        auto *headColumn = new QVBoxLayout(headHolder);
        headColumn->setContentsMargins(PosPadding::none);
        headColumn->setSpacing(PosSpace::wide);
        headColumn->addWidget(m_header);
        headColumn->addWidget(intro);
        // From here on m_header is the holder with both summary and intro, so the next rebuild
        // deletes the two together.
        m_header = headHolder;
        m_column->insertWidget(0, m_header);
        // The preview goes to position 1, or to 2 when the error banner takes 1.
        int at = 1;
        if (m_error) {
            m_errorBanner = PosSettingsUi::infoBanner(posRoleColor(PosColorRole::dangerGround), posRoleColor(PosColorRole::danger), PosIcons::errorOutline,
                                                      *m_error);
            m_errorBanner->setObjectName(QStringLiteral("errorBanner"));
            m_column->insertWidget(at++, m_errorBanner);
        }
        auto *chips = new QWidget;
        if (filled.isEmpty()) {
            auto *column = new QVBoxLayout(chips);
            column->setContentsMargins(PosPadding::none);
            QLabel *empty = PosKit::label(l10n.t(QStringLiteral("itemNotes.previewEmpty")), PosRoles::emptyText, chips);
            empty->setObjectName(QStringLiteral("previewEmpty"));
            column->addWidget(empty);
        } else {
            auto *flow = new PosFlowLayout(chips, 8, 8);
            for (const QString &preset : filled) {
                QLabel *chip = PosKit::label(preset, PosRoles::accentChip, chips);
                // Presets are free text; without this, QLabel could take one containing tags such
                // as "<b>" for rich text and hide them.
                chip->setTextFormat(Qt::PlainText);
                flow->addWidget(chip);
            }
        }
        m_preview = PosSettingsUi::panel(chips, PosPadding::card, l10n.t(QStringLiteral("itemNotes.previewTitle")),
                                         QString());
        m_preview->setObjectName(QStringLiteral("preview"));
        m_column->insertWidget(at, m_preview);
    }
    m_listTitle->setText(l10n.t(QStringLiteral("itemNotes.listTitle")));
    m_suggestions->setText(l10n.t(QStringLiteral("itemNotes.suggestions")));
    m_add->setText(l10n.t(QStringLiteral("itemNotes.addNote")));
    const QList<QToolButton *> deletes = deleteButtons();
    for (QToolButton *button : deletes) {
        // With a single row there is nothing to delete down to, so its button is disabled; from
        // two rows on all are enabled.
        button->setEnabled(m_rows.size() > 1);
        button->setToolTip(l10n.t(QStringLiteral("common.delete")));
    }
    // Sets the example hint again on the existing fields, so that it follows a language switch
    // without the rows being rebuilt.
    for (int i = 0; i < m_rowsColumn->count(); ++i)
        if (QWidget *line = m_rowsColumn->itemAt(i)->widget())
            if (auto *field = line->findChild<PosDecoratedField *>())
                field->setDecoration(PosSettingsUi::fieldDecoration(QString(), l10n.t(QStringLiteral("itemNotes.hintExample"))));
    m_saveBar->setBusy(m_saving);
    m_saveBar->button()->setText(l10n.t(QStringLiteral("itemNotes.saveTemplates")));
    // Mirrors two of the checks in save(): no save already running, and one successful load.
    m_saveBar->button()->setEnabled(!m_saving && m_loaded);
}

#include "moc_pos_item_note_presets_section.cpp"
