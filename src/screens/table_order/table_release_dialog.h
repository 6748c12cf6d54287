#pragma once

#include "widgets/pos_form_dialog.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class PosTextFieldWithKeyboard;
class QLabel;

enum class TableReleaseMode { closeEmpty, cancelOrder };

// Asks why a table is freed without payment: an empty table being closed (amber) or an order being
// cancelled (red). Answers the trimmed reason of at least 2 characters; sends nothing itself.
class TableReleaseDialog : public PosFormDialog
{
    Q_OBJECT

public:
    TableReleaseDialog(bool counterWording, TableReleaseMode mode, const QString &tableText, int itemsCount,
                       QWidget *parent = nullptr);

    // None when dismissed or when the context's window went away.
    static QCoro::Task<std::optional<QString>> show(QWidget *context, bool counterWording, TableReleaseMode mode,
                                                    QString tableText, int itemsCount = 0);

    QString title() const { return m_title; }
    PosTextFieldWithKeyboard *reasonField() const { return m_reason; }
    // The line count under the hint; none when it is not shown.
    QLabel *itemsLabel() const { return m_items; }
    PosStyledButton *confirmButton() const { return m_confirm; }
    PosStyledButton *backButton() const { return m_back; }

    void submit();

private:
    QString m_title;
    std::optional<QString> m_result;
    PosTextFieldWithKeyboard *m_reason;
    QLabel *m_items = nullptr;
    PosStyledButton *m_back;
    PosStyledButton *m_confirm;
};
