#pragma once

#include "l10n/pos_locale.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QFrame>
#include <QList>

#include <optional>

class PosIconView;
class QLabel;

// One language of the picker: its code badge, its native name and a mark, the whole tile laid out
// in that language's own direction.
class PosLanguageTile : public QAbstractButton
{
    Q_OBJECT

public:
    PosLanguageTile(PosLocale locale, bool current, QWidget *parent = nullptr);

    PosLocale locale() const { return m_locale; }
    bool isCurrent() const { return m_current; }

    // "AR", "KU", "FA", "EN", "TR".
    static QString badgeText(PosLocale locale);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PosLocale m_locale;
    bool m_current;
};

// The interface-language picker: a header with the globe badge, the title and a close button, then
// one tile per language in the order ar, ku, fa, en, tr. Tapping a tile chooses it.
class PosLanguagePickerDialog : public QFrame
{
    Q_OBJECT

public:
    explicit PosLanguagePickerDialog(PosLocale current, QWidget *parent = nullptr);

    // Shows the picker over the opener's window; none when it is closed without a choice, or when
    // the opener goes away meanwhile.
    static QCoro::Task<std::optional<PosLocale>> pick(QWidget *opener, PosLocale current);

    QList<PosLanguageTile *> tiles() const { return m_tiles; }
    std::optional<PosLocale> chosen() const { return m_chosen; }
    // As wide as the picker may be; the overlay narrows it on small windows.
    QSize sizeHint() const override;

private:
    QList<PosLanguageTile *> m_tiles;
    std::optional<PosLocale> m_chosen;
};
