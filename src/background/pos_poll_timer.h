#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

// The one-shot timer of a poller. Pollers take it from a factory, so that tests fire it by hand
// instead of waiting.
class PosPollTimer : public QObject
{
    Q_OBJECT

public:
    explicit PosPollTimer(QObject *parent = nullptr);

    // Fires once after `interval`; a running countdown starts again.
    virtual void start(std::chrono::milliseconds interval);
    virtual void stop();
    virtual bool isActive() const;

signals:
    void timeout();

private:
    QTimer m_timer;
};
