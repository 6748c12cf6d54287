/*
 * Draws a two-language keyboard panel whose taps leave as signals; the layout and shift state
 * change only when the owner calls the setters. The rows of a layout are built the first time they
 * are asked for, then kept and hidden or shown on a switch. A chip or shift tap therefore only
 * asks: the button's own check mark is put back to the stored state, a signal goes out, and the
 * matching setter updates the view. Labels come from relabel(), measures from applySizes(), which
 * ends by relabelling.
 */
#include "widgets/pos_on_screen_keyboard.h"

#include "l10n/pos_l10n.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Round the keys, a little deeper at the bottom edge of the window.
constexpr QMargins kOskPadding{10, 8, 10, 10};
constexpr QMargins kOskCompactPadding{8, 6, 8, 8};

// Name of the dynamic property that keeps a character key's unshifted label. relabel() starts from
// it each time, so the shown text can go to upper case and back without loss.
const char *const kOskBaseText = "posKeyText";

// Spaces separate the keys, so a space cannot itself be listed; buildRows() adds the space key on
// its own. The text is read as UTF-8 because the Arabic letters take several bytes each.
QStringList oskSplit(const char *keys)
{
    return QString::fromUtf8(keys).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The character rows 1 to 3, the letters of row 4 and the punctuation of row 5.
struct OskLayoutKeys
{
    QList<QStringList> rows;
    QStringList row4;
    QStringList row5;
    // Stretch of the space key against 1 for each punctuation key. Arabic has two such keys and 4
    // shares, so space takes 4 of 6 parts of the row; Latin has three and 5 shares, so 5 of 8.
    int spaceShares;
};

OskLayoutKeys oskKeysOf(PosOnScreenKeyboardLayout layout)
{
    if (layout == PosOnScreenKeyboardLayout::arabic)
        return {{oskSplit("1 2 3 4 5 6 7 8 9 0"), oskSplit("ض ص ث ق ف غ ع ه خ ح ج"), oskSplit("ش س ي ب ل ا ت ن م ك")},
                oskSplit("ط ئ ء ؤ ر ى ة و ز ظ"),
                oskSplit("، ؟"),
                4};
    return {{oskSplit("1 2 3 4 5 6 7 8 9 0"), oskSplit("q w e r t y u i o p"), oskSplit("a s d f g h j k l @ .")},
            oskSplit("z x c v b n m"),
            oskSplit("_ - ."),
            5};
}

QHBoxLayout *oskRow(QVBoxLayout *into)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(PosPadding::none);
    into->addLayout(row);
    return row;
}

} // namespace

PosOnScreenKeyboard::PosOnScreenKeyboard(QWidget *parent)
    : QFrame(parent)
{
    setPosRole(this, PosRoles::oskPanel);
    // Neither the panel nor its keys take focus, so a tap leaves it with the field being typed
    // into.
    setFocusPolicy(Qt::NoFocus);
    setLayoutDirection(Qt::LeftToRight);

    m_root = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(PosPadding::none);
    header->setSpacing(PosSpace::small);
    header->addWidget(new PosIconView(PosIcons::keyboard, 20, posRoleColor(PosColorRole::accent), this));
    m_title = new PosElidedLabel(QString(), 1, this);
    setPosRole(m_title, PosRoles::oskTitle);
    header->addWidget(m_title, 1);
    m_arabicChip = new QPushButton(this);
    m_englishChip = new QPushButton(this);
    for (QPushButton *chip : {m_arabicChip, m_englishChip}) {
        setPosRole(chip, PosRoles::oskChip);
        chip->setCheckable(true);
        chip->setFocusPolicy(Qt::NoFocus);
        chip->setAutoDefault(false);
        header->addWidget(chip);
    }
    m_hide = PosKit::iconButton(PosIcons::keyboardHide, posRoleColor(PosColorRole::mutedText), 22, QString(), this);
    m_hide->setFocusPolicy(Qt::NoFocus);
    header->addWidget(m_hide);
    m_root->addLayout(header);

    connect(m_arabicChip, &QPushButton::clicked, this, [this] {
        // The click has already flipped the checkable chip, so syncChips() first restores both
        // marks from m_layout. Tapping the chip of the current layout thus changes nothing and
        // sends no signal.
        const bool wasLatin = m_layout == PosOnScreenKeyboardLayout::latin;
        syncChips();
        if (wasLatin)
            emit toggleLayoutRequested();
    });
    connect(m_englishChip, &QPushButton::clicked, this, [this] {
        const bool wasArabic = m_layout == PosOnScreenKeyboardLayout::arabic;
        syncChips();
        if (wasArabic)
            emit toggleLayoutRequested();
    });
    connect(m_hide, &QToolButton::clicked, this, &PosOnScreenKeyboard::hideRequested);

    // The rows go into m_root below the header, so the header must be added first. rows() leaves
    // new rows hidden, hence the show().
    rows(m_layout).widget->show();
    applySizes();
    syncChips();
    PosKit::onLanguage(this, [this](const PosL10n &l10n) { retranslate(l10n); });
}

