#pragma once

#include "theme/pos_layout.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Calls back with the layout of a widget's window when the widget joins a window, when it is shown
// and whenever that window is resized, so that kit widgets read their sizes from the window they
// end up in (in a constructor a widget is still its own window). Follows the widget into another
// window.
class PosWindowWatch : public QObject
{
    Q_OBJECT

public:
    using Changed = std::function<void(const PosLayout &layout)>;

    // Dies with the widget.
    PosWindowWatch(QWidget *widget, Changed changed);

    // The layout of the window the widget is in now; the default layout while it is in none.
    PosLayout layout() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void attach();
    void notify();

    QWidget *m_widget;
    QPointer<QWidget> m_window;
    Changed m_changed;
};
