#pragma once

#include "screens/pos_shell_tab.h"

#include <QList>
#include <QWidget>

class QButtonGroup;
class QToolButton;
class PosWindowWatch;

// The shell's bottom navigation bar: one destination per tab, the online-orders one with a badge
// of the pending orders shown only above 0.
class PosShellNavBar : public QWidget
{
    Q_OBJECT

public:
    PosShellNavBar(QList<PosShellTab> tabs, QWidget *parent = nullptr);

    void setSelectedIndex(int index);
    int selectedIndex() const;
    void setPendingCount(qint64 count);
    qint64 pendingCount() const { return m_pending; }

    QToolButton *destination(int index) const;
    // The badge's text as drawn; empty while it is hidden.
    QString badgeText() const;

signals:
    // A destination was tapped (also the one already selected).
    void destinationChosen(int index);

private:
    void retranslate();

    QList<PosShellTab> m_tabs;
    QList<QToolButton *> m_buttons;
    QButtonGroup *m_group;
    PosWindowWatch *m_watch;
    qint64 m_pending = 0;
};