// Returns the stored rows of a layout, building them on first use. Because this can create
// widgets, the const getters read m_arabic and m_latin directly instead.
PosOnScreenKeyboard::Rows &PosOnScreenKeyboard::rows(PosOnScreenKeyboardLayout layout)
{
    Rows &rows = layout == PosOnScreenKeyboardLayout::arabic ? m_arabic : m_latin;
    if (!rows.widget) {
        rows = buildRows(layout);
        m_root->addWidget(rows.widget);
        // An explicit hide keeps the parent layout from showing the new rows by itself when the
        // panel is already visible; the caller decides when they appear.
        rows.widget->hide();
    }
    return rows;
}

QPushButton *PosOnScreenKeyboard::characterKey(const QString &base, QWidget *parent)
{
    auto *key = new QPushButton(base, parent);
    setPosRole(key, m_compact ? PosRoles::oskKeyCompact : PosRoles::oskKey);
    key->setProperty(kOskBaseText, base);
    key->setFocusPolicy(Qt::NoFocus);
    key->setAutoDefault(false);
    key->setAutoRepeat(false);
    // The text's width hint is ignored, so keys with equal stretch get equal widths and a row can
    // shrink below the natural width of its labels.
    key->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    key->setMinimumWidth(0);
    // The text is read at the moment of the tap, so a key relabelled by shift sends what it shows:
    // "Q" rather than "q".
    connect(key, &QPushButton::clicked, this, [this, key] { emit keyPressed(key->text()); });
    return key;
}

QPushButton *PosOnScreenKeyboard::actionKey(const QString &glyph, QWidget *parent)
{
    auto *key = new QPushButton(parent);
    setPosRole(key, PosRoles::oskAction);
    key->setIcon(PosIcons::icon(glyph, posRoleColor(PosColorRole::text), posRoleColor(PosColorRole::accent)));
    key->setFocusPolicy(Qt::NoFocus);
    key->setAutoDefault(false);
    key->setAutoRepeat(false);
    // A letter's share of its row, never narrower than the action width (applySizes).
    key->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return key;
}

