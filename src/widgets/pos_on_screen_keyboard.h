#pragma once

#include <QFrame>
#include <QList>
#include <QString>

class PosElidedLabel;
class PosL10n;
class QPushButton;
class QToolButton;
class QVBoxLayout;

enum class PosOnScreenKeyboardLayout { latin, arabic };

// The text keyboard panel: a header (keyboard icon, title, two layout chips, hide button) and five
// rows of keys in a Latin or an Arabic layout. It keeps no state of its own: every key is reported
// by a signal, and the host sets the layout and the shift state it shows. Keys take no focus and
// are never default buttons, so the edited field keeps its focus, caret and selection; one click
// is one key, held keys do not repeat.
class PosOnScreenKeyboard : public QFrame
{
    Q_OBJECT

public:
    explicit PosOnScreenKeyboard(QWidget *parent = nullptr);

    PosOnScreenKeyboardLayout keyboardLayout() const { return m_layout; }
    // The Arabic layout lays the whole panel out right to left, the Latin one left to right.
    void setKeyboardLayout(PosOnScreenKeyboardLayout layout);
    bool shiftActive() const { return m_shiftActive; }
    // Latin keys show and send their upper-case form while shift is active.
    void setShiftActive(bool active);
    // Whether the host handles shift; the key shows only in the Latin layout.
    bool shiftAvailable() const { return m_shiftAvailable; }
    void setShiftAvailable(bool available);
    void setTitle(const QString &title);
    QString title() const;
    bool compact() const { return m_compact; }
    void setCompact(bool compact);

    // The character keys of the current layout, in row order.
    QList<QPushButton *> characterKeys() const;
    QPushButton *shiftKey() const;
    QPushButton *backspaceKey() const;
    QPushButton *spaceKey() const;
    QPushButton *arabicChip() const { return m_arabicChip; }
    QPushButton *englishChip() const { return m_englishChip; }
    QToolButton *hideButton() const { return m_hide; }

    // Key height, gap and margins of the current size.
    int keyHeight() const { return m_compact ? 40 : 46; }
    int keyGap() const { return m_compact ? 4 : 6; }

signals:
    void keyPressed(const QString &text);
    void backspacePressed();
    void shiftPressed();
    void toggleLayoutRequested();
    void hideRequested();

private:
    struct Rows
    {
        QWidget *widget = nullptr;
        QList<QPushButton *> characters;
        QPushButton *shift = nullptr;
        QPushButton *backspace = nullptr;
        QPushButton *space = nullptr;
    };

    Rows &rows(PosOnScreenKeyboardLayout layout);
    Rows buildRows(PosOnScreenKeyboardLayout layout);
    QPushButton *characterKey(const QString &base, QWidget *parent);
    QPushButton *actionKey(const QString &glyph, QWidget *parent);
    void retranslate(const PosL10n &l10n);
    void relabel();
    void applySizes();
    void syncChips();

    PosOnScreenKeyboardLayout m_layout = PosOnScreenKeyboardLayout::latin;
    bool m_shiftActive = false;
    bool m_shiftAvailable = false;
    bool m_compact = false;
    PosElidedLabel *m_title = nullptr;
    QPushButton *m_arabicChip = nullptr;
    QPushButton *m_englishChip = nullptr;
    QToolButton *m_hide = nullptr;
    QVBoxLayout *m_root = nullptr;
    QString m_spaceText;
    Rows m_latin;
    Rows m_arabic;
};
