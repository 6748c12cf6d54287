#pragma once

#include "widgets/pos_form_dialog.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class QLabel;

// Asks for the language and the currency of a bill printed at the table: five language chips and
// five currency tiles, starting at the interface language and the base currency. Shown on the
// kit's dialog frame with sizes of its own.
class ReceiptPrintDialog : public PosFormDialog
{
    Q_OBJECT

public:
    struct Answer
    {
        QString currency;
        QString lang;
    };

    // `compact`: lower chips and tiles with smaller gaps, for windows too low for the full ones.
    ReceiptPrintDialog(std::optional<int> partialLineCount, QString baseCode, QString baseName, QString baseSymbol,
                       bool compact = false, QWidget *parent = nullptr);

    static QCoro::Task<std::optional<Answer>> show(QWidget *context, QString baseCode, QString baseName,
                                                   QString baseSymbol, std::optional<int> partialLineCount);

    const QString &lang() const { return m_lang; }
    const QString &currency() const { return m_currency; }
    void setLang(const QString &code);
    void setCurrency(const QString &code);
    void submit();
    bool isCompact() const { return m_compact; }

    const QList<PosStyledButton *> &languageChips() const { return m_chips; }
    const QList<PosStyledButton *> &currencyTiles() const { return m_tiles; }
    QLabel *partialHint() const { return m_partial; }
    PosStyledButton *confirmButton() const { return m_confirm; }
    PosStyledButton *cancelButton() const { return m_cancel; }

private:
    void refresh();

    bool m_compact;
    QString m_lang;
    QString m_currency;
    QStringList m_langCodes;
    QStringList m_currencyCodes;
    QStringList m_currencyGlyphs;
    std::optional<Answer> m_result;
    QList<PosStyledButton *> m_chips;
    QList<PosStyledButton *> m_tiles;
    QLabel *m_partial = nullptr;
    PosStyledButton *m_cancel = nullptr;
    PosStyledButton *m_confirm = nullptr;
};
