#pragma once

#include <QFrame>
#include <QList>

class PosElidedLabel;
class QGridLayout;
class QPushButton;
class QVBoxLayout;

// The number pad of the payment dialogs: a small grey title above 1 2 3 / 4 5 6 / 7 8 9 / . 0 ⌫,
// always laid out left to right. Stateless like the text keyboard: keys are reported by signals,
// take no focus and do not repeat.
class PosNumericOnScreenKeyboard : public QFrame
{
    Q_OBJECT

public:
    explicit PosNumericOnScreenKeyboard(const QString &title = QString(), bool compact = false,
                                        QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    bool compact() const { return m_compact; }
    void setCompact(bool compact);
    int keyHeight() const { return m_compact ? 40 : 52; }

    // The digit and point keys in the order 1 … 9, ".", "0".
    QList<QPushButton *> keys() const { return m_keys; }
    QPushButton *backspaceKey() const { return m_backspace; }

signals:
    void keyPressed(const QString &text);
    void backspacePressed();

private:
    void applySizes();

    bool m_compact;
    PosElidedLabel *m_title;
    QVBoxLayout *m_root;
    QGridLayout *m_grid;
    QList<QPushButton *> m_keys;
    QPushButton *m_backspace;
};
