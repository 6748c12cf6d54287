#pragma once

#include <QFrame>
#include <QString>

class PosElidedLabel;
class PosIconView;

// Who is signed in: a grey pill with a shop-front icon for the owner (a person for anyone else)
// and the name, cut with an ellipsis when space is short. A blank name shows nothing and takes no
// space.
class PosCurrentUserChip : public QFrame
{
    Q_OBJECT

public:
    PosCurrentUserChip(const QString &name, const QString &role, QWidget *parent = nullptr);

    void setUser(const QString &name, const QString &role);
    QString name() const;
    QString glyph() const;

    // The icon the role gets: a shop front for "owner", a person for any other.
    static QString roleGlyph(const QString &role);

private:
    PosIconView *m_icon;
    PosElidedLabel *m_name;
};
