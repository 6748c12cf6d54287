#pragma once

#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// Placeholder values in the order given; each "{name}" in the text is replaced by the value, wrapped
// in a directional isolate (PosBidi::isolate).
using PosL10nParams = QList<QPair<QString, QVariant>>;

// The translator of one language.
class PosL10n
{
public:
    explicit PosL10n(PosLocale locale = PosLocale::ar)
        : m_locale(locale)
    {
    }

    PosLocale locale() const { return m_locale; }

    QString t(const QString &key, const PosL10nParams &params = {}) const;
    // The market-mode text of the key when it has one, else t(key).
    QString tMarket(const QString &key, const PosL10nParams &params = {}) const;
    // A count of things ("{n} items") with n filled in; for exactly one, the key's ".one" row when
    // the table holds it ("1 item").
    QString tCount(const QString &key, qint64 n) const;

    static QString fill(QString text, const PosL10nParams &params);

private:
    PosLocale m_locale;
};

// The display name of a table from its label.
QString posTableDisplay(const PosL10n &l10n, const QString &label);

// A table's label for a text that says the word for a table itself: trimmed, without directional
// isolates, and without that word in front in any interface language ("Table 6", "طاولة 6" and
// "Masa 6" give "6"). A label that is the word alone comes back as it is.
QString posTableLabelWithoutWord(const QString &label);
