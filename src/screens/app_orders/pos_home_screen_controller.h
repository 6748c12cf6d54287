#pragma once

#include <QObject>

#include <exception>

// The online-orders tab's own state: whether a refresh runs, why the last one failed, and the
// segment shown (0 pending, 1 active). Every change raises the revision and notifies once.
class PosHomeScreenController : public QObject
{
    Q_OBJECT

public:
    explicit PosHomeScreenController(QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    const std::exception_ptr &error() const { return m_error; }
    int segment() const { return m_segment; }
    int revision() const { return m_revision; }

    void setLoading(bool loading);
    void setError(std::exception_ptr error);
    void setSegment(int segment);

signals:
    void changed();

private:
    void bump();

    bool m_loading = true;
    std::exception_ptr m_error;
    int m_segment = 0;
    int m_revision = 0;
};
