#pragma once

#include "theme/pos_metrics.h"
#include "widgets/pos_decorated_box.h"

#include <QColor>
#include <QHash>
#include <QString>

class PosLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

// The pieces the payment dialogs share: a summary box (caption at the start, value at the end),
// the amount fields, the number pad and the height of the row of cancel and continue.
namespace TableOrderTenderParts {

// A caption at the start and a value at the end, placed by hand rather than by a layout: a new
// value (every key typed) then moves the two labels inside the box and asks the dialog for a new
// layout only when the box's height changes.
class SummaryBoxWidget : public PosDecoratedBox
{
public:
    SummaryBoxWidget(const PosBoxLook &look, const QString &caption, const char *valueRole, QWidget *parent);

    QLabel *caption() const { return m_caption; }
    QLabel *value() const { return m_value; }
    void setMargins(const QMargins &margins);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int captionWidthFor(int width) const;
    int captionHeightFor(int captionWidth) const;
    void placeLabels();

    QLabel *m_caption = nullptr;
    QLabel *m_value = nullptr;
    QMargins m_margins = PosPadding::box;
    static constexpr int spacing = PosSpace::small;
    // The wrapped caption's height by width: shaping it again for every value would cost more
    // than the rest of a key.
    mutable QHash<int, int> m_captionHeights;
};

// Off-white with a line-grey outline, or the green tint of a change box.
SummaryBoxWidget *summaryBox(const QString &caption, const char *valueRole, bool greenTint, QWidget *parent);

// An amount field: left to right (a number), asking for the system's numeric keyboard only when no
// on-screen pad is shown.
void prepareAmountField(QLineEdit *field, bool padShown);

// How a payment dialog sizes its pad and gaps for the window it opens on.
struct Sizing
{
    // Every size class but phone.
    bool padShown = true;
    // The compact size class: its smaller captions and figures.
    bool compact = false;
    // A window under 900 high with the pad shown (tills of 768 or 800 rows), where the full pad
    // pushes its last row below the dialog's height cap.
    bool shortWindow = false;
    // The compact pad and gaps: on compact windows and on short ones.
    bool tight = false;
    // A window under 768 rows (the terminal's window on screens of 800 x 600, 1024 x 768,
    // 1366 x 768 and 1280 x 800): under the fields the pad would push its last row or the fields
    // out of sight, so it stands beside them and the dialog takes the width instead.
    bool padBeside = false;
};
Sizing sizingFor(const PosLayout &layout);

// The widest a payment dialog grows with its pad beside the fields (the window's 94 % caps it).
inline constexpr double padBesideMaxWidth = 760;

// The body's column of fields, laid on the dialog; with the pad beside them, the start of a row
// that placePad ends. Give `column` a stretch at its end then.
QVBoxLayout *bodyColumn(QWidget *dialog, const Sizing &sizing);
// The pad under the fields of `column`, or beside them.
void placePad(QWidget *dialog, QVBoxLayout *column, QWidget *pad, const Sizing &sizing);
// A blank line as high as a note under the change: shown while no note is, so that a note coming
// or going (the first key typed) moves nothing under the cashier's finger.
QLabel *noteRoom(QWidget *parent);

// The height of the cancel and confirm buttons: lower on compact windows, where the pad takes the room.
int actionHeight(bool compact);

} // namespace TableOrderTenderParts
