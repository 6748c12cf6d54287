/*
 * Splits an existing note into chosen presets and free text, lets the user change both, and joins
 * them back into one string. show() creates the sheet, opens it in an overlay and suspends; either
 * action button goes through finish(), which stores the answer in m_result, and the overlay's
 * callback reads it from there. m_selected decides which presets are on, and the chips are set
 * from it after each change. seedFromInitial() and buildNote() are opposite steps that work on
 * their arguments alone, so the note string is the sole record of what was picked.
 */
#include "screens/table_order/item_note_picker_sheet.h"

#include "screens/table_order/table_order_dialog_looks.h"
#include "l10n/pos_locale_controller.h"
#include "theme/pos_color_role.h"
#include "theme/pos_layout.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_flow_layout.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_styled_button.h"
#include "widgets/pos_dialog_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

const QString kNoteSheetGlyph = QStringLiteral("notes");
constexpr int kNoteSheetContentWidth = 460;
// Begins with one of the two characters that seedFromInitial() splits at, so a joined note can be
// taken apart again at the same places. Change both together.
const QString kNoteJoiner = QStringLiteral("، ");

PosButtonLook noteChipLook(bool selected)
{
    if (selected) {
        return PosButtonLook{posRoleColor(PosColorRole::accent, 0.15), posRoleColor(PosColorRole::accent),
                             posRoleColor(PosColorRole::accent), 8, 8, 12};
    }
    return PosButtonLook{posRoleColor(PosColorRole::softGround), posRoleColor(PosColorRole::text),
                         posRoleColor(PosColorRole::line), 8, 8, 12};
}

} // namespace

ItemNotePickerSheet::ItemNotePickerSheet(const QString &currentNote, const QStringList &presets, QWidget *parent)
    : PosFormDialog(parent)
    , m_presets(presets)
{
    const PosL10n &l10n = posL10n();
    setObjectName(QStringLiteral("itemNotePicker"));
    // Split before any widget exists, because the chips and the free field both start from it.
    // With the presets "spicy" and "no onion", the note "spicy, extra sauce" selects "spicy" and
    // leaves "extra sauce" as free text.
    const Seed seed = seedFromInitial(currentNote, presets);
    m_selected = seed.selected;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(PosPadding::none);
    column->setSpacing(PosSpace::regular);
    // Without presets m_chips stays empty, and the free text field alone makes up the form.
    if (!presets.isEmpty()) {
        auto *hint = PosKit::label(l10n.t(QStringLiteral("note.hint")), PosRoles::optionSubtitle, this);
        PosKit::setAlignment(hint, Qt::AlignHCenter);
        hint->setWordWrap(true);
        column->addWidget(hint);
        auto *chips = new QWidget(this);
        chips->setObjectName(QStringLiteral("notePresets"));
        auto *flow = new PosFlowLayout(chips, PosSpace::small, PosSpace::small);
        flow->setCentred(true);
        for (const QString &preset : presets) {
            auto *chip = new PosStyledButton(preset, noteChipLook(false), chips);
            chip->setObjectName(QStringLiteral("notePreset"));
            // A checkable button flips its own state on a click. refreshChips() sets the state
            // again from m_selected afterwards, so the two cannot drift apart.
            chip->setCheckable(true);
            chip->setAutoDefault(false);
            chip->setMinimumHeight(PosTap::minimum);
            flow->addWidget(chip);
            m_chips.append(chip);
            // The preset is copied into the lambda, since the loop's reference is good only as
            // long as the caller's list lives.
            connect(chip, &QPushButton::clicked, this, [this, preset] { togglePreset(preset); });
        }
        column->addWidget(chips);
    }
    m_free = new QPlainTextEdit;
    m_free->setObjectName(QStringLiteral("noteFreeText"));
    m_free->setPlainText(seed.freeText);
    column->addWidget(TableOrderDialogLooks::noteField(m_free, QString(), l10n.t(QStringLiteral("note.manual")), 2, this));

    m_none = addAction(l10n.t(QStringLiteral("note.none")),
                       TableOrderDialogLooks::secondaryAction(), QStringLiteral("noteNone"));
    m_confirm = addAction(l10n.t(QStringLiteral("common.confirm")), TableOrderDialogLooks::primaryAction(),
                          QStringLiteral("confirm"));
    // Ignores what is selected or typed. The empty string is still an answer, unlike the nullopt
    // that stays in m_result when neither button is pressed.
    connect(m_none, &QPushButton::clicked, this, [this] { finish(QString()); });
    // The free text is read at the click, so the field needs no change signal of its own.
    connect(m_confirm, &QPushButton::clicked, this, [this] { finish(buildNote(m_selected, m_free->toPlainText())); });
    refreshChips();
}

