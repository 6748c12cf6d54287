#pragma once

#include "l10n/pos_locale.h"
#include "widgets/pos_form_dialog.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QList>

#include <optional>

class PosOverlay;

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

// The interface-language picker on the kit's dialog frame: the globe badge, the title and the close
// button, then one tile per language in the order ar, ku, fa, en, tr. Tapping a tile chooses it.
class PosLanguagePickerDialog : public PosFormDialog
{
    Q_OBJECT

public:
    explicit PosLanguagePickerDialog(PosLocale current, QWidget *parent = nullptr);

    // Shows the picker over the opener's window; none when it is closed without a choice, or when
    // the opener goes away meanwhile.
    static QCoro::Task<std::optional<PosLocale>> pick(QWidget *opener, PosLocale current);

    // Frames the picker and opens it over the opener's window.
    PosOverlay *openOver(QWidget *opener);

    QList<PosLanguageTile *> tiles() const { return m_tiles; }
    std::optional<PosLocale> chosen() const { return m_chosen; }

private:
    QList<PosLanguageTile *> m_tiles;
    std::optional<PosLocale> m_chosen;
};
