#pragma once

#include "widgets/pos_form_dialog.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QPlainTextEdit;

// Composes the note of one order line from the restaurant's preset notes, picked as chips, and a
// free text, joined with the Arabic comma.
class ItemNotePickerSheet : public PosFormDialog
{
    Q_OBJECT

public:
    struct Seed
    {
        // Presets found in the note, in their order there, each once.
        QStringList selected;
        QString freeText;
    };

    ItemNotePickerSheet(const QString &currentNote, const QStringList &presets, QWidget *parent = nullptr);

    // Opens the sheet over the context's window; the composed note (possibly empty: "none"
    // clears), or none when it was closed without a choice or the window went away.
    static QCoro::Task<std::optional<QString>> show(QWidget *context, QString currentNote,
                                                    std::optional<QString> itemName, QStringList presets);

    // The current note split at "،" and ",": parts equal to a trimmed preset are selected, the rest
    // is free text; a note of nothing but separators stays whole as free text.
    static Seed seedFromInitial(const QString &note, const QStringList &presets);
    // The selected presets in order, then the trimmed free text when not empty, joined with "، ".
    static QString buildNote(const QStringList &selected, const QString &freeText);

    const QStringList &selected() const { return m_selected; }
    // One chip per preset, in the presets' order; checked while selected.
    const QList<PosStyledButton *> &chips() const { return m_chips; }
    QPlainTextEdit *freeTextField() const { return m_free; }
    QPushButton *noneButton() const { return m_none; }
    QPushButton *confirmButton() const { return m_confirm; }

    void togglePreset(const QString &preset);

private:
    void refreshChips();
    void finish(const QString &note);

    QStringList m_presets;
    QStringList m_selected;
    std::optional<QString> m_result;

    QList<PosStyledButton *> m_chips;
    QPlainTextEdit *m_free;
    PosStyledButton *m_none;
    PosStyledButton *m_confirm;
};
