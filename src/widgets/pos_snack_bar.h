#pragma once

#include <QFrame>
#include <QMargins>
#include <QString>
#include <QTimer>

class QLabel;

// The floating message at the bottom of a window: failures on the danger red, confirmations on
// dark grey. One at a time per window (a new one replaces the shown one); it hides itself after a
// while. The text is always plain: failures carry server text. Taps pass through it.
class PosSnackBar : public QFrame
{
    Q_OBJECT

public:
    enum class Kind { message, failure };

    static constexpr int defaultDurationMs = 4000;

    // The measures of a message, for a screen that fixes its own.
    struct Look
    {
        int durationMs = defaultDurationMs;
        QMargins padding{16, 12, 16, 12};
        // 0: centred, at most 560 wide; otherwise that width. Phones always span the window.
        int width = 0;
        int bottomMargin = 16;
        int phoneSideMargin = 8;
        int phoneBottomMargin = 8;
        // 0: as many lines as the text needs; otherwise cut with an ellipsis after that many.
        int maxLines = 0;
        const char *textRole = nullptr; // null: the kit's snack text
    };

    // Shows the text over the widget's window.
    static PosSnackBar *showMessage(QWidget *anyWidgetOfWindow, const QString &text,
                                    int durationMs = defaultDurationMs);
    static PosSnackBar *showFailure(QWidget *anyWidgetOfWindow, const QString &text,
                                    int durationMs = defaultDurationMs);
    static PosSnackBar *showMessage(QWidget *anyWidgetOfWindow, const QString &text, const Look &look);
    // The snack bar shown in the widget's window, or none.
    static PosSnackBar *current(const QWidget *anyWidgetOfWindow);

    Kind kind() const { return m_kind; }
    QString text() const;
    QColor background() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    PosSnackBar(QWidget *window, Kind kind, const QString &text, const Look &look);
    static PosSnackBar *show(QWidget *anyWidgetOfWindow, Kind kind, const QString &text, const Look &look);
    void place();

    Kind m_kind;
    Look m_look;
    QString m_text;
    QWidget *m_label;
    QTimer m_timer;
};