// The arguments are taken by value: a coroutine keeps its own copies of them, which stay valid
// while it is suspended.
QCoro::Task<std::optional<QString>> ItemNotePickerSheet::show(QWidget *context, QString currentNote,
                                                              std::optional<QString> itemName, QStringList presets)
{
    if (!context)
        co_return std::nullopt;
    const PosL10n &l10n = posL10n();
    const QString title = itemName ? l10n.t(QStringLiteral("note.titleItem"), {{QStringLiteral("name"), *itemName}})
                                   : l10n.t(QStringLiteral("note.title"));
    auto *sheet = new ItemNotePickerSheet(currentNote, presets);
    PosOverlay *overlay = sheet->openFramed(context, title, QString(), kNoteSheetGlyph, kNoteSheetContentWidth);
    sheet->frame()->setObjectName(QStringLiteral("itemNotePickerFrame"));
    // The sheet can be destroyed before the callback runs. A QPointer turns null with its object,
    // and the answer is then nullopt instead of a read from freed memory.
    QPointer<ItemNotePickerSheet> alive = sheet;
    QCoro::Task<std::optional<QString>> answer = PosOverlay::result<QString>(
        overlay, [alive]() -> std::optional<QString> { return alive ? alive->m_result : std::nullopt; });
    co_return co_await std::move(answer);
}

ItemNotePickerSheet::Seed ItemNotePickerSheet::seedFromInitial(const QString &note, const QStringList &presets)
{
    Seed seed;
    const QString trimmed = note.trimmed();
    if (trimmed.isEmpty())
        return seed;
    static const QRegularExpression separators(QStringLiteral("[،,]"));
    // Keeps the same indexes as presets, so a match found here leads back to the preset in its
    // original spelling.
    QStringList trimmedPresets;
    for (const QString &p : presets)
        trimmedPresets.append(p.trimmed());
    QStringList rest;
    // Doubled or trailing separators give empty parts, which are dropped: "a,,b," yields "a" and
    // "b".
    for (const QString &raw : trimmed.split(separators)) {
        const QString part = raw.trimmed();
        if (part.isEmpty())
            continue;
        // The match is exact and case-sensitive, and the first of two equal presets wins.
        const qsizetype at = trimmedPresets.indexOf(part);
        if (at < 0) {
            rest.append(part);
            continue;
        }
        // Selected as the preset itself, so that its chip shows it.
        const QString &preset = presets.at(at);
        // A preset repeated in the note is kept once. togglePreset() removes a single entry per
        // tap, so a second one would leave the chip selected.
        if (!seed.selected.contains(preset))
            seed.selected.append(preset);
    }
    // Unmatched parts are rejoined with the one joiner, so "x,y" comes back as "x، y".
    seed.freeText = rest.join(kNoteJoiner);
    if (rest.isEmpty() && seed.selected.isEmpty())
        seed.freeText = trimmed;
    return seed;
}

// "spicy" and "no onion" with the free text " well done " give "spicy، no onion، well done".
// Nothing selected and blank text give an empty note, the same answer as the none button.
QString ItemNotePickerSheet::buildNote(const QStringList &selected, const QString &freeText)
{
    QStringList parts = selected;
    const QString free = freeText.trimmed();
    if (!free.isEmpty())
        parts.append(free);
    return parts.join(kNoteJoiner);
}

void ItemNotePickerSheet::togglePreset(const QString &preset)
{
    // removeOne() reports whether it found the preset, so one call both tests and removes. A newly
    // chosen preset goes to the end: the note lists presets in the order they were picked, not in
    // the chips' order.
    if (!m_selected.removeOne(preset))
        m_selected.append(preset);
    refreshChips();
}

void ItemNotePickerSheet::refreshChips()
{
    // m_chips and m_presets run in parallel, one chip appended per preset in list order, so one
    // index serves both.
    for (int i = 0; i < m_chips.size(); ++i) {
        const bool selected = m_selected.contains(m_presets.at(i));
        m_chips.at(i)->setChecked(selected);
        m_chips.at(i)->setLook(noteChipLook(selected));
        m_chips.at(i)->setGlyph(QStringLiteral("check"), 16);
        m_chips.at(i)->setGlyphVisible(selected);
    }
}

void ItemNotePickerSheet::finish(const QString &note)
{
    // Must be set before the dialog is accepted, because accepting ends the wait in show(), whose
    // callback then reads this value.
    m_result = note;
    acceptDialog();
}

#include "moc_item_note_picker_sheet.cpp"
