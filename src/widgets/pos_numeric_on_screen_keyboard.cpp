/*
 * Builds a fixed pad of digit, point and backspace keys and reports taps through signals, without
 * storing what was typed. The constructor makes the keys once, then hands over to applySizes(),
 * which sets the measures and roles that depend on the compact flag. Later calls to setCompact()
 * run that same step again on the existing keys, so pointers handed out by keys() and
 * backspaceKey() stay the same. An empty title hides its label.
 */
#include "widgets/pos_numeric_on_screen_keyboard.h"

#include "theme/pos_color_role.h"
#include "theme/pos_theme.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"

#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

PosNumericOnScreenKeyboard::PosNumericOnScreenKeyboard(const QString &title, bool compact, QWidget *parent)
    : QFrame(parent)
    , m_compact(compact)
{
    setPosRole(this, PosRoles::numPad);
    setFocusPolicy(Qt::NoFocus);
    setLayoutDirection(Qt::LeftToRight);
    m_root = new QVBoxLayout(this);
    m_title = new PosElidedLabel(title, 1, this);
    m_title->setHorizontalAlignment(Qt::AlignHCenter);
    setPosRole(m_title, PosRoles::numTitle);
    m_root->addWidget(m_title);
    m_grid = new QGridLayout;
    m_root->addLayout(m_grid);

    const QStringList labels = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                                QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"),
                                QStringLiteral("."), QStringLiteral("0")};
    for (int i = 0; i < labels.size(); ++i) {
        auto *key = new QPushButton(labels.at(i), this);
        key->setFocusPolicy(Qt::NoFocus);
        key->setAutoDefault(false);
        key->setAutoRepeat(false);
        // With the width hint ignored and no minimum, the equal column stretches alone decide the
        // width, so a wide label cannot push its column out.
        key->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        key->setMinimumWidth(0);
        const QString text = labels.at(i);
        connect(key, &QPushButton::clicked, this, [this, text] { emit keyPressed(text); });
        // Index 9 (".") lands in row 3, column 0 and index 10 ("0") in row 3, column 1, which
        // leaves column 2 of that row for backspace.
        m_grid->addWidget(key, i / 3, i % 3);
        m_keys << key;
    }
    m_backspace = new QPushButton(this);
    m_backspace->setIcon(PosIcons::icon(PosIcons::backspace, posRoleColor(PosColorRole::text)));
    m_backspace->setFocusPolicy(Qt::NoFocus);
    m_backspace->setAutoDefault(false);
    m_backspace->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_backspace->setMinimumWidth(0);
    connect(m_backspace, &QPushButton::clicked, this, &PosNumericOnScreenKeyboard::backspacePressed);
    m_grid->addWidget(m_backspace, 3, 2);
    for (int c = 0; c < 3; ++c)
        m_grid->setColumnStretch(c, 1);
    applySizes();
}

void PosNumericOnScreenKeyboard::setTitle(const QString &title)
{
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
}

QString PosNumericOnScreenKeyboard::title() const
{
    return m_title->text();
}

void PosNumericOnScreenKeyboard::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    applySizes();
}

// Needs the title, the layouts and all keys to exist, so the constructor calls it last. It also
// hides an empty title at start-up, since the constructor does not go through setTitle().
void PosNumericOnScreenKeyboard::applySizes()
{
    const int gap = m_compact ? 4 : 8;
    const int margin = m_compact ? 8 : 10;
    m_root->setContentsMargins(margin, margin, margin, margin);
    m_root->setSpacing(gap);
    m_grid->setSpacing(gap);
    const char *role = m_compact ? PosRoles::numKeyCompact : PosRoles::numKey;
    for (QPushButton *key : std::as_const(m_keys)) {
        PosKit::setRole(key, role);
        key->setFixedHeight(keyHeight());
    }
    PosKit::setRole(m_backspace, role);
    m_backspace->setFixedHeight(keyHeight());
    const int icon = m_compact ? 18 : 22;
    m_backspace->setIconSize(QSize(icon, icon));
    m_title->setVisible(!m_title->text().isEmpty());
}

#include "moc_pos_numeric_on_screen_keyboard.cpp"
