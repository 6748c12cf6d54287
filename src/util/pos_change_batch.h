#pragma once

#include <QObject>

#include <functional>
#include <utility>

// A controller's change announcement. However many values change in one turn of the event loop,
// the announcement runs once, queued to a later turn: no listener runs inside a setter, and a page
// redraws once. Held by value inside its owner; a pending announcement goes with the owner.
class PosChangeBatch
{
public:
    PosChangeBatch(QObject *owner, std::function<void()> announce);
    PosChangeBatch(const PosChangeBatch &) = delete;
    PosChangeBatch &operator=(const PosChangeBatch &) = delete;

    // Writes the value and announces it when it differs from the field; true when it did.
    template<typename T, typename U>
    bool assign(T &field, U &&value)
    {
        if (field == value)
            return false;
        field = std::forward<U>(value);
        touch();
        return true;
    }

    // For a change of something the owner does not hold as a value (its screen's lists): raises the
    // revision and announces.
    void bump();
    // Raises the revision for a change the listeners have already shown themselves: no announcement.
    void bumpDrawn() { ++m_revision; }
    int revision() const { return m_revision; }

    // Announces at the next turn unless an announcement is already pending.
    void touch();
    bool pending() const { return m_pending; }

private:
    QObject *m_owner;
    std::function<void()> m_announce;
    int m_revision = 0;
    bool m_pending = false;
};
