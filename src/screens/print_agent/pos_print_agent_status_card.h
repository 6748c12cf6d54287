#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

class PosIconView;
class QLabel;

// A status card of the print agent's screen: a 40 px icon, a heavy centred title and a grey
// centred body, on a white card.
class PosPrintAgentStatusCard : public QFrame
{
    Q_OBJECT

public:
    explicit PosPrintAgentStatusCard(QWidget *parent = nullptr);

    void showState(const QString &glyph, const QColor &color, const QString &title, const QString &body);
    QString title() const;
    QString body() const;
    QColor iconColor() const;

private:
    PosIconView *m_icon;
    QLabel *m_title;
    QLabel *m_body;
};
