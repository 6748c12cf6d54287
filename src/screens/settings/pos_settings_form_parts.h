#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

#include <functional>

class PosDecoratedField;
class PosEditableText;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// Pieces the settings forms share: fields bound to a text holder, cards with a coloured top
// strip, and buttons a finger can hit.
namespace PosSettingsFormParts {

// A line edit in the settings field look, bound both ways to the holder: typing writes the holder,
// a change of the holder from elsewhere writes the edit (never while they agree, so the caret
// stays). Each keystroke then calls `onEdited`.
PosDecoratedField *boundField(const QString &label, const QString &hint, PosEditableText *text,
                              std::function<void()> onEdited = {}, QWidget *parent = nullptr);
// The numeric keyboard with a decimal point and no sign.
void useDecimalKeyboard(QLineEdit *edit);

// A centred progress ring on a page of its own.
QWidget *ringPage(QWidget *parent = nullptr);

QPushButton *outlinedButton(const QString &text, QWidget *parent = nullptr);
QPushButton *filledButton(const QString &text, QWidget *parent = nullptr);
QPushButton *textButton(const QString &text, QWidget *parent = nullptr);

// A white card with soft corners whose top strip and border take the accent while `on`.
class AccentCard : public QFrame
{
    Q_OBJECT

public:
    explicit AccentCard(QWidget *parent = nullptr);
    void setOn(bool on);
    bool isOn() const { return m_on; }
    QVBoxLayout *column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_on = false;
    QVBoxLayout *m_column;
};

// A card that answers a tap anywhere on it.
class TapCard : public AccentCard
{
    Q_OBJECT

public:
    explicit TapCard(std::function<void()> onTap, QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> m_onTap;
    bool m_pressed = false;
};

} // namespace PosSettingsFormParts
