#pragma once

#include <QString>
#include <QWidget>

class PosProgressRing;
class QFrame;
class QLabel;

// What the shell shows while it signs out: the page dimmed under a card with a turning ring and
// "Signing out…", and a note when settlements still wait for the server. It covers the whole
// shell and keeps every tap off the page below it; it follows the shell's size.
class PosShellSignOutCover : public QWidget
{
    Q_OBJECT

public:
    explicit PosShellSignOutCover(QWidget *shell);

    // Plain text under the ring; an empty text hides it.
    void setNote(const QString &note);
    QLabel *titleLabel() const { return m_title; }
    QLabel *noteLabel() const { return m_note; }
    PosProgressRing *ring() const { return m_ring; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitCard();

    QFrame *m_card;
    PosProgressRing *m_ring;
    QLabel *m_title;
    QLabel *m_note;
};
