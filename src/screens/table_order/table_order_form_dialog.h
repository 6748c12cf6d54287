#pragma once

#include "widgets/pos_styled_button.h"

#include <QString>
#include <QWidget>

class PosOverlay;
class QHBoxLayout;
class QLabel;
class TableOrderDialog;

// What the order actions' small dialogs share: the kit's frame around the body and a row of
// buttons that never scrolls away, one error line under the input (shown until the input changes),
// and the overlay they end.
class TableOrderFormDialog : public QWidget
{
    Q_OBJECT

public:
    ~TableOrderFormDialog() override;

    // Empty while no error is shown.
    QString errorText() const;
    TableOrderDialog *frame() const { return m_frame; }

protected:
    explicit TableOrderFormDialog(QWidget *parent = nullptr);

    // A button of the bottom row, at least 46 high, taking `stretch` shares of the width.
    PosStyledButton *addAction(const QString &text, const PosButtonLook &look, const QString &objectName,
                               int stretch = 1);
    QHBoxLayout *actionRow() const;
    // Placed by the dialog under its input.
    QLabel *errorLabel() const { return m_error; }
    void setError(const QString &text);
    // Ends the dialog with its answer, or without one.
    void acceptDialog();
    void cancelDialog();
    // Frames the dialog (its content `contentWidth` wide plus the kit's padding, unless `maxWidth`
    // is given) and opens it over the context's window.
    PosOverlay *openFramed(QWidget *context, const QString &title, const QString &subtitle, const QString &glyph,
                           int contentWidth, double maxWidth = 0);

    bool event(QEvent *event) override;

private:
    TableOrderDialog *m_frame = nullptr;
    QWidget *m_actions;
    QLabel *m_error;
};