// Creates the widgets of one layout and returns pointers to them; the Qt parent owns the widgets,
// so the returned struct can be copied freely.
PosOnScreenKeyboard::Rows PosOnScreenKeyboard::buildRows(PosOnScreenKeyboardLayout layout)
{
    Rows built;
    built.widget = new QWidget(this);
    // Right to left places the first key of each Arabic row at the right edge, and backspace,
    // added last to row 4, at the left.
    built.widget->setLayoutDirection(layout == PosOnScreenKeyboardLayout::arabic ? Qt::RightToLeft : Qt::LeftToRight);
    auto *column = new QVBoxLayout(built.widget);
    column->setContentsMargins(PosPadding::none);
    const OskLayoutKeys keys = oskKeysOf(layout);
    for (const QStringList &keyRow : keys.rows) {
        QHBoxLayout *row = oskRow(column);
        for (const QString &k : keyRow) {
            QPushButton *key = characterKey(k, built.widget);
            built.characters << key;
            row->addWidget(key, 1);
        }
    }
    QHBoxLayout *row4 = oskRow(column);
    if (layout == PosOnScreenKeyboardLayout::latin) {
        built.shift = actionKey(PosIcons::shift, built.widget);
        built.shift->setCheckable(true);
        connect(built.shift, &QPushButton::clicked, this, [this] {
            // Goes through m_latin because the local struct is gone by the time of a click. The
            // click has toggled the key, so its mark is set back to the stored state and changes
            // only through setShiftActive().
            m_latin.shift->setChecked(m_shiftActive);
            emit shiftPressed();
        });
        row4->addWidget(built.shift, 1);
    }
    for (const QString &k : keys.row4) {
        QPushButton *key = characterKey(k, built.widget);
        built.characters << key;
        row4->addWidget(key, 1);
    }
    built.backspace = actionKey(PosIcons::backspace, built.widget);
    connect(built.backspace, &QPushButton::clicked, this, &PosOnScreenKeyboard::backspacePressed);
    row4->addWidget(built.backspace, 1);

    QHBoxLayout *row5 = oskRow(column);
    for (const QString &k : keys.row5) {
        QPushButton *key = characterKey(k, built.widget);
        built.characters << key;
        row5->addWidget(key, 1);
    }
    built.space = new QPushButton(built.widget);
    setPosRole(built.space, m_compact ? PosRoles::oskKeyCompact : PosRoles::oskKey);
    built.space->setFocusPolicy(Qt::NoFocus);
    built.space->setAutoDefault(false);
    built.space->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    built.space->setMinimumWidth(0);
    // Rows built after a language change take the stored text here; rows that already exist are
    // updated by retranslate().
    built.space->setText(m_spaceText);
    connect(built.space, &QPushButton::clicked, this, [this] { emit keyPressed(QStringLiteral(" ")); });
    row5->addWidget(built.space, keys.spaceShares);
    return built;
}

void PosOnScreenKeyboard::setKeyboardLayout(PosOnScreenKeyboardLayout layout)
{
    if (layout == m_layout)
        return;
    // Must come before m_layout changes, because rows() picks the old rows by it. They are only
    // hidden, so switching back reuses the same keys.
    rows(m_layout).widget->hide();
    m_layout = layout;
    setLayoutDirection(layout == PosOnScreenKeyboardLayout::arabic ? Qt::RightToLeft : Qt::LeftToRight);
    applySizes();
    relabel();
    rows(m_layout).widget->show();
    syncChips();
}

void PosOnScreenKeyboard::setShiftActive(bool active)
{
    if (active == m_shiftActive)
        return;
    m_shiftActive = active;
    relabel();
}

// Affects only whether the shift key is visible; the case of the letters still follows
// m_shiftActive.
void PosOnScreenKeyboard::setShiftAvailable(bool available)
{
    if (available == m_shiftAvailable)
        return;
    m_shiftAvailable = available;
    relabel();
}

void PosOnScreenKeyboard::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString PosOnScreenKeyboard::title() const
{
    return m_title->text();
}

void PosOnScreenKeyboard::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    applySizes();
}

QList<QPushButton *> PosOnScreenKeyboard::characterKeys() const
{
    const Rows &current = m_layout == PosOnScreenKeyboardLayout::arabic ? m_arabic : m_latin;
    return current.characters;
}

QPushButton *PosOnScreenKeyboard::shiftKey() const
{
    const Rows &current = m_layout == PosOnScreenKeyboardLayout::arabic ? m_arabic : m_latin;
    // isVisibleTo() tells whether the key would show once the panel does, so the answer is right
    // even while the panel is hidden. The result is null for Arabic, which has no shift key, and
    // while shift is unavailable.
    return current.shift && current.shift->isVisibleTo(this) ? current.shift : nullptr;
}

