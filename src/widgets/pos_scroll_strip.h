#pragma once

#include <QAbstractButton>
#include <QScrollArea>

class QVariantAnimation;

// A row of controls that scrolls sideways when it is wider than its room: under a finger drag
// (kinetic), under the wheel turned either way, and a page at a time from a chevron at each edge,
// shown while more controls lie beyond that edge. The chevrons stand in room of their own beside the
// row; a control that the edge of the room cuts hides behind the chevron there, which widens over
// it, so a control is either whole in sight or not in sight at all.
class PosScrollStrip : public QScrollArea
{
    Q_OBJECT

public:
    // The chevron at one edge of the strip.
    class Sign : public QAbstractButton
    {
    public:
        Sign(bool atStart, QWidget *parent);
        bool atStart() const { return m_atStart; }
        QSize sizeHint() const override;

    protected:
        void paintEvent(QPaintEvent *event) override;
        // A drag that starts on the chevron (or on the control hidden behind it) scrolls the
        // strip as it does on the row; only a tap pages.
        void mousePressEvent(QMouseEvent *event) override;
        void mouseMoveEvent(QMouseEvent *event) override;
        void mouseReleaseEvent(QMouseEvent *event) override;

    private:
        bool m_atStart;
        // A drag from the chevron: where it started and the strip's place then.
        bool m_dragged = false;
        double m_pressX = 0;
        int m_pressValue = 0;
    };

    static constexpr int signWidth = 24;

    explicit PosScrollStrip(QWidget *parent = nullptr);

    // The row of controls; the strip takes it over.
    void setRow(QWidget *row);
    // The row is wider than the strip.
    bool overflows() const { return m_overflows; }
    // More controls lie beyond the start (left, or right on a right-to-left page) or the end.
    bool moreAtStart() const;
    bool moreAtEnd() const;
    Sign *startSign() const { return m_start; }
    Sign *endSign() const { return m_end; }
    // Scrolls by most of a strip's width toward the start (negative) or the end (positive).
    void page(int pages);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void fit();
    void refreshSigns();
    // A drag from a chevron ends with the control it brought to the strip's edge whole in sight.
    void wholeToward(bool towardStart);

    Sign *m_start;
    Sign *m_end;
    QVariantAnimation *m_glide;
    bool m_overflows = false;
};
