#pragma once

#include <QFrame>
#include <QString>
#include <QTimer>

class QLabel;

// The floating message at the bottom of a window: failures on the danger red, confirmations on
// dark grey. One at a time per window (a new one replaces the shown one); it hides itself after a
// while. The text is always plain: failures carry server text.
class PosSnackBar : public QFrame
{
    Q_OBJECT

public:
    enum class Kind { message, failure };

    static constexpr int defaultDurationMs = 4000;

    // Shows the text over the widget's window.
    static PosSnackBar *showMessage(QWidget *anyWidgetOfWindow, const QString &text,
                                    int durationMs = defaultDurationMs);
    static PosSnackBar *showFailure(QWidget *anyWidgetOfWindow, const QString &text,
                                    int durationMs = defaultDurationMs);
    // The snack bar shown in the widget's window, or none.
    static PosSnackBar *current(const QWidget *anyWidgetOfWindow);

    Kind kind() const { return m_kind; }
    QString text() const;
    QColor background() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    PosSnackBar(QWidget *window, Kind kind, const QString &text, int durationMs);
    static PosSnackBar *show(QWidget *anyWidgetOfWindow, Kind kind, const QString &text, int durationMs);
    void place();

    Kind m_kind;
    QLabel *m_label;
    QTimer m_timer;
};