QPushButton *PosOnScreenKeyboard::backspaceKey() const
{
    return (m_layout == PosOnScreenKeyboardLayout::arabic ? m_arabic : m_latin).backspace;
}

QPushButton *PosOnScreenKeyboard::spaceKey() const
{
    return (m_layout == PosOnScreenKeyboardLayout::arabic ? m_arabic : m_latin).space;
}

void PosOnScreenKeyboard::retranslate(const PosL10n &l10n)
{
    m_arabicChip->setText(l10n.t(QStringLiteral("keyboard.layoutArabic")));
    m_englishChip->setText(l10n.t(QStringLiteral("keyboard.layoutEnglish")));
    m_hide->setToolTip(l10n.t(QStringLiteral("login.hideKeyboard")));
    m_spaceText = l10n.t(QStringLiteral("keyboard.space"));
    // Rows not built yet have no space key and are skipped.
    for (Rows *r : {&m_latin, &m_arabic}) {
        if (r->space)
            r->space->setText(m_spaceText);
    }
}

// Shift changes only the labels of the Latin letters; nothing is rebuilt.
void PosOnScreenKeyboard::relabel()
{
    Rows &current = rows(m_layout);
    // Shift may stay active while Arabic is shown; it has no effect on those labels and applies
    // again on return to Latin.
    const bool upper = m_shiftActive && m_layout == PosOnScreenKeyboardLayout::latin;
    for (QPushButton *key : std::as_const(current.characters)) {
        const QString base = key->property(kOskBaseText).toString();
        const QString shown = upper ? base.toUpper() : base;
        // Digits and punctuation are the same in upper case, so those keys are left untouched.
        if (key->text() != shown)
            key->setText(shown);
    }
    if (current.shift) {
        current.shift->setVisible(m_shiftAvailable);
        current.shift->setChecked(m_shiftActive);
    }
}

void PosOnScreenKeyboard::applySizes()
{
    const int height = keyHeight();
    const int gap = keyGap();
    const int actionWidth = m_compact ? 44 : 52;
    const int icon = m_compact ? 18 : 22;
    m_root->setContentsMargins(m_compact ? kOskCompactPadding : kOskPadding);
    m_root->setSpacing(gap + 2);
    const char *keyRole = m_compact ? PosRoles::oskKeyCompact : PosRoles::oskKey;
    for (Rows *r : {&m_latin, &m_arabic}) {
        if (!r->widget)
            continue;
        // The cast relies on buildRows() giving every rows widget a QVBoxLayout whose items are
        // the key rows.
        auto *column = static_cast<QVBoxLayout *>(r->widget->layout());
        column->setSpacing(gap);
        for (int i = 0; i < column->count(); ++i) {
            if (auto *row = column->itemAt(i)->layout())
                row->setSpacing(gap);
        }
        // Appending to a copy keeps the space key out of r->characters. relabel() would otherwise
        // blank it, as it carries no base text, and characterKeys() would report it.
        QList<QPushButton *> keys = r->characters;
        keys << r->space;
        for (QPushButton *key : std::as_const(keys)) {
            PosKit::setRole(key, keyRole);
            key->setFixedHeight(height);
        }
        // Shift is null in the Arabic rows. The minimum width set here keeps these icon keys from
        // shrinking with the letters when a row gets tight.
        for (QPushButton *action : {r->shift, r->backspace}) {
            if (!action)
                continue;
            action->setMinimumWidth(actionWidth);
            action->setFixedHeight(height);
            action->setIconSize(QSize(icon, icon));
        }
    }
    relabel();
}

// Makes the two chips mirror m_layout, so exactly one is checked. setChecked() does not emit
// clicked(), so this cannot set off another layout request.
void PosOnScreenKeyboard::syncChips()
{
    m_arabicChip->setChecked(m_layout == PosOnScreenKeyboardLayout::arabic);
    m_englishChip->setChecked(m_layout == PosOnScreenKeyboardLayout::latin);
}

#include "moc_pos_on_screen_keyboard.cpp"
