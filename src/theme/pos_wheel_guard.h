#pragma once

#include <QObject>

class QApplication;

// A wheel meant to scroll the page never changes a value on its way: sliders, spin boxes and combo
// boxes take wheel events only while they have the focus (a tap gives it), and pass the others on
// to the area that scrolls them. Installed once on the application.
class PosWheelGuard : public QObject
{
public:
    static void install(QApplication &app);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
