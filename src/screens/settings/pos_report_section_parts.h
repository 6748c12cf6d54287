#pragma once

#include "theme/pos_color_role.h"

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

// The pieces the report sections share: plain-text labels of a given size and colour, painted
// tags, white cards, the headline card and the cards that open on a tap.

// A plain-text label of the page's direction with its own size and weight, coloured by the style
// sheet's text role for `colour`.
QLabel *reportSectionLabel(const QString &text, int pixelSize, QFont::Weight weight, PosColorRole colour,
                           QWidget *parent = nullptr);
// Gives a label the text role for `colour` at once, so that its colour holds before it is first shown.
void reportSectionColour(QWidget *widget, PosColorRole colour);
// A money label laid out for the page's direction; a text that already holds isolates (payment
// lines) stays as it is.
QString reportAmountText(const QString &money, Qt::LayoutDirection direction);

struct ReportTagLook
{
    QColor foreground;
    QColor background;
    std::optional<QColor> border;
};

// A small tag with soft corners: an optional glyph and one line of plain text.
class ReportTag : public QWidget
{
    Q_OBJECT

public:
    ReportTag(const QString &glyph, const QString &text, const ReportTagLook &look, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    void setText(const QString &text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_glyph;
    QString m_text;
    QFont m_font;
    ReportTagLook m_look;
};

// A white card with a light border and rounded corners; optionally a strip of colour on top.
class ReportCard : public QFrame
{
    Q_OBJECT

public:
    explicit ReportCard(QWidget *parent = nullptr, std::optional<QColor> strip = std::nullopt);
    void setStrip(std::optional<QColor> strip);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QColor> m_strip;
};

// The top of every report section: a scrolling settings page filling `owner`, whose column starts
// with the period filter and a 14-pixel gap. Returns the column; the page and filter through the
// pointers.
class PosPeriodFilterBar;
class QScrollArea;
QVBoxLayout *reportSectionPage(QWidget *owner, QScrollArea **scroll, PosPeriodFilterBar **filter);

// A thin line across its parent.
QWidget *reportDivider(QWidget *parent = nullptr, bool vertical = false);

// A section whose answer did not read shows, in place of its figures and lists (`parts`, hidden
// meanwhile), the error with a retry, put into `column` before `before`; the period filter stays.
// Made anew on every update (the language may have changed): `shown` is the last one, deleted here;
// returns the new one, or none when the answer reads (the parts are shown again).
class PosAppErrorState;
PosAppErrorState *reportUnreadablePanel(PosAppErrorState *shown, bool unreadable, QVBoxLayout *column, QWidget *before,
                                        const QList<QWidget *> &parts, const std::function<void()> &retry);

// The headline card of a section, updated in place: caption, large value, a count line and the
// period in the accent colour when given.
class ReportHeadline : public ReportCard
{
    Q_OBJECT

public:
    explicit ReportHeadline(PosColorRole accent, QWidget *parent = nullptr);
    void setTexts(const QString &caption, const QString &value, const QString &note, const QString &period);
    QLabel *caption() const { return m_caption; }
    QLabel *value() const { return m_value; }
    QLabel *note() const { return m_note; }
    QLabel *period() const { return m_period; }
    // The end side of the card, for buttons.
    QVBoxLayout *endColumn() const { return m_end; }

private:
    QLabel *m_caption;
    QLabel *m_value;
    QLabel *m_note;
    QLabel *m_period;
    QVBoxLayout *m_end;
};

// A white card that opens and closes on a tap on its head: a round badge with an icon, a bold
// title, a line under it, end-side widgets, and a body shown only while open.
class ReportFoldCard : public ReportCard
{
    Q_OBJECT

public:
    ReportFoldCard(const QString &glyph, const QString &title, const QString &subtitle, bool open,
                   QWidget *parent = nullptr);
    bool isOpen() const { return m_open; }
    void setOpen(bool open);
    QWidget *head() const { return m_head; }
    QWidget *body() const { return m_body; }
    QVBoxLayout *bodyColumn() const { return m_bodyColumn; }
    void addEndWidget(QWidget *widget);
    QString glyph() const { return m_glyph; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_glyph;
    bool m_open;
    QWidget *m_head;
    class QHBoxLayout *m_headRow;
    QWidget *m_body;
    QVBoxLayout *m_bodyColumn;
};

// A tonal button with an icon: accent text on a light accent tint.
class PosStyledButton;
PosStyledButton *reportTonalButton(const QString &glyph, const QString &text, QWidget *parent = nullptr);
PosStyledButton *reportTextButton(const QString &glyph, const QString &text, QWidget *parent = nullptr);
