#pragma once

#include "theme/pos_layout.h"

#include <QColor>
#include <QFrame>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class PosElidedLabel;
class PosIconView;
class PosOverlay;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// How the frame's head is drawn.
enum class PosDialogHead {
    standard, // the badge, the title in large type and the close button; the subtitle under them
    caption,  // a white band ruled off from a light grey body: the badge on a grey tile, a small grey
              // title above the subtitle (a name) in large type
    band,     // the same on a band shading into the accent red, in white
};

// Where a dialog departs from the frame's own place in the window: choices laid out for fixed
// heights need their own insets and caps. What is left empty follows the frame.
struct PosDialogSizing
{
    // Least distance between the dialog and the window's edges.
    std::function<QMargins(const PosLayout &)> insets;
    // Largest dialog size; the insets still apply.
    std::function<QSize(const PosLayout &)> maxSize;
    // See PosDialogFrame::setDense.
    bool dense = false;
    // Up to its largest width on a desktop window too, not the desktop's narrow share: for a body
    // that sets its fields and a pad side by side.
    bool wide = false;
    bool dismissOnBarrierTap = true;
    bool dismissOnEscape = true;
    PosDialogHead head = PosDialogHead::standard;
};

// The one frame of the terminal's dialogs: an icon badge, the title and a close button, a
// subtitle line, the body (scrolling when too tall) and optional actions that never scroll away.
// Sizes follow the window's size class, read when shown and on resize.
class PosDialogFrame : public QFrame
{
    Q_OBJECT

public:
    // Without a glyph there is no badge.
    PosDialogFrame(const QString &title, const QString &subtitle, const QString &iconGlyph, QWidget *body,
                   QWidget *actions = nullptr, double maxWidth = 440, QWidget *parent = nullptr);

    // Opens the dialog in an overlay over the opener's window (black at 35 % behind it; a tap
    // beside it and Escape cancel where allowed, the close button always). Await its answer with
    // PosOverlay::result.
    PosOverlay *open(QWidget *opener, bool dismissOnBarrierTap = true, bool dismissOnEscape = true);
    // The same, placed and capped as the sizing says.
    PosOverlay *open(QWidget *opener, const PosDialogSizing &sizing);

    // Phone: 96 % of the window width, whatever maxWidth says; otherwise the smaller of maxWidth and
    // the layout's dialog width at 94 % (half the window, at most 440, on desktops).
    static double maxWidthFor(const PosLayout &layout, double maxWidth, bool wide = false);
    // 94 % of the window height on phone and compact windows, 88 % on desktops.
    static double maxHeightFor(const PosLayout &layout);
    // Black at 35 %, behind the dialog.
    static QColor barrierColor();
    // Least distance between the dialog and the window's edges.
    static QMargins insetPadding(const PosLayout &layout);
    // The platform's back (a mouse's back button, Alt+Left) while a dialog is open in the window:
    // the topmost one closes as its close button would (not while that is off: a request runs),
    // or as Escape would when it has no frame. False when no dialog is open.
    static bool closeTopForBack(const QWidget *anyWidgetOfWindow);
    // Between the dialog's edge and its content.
    static QMargins contentPadding(const PosLayout &layout);

    // On a short desktop window, a tall body gets the compact windows' gaps and the phone's
    // padding above and below, so that it fits without scrolling. Off by default.
    void setDense(bool dense);
    bool isDense() const { return m_dense; }
    // Set once, before the frame is shown.
    void setHead(PosDialogHead head);
    PosDialogHead head() const { return m_head; }
    // The caption or band behind the head, in the frame's coordinates; empty for the standard head.
    QRect headBand() const;

    // Adds a control at the end of the row of actions under the body, made on first use; it takes
    // `stretch` shares of the row's width.
    void addAction(QWidget *action, int stretch = 0);

    QWidget *body() const { return m_body; }
    QWidget *actions() const { return m_actions; }
    QToolButton *closeButton() const { return m_close; }
    QScrollArea *scrollArea() const { return m_scroll; }
    double maxWidth() const { return m_maxWidth; }

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void attachBody() const;
    void attachActions(QWidget *actions);

    void applyLayout(const PosLayout &layout);

    double m_maxWidth;
    bool m_wide = false;
    PosLayout m_layout;
    int m_sizeIndex = -1;
    bool m_dense = false;
    PosDialogHead m_head = PosDialogHead::standard;
    QVBoxLayout *m_column;
    QHBoxLayout *m_headRow;
    QVBoxLayout *m_titles;
    PosIconView *m_badge;
    QLabel *m_title;
    PosElidedLabel *m_subtitle;
    QToolButton *m_close;
    QScrollArea *m_scroll;
    QWidget *m_body;
    mutable bool m_bodyAttached = false;
    QWidget *m_actions = nullptr;
};
