#pragma once

#include "widgets/pos_styled_button.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class PosTextFieldWithKeyboard;
class QLabel;
class TableOrderDialog;

enum class TableReleaseMode { closeEmpty, cancelOrder };

// Asks why a table is freed without payment: an empty table being closed (amber) or an order being
// cancelled (red). Answers the trimmed reason of at least 2 characters; sends nothing itself.
class TableReleaseDialog : public QWidget
{
    Q_OBJECT

public:
    TableReleaseDialog(bool counterWording, TableReleaseMode mode, const QString &tableText, int itemsCount,
                       QWidget *parent = nullptr);
    ~TableReleaseDialog() override;

    // None when dismissed or when the context's window went away.
    static QCoro::Task<std::optional<QString>> show(QWidget *context, bool counterWording, TableReleaseMode mode,
                                                    QString tableText, int itemsCount = 0);

    QString title() const { return m_title; }
    QString errorText() const;
    PosTextFieldWithKeyboard *reasonField() const { return m_reason; }
    // The line count under the hint; none when it is not shown.
    QLabel *itemsLabel() const { return m_items; }
    PosStyledButton *confirmButton() const { return m_confirm; }
    PosStyledButton *backButton() const { return m_back; }
    TableOrderDialog *frame() const { return m_frame; }

    void submit();

protected:
    bool event(QEvent *event) override;

private:
    void setError(const QString &text);

    QString m_title;
    std::optional<QString> m_result;
    TableOrderDialog *m_frame = nullptr;
    PosTextFieldWithKeyboard *m_reason;
    QLabel *m_error;
    QLabel *m_items = nullptr;
    QWidget *m_actions;
    PosStyledButton *m_back;
    PosStyledButton *m_confirm;
};
