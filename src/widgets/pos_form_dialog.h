#pragma once

#include "widgets/pos_elided_label.h"
#include "widgets/pos_styled_button.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class PosDialogFrame;
struct PosDialogSizing;
class PosOverlay;
class PosProgressRing;
class QHBoxLayout;

// The body of a dialog on the kit's frame, with what every dialog shares: a row of buttons that
// never scrolls away, one error line that the dialog places under its input, a busy state while a
// request runs, and the overlay it ends.
class PosFormDialog : public QWidget
{
    Q_OBJECT

public:
    ~PosFormDialog() override;

    // Empty while no error is shown.
    QString errorText() const;
    // Placed by the dialog under its input.
    PosElidedLabel *errorLabel() const { return m_error; }
    PosDialogFrame *frame() const { return m_frame; }
    bool isBusy() const { return m_busy; }

    // The looks of the action row: filled in a colour, or outlined (in the caption's colour unless
    // given).
    static PosButtonLook filledAction(const QColor &background);
    static PosButtonLook outlinedAction(const QColor &foreground, std::optional<QColor> border = std::nullopt);

    // Frames the dialog (its content `contentWidth` wide plus the frame's padding, unless `maxWidth`
    // is given) and opens it over the context's window (see PosDialogFrame::open).
    PosOverlay *openFramed(QWidget *context, const QString &title, const QString &subtitle, const QString &glyph,
                           int contentWidth, double maxWidth = 0, bool dismissOnBarrierTap = true,
                           bool dismissOnEscape = true);
    // The same, placed and capped as the sizing says (a dialog laid out for fixed heights).
    PosOverlay *openFramed(QWidget *context, const QString &title, const QString &subtitle, const QString &glyph,
                           double maxWidth, const PosDialogSizing &sizing);

protected:
    explicit PosFormDialog(QWidget *parent = nullptr);

    // A button of the bottom row, a finger high (unless `height` says otherwise), taking `stretch`
    // shares of the width.
    PosStyledButton *addAction(const QString &text, const PosButtonLook &look, const QString &objectName,
                               int stretch = 1, int height = 0);
    QHBoxLayout *actionRow() const;
    // What stays in view above the action row (a running total), `gap` above the row. Set once,
    // before the dialog is framed.
    void setActionFooter(QWidget *footer, int gap);
    void setError(const QString &text);
    // While busy the close button and the actions are off, and a ring, or the busy caption when
    // one is given, stands in place of the busy action's caption (the last action added, unless set).
    void setBusy(bool busy, const QString &busyCaption = QString());
    void setBusyAction(PosStyledButton *button) { m_busyAction = button; }
    // Ends the dialog with its answer, or without one.
    void acceptDialog();
    void cancelDialog();

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeRing();
    PosOverlay *frameUp(QWidget *context, const QString &title, const QString &subtitle, const QString &glyph,
                        double maxWidth, const PosDialogSizing &sizing);

    PosDialogFrame *m_frame = nullptr;
    QWidget *m_actions;
    // The footer and the action row together, when there is a footer.
    QWidget *m_fixed = nullptr;
    PosElidedLabel *m_error;
    bool m_busy = false;
    QPointer<PosStyledButton> m_busyAction;
    QString m_busyCaption;
    PosProgressRing *m_ring = nullptr;
};
