#pragma once

#include <QObject>

// Something a test opens by hand: a coroutine awaits `opened` and goes on when the test says so.
class TestGate : public QObject
{
    Q_OBJECT
public:
    void open() { emit opened(); }
signals:
    void opened();
};
