#pragma once

#include "theme/pos_layout.h"
#include "widgets/pos_decorated_field.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class PosDecoratedField;
class PosKeyboardHost;
class PosOnScreenKeyboard;
class PosPhysicalKeyboard;
class PosPlainTextEdit;
class PosWindowWatch;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

struct PosTextFieldOptions
{
    int maxLines = 1;
    int minLines = 1;
    // Negative: no limit. Holds for hardware keys, paste and the panel alike.
    int maxLength = -1;
    PosFieldDecoration decoration = {};
    QString keyboardTitle = {};
    bool compactKeyboard = false;
};

// A text field that brings its own text keyboard panel and shows it below itself on large touch
// terminals without a hardware keyboard: by itself on focus while no hardware keyboard is known,
// on request by a touch on the field or by the toggle icon, never on phone or tablet windows. While
// the panel is in use, hardware keys insert nothing and the input method is off (a read-only Qt
// editor would hide its caret). A single line for maxLines 1, else several.
class PosTextFieldWithKeyboard : public QWidget
{
    Q_OBJECT

public:
    // Without a detector the process-wide one is used.
    explicit PosTextFieldWithKeyboard(PosTextFieldOptions options, QWidget *parent = nullptr,
                                      PosPhysicalKeyboard *detector = nullptr);

    QString text() const;
    void setText(const QString &text);

    QWidget *editor() const;
    QLineEdit *lineEdit() const { return m_line; }
    PosPlainTextEdit *plainEdit() const { return m_plain; }
    PosDecoratedField *field() const { return m_field; }
    QToolButton *toggleButton() const { return m_toggle; }
    // The panel; none until it was first needed.
    PosOnScreenKeyboard *keyboard() const { return m_keyboard; }
    PosKeyboardHost *keyboardHost() const { return m_host; }

    bool oskVisible() const { return m_oskVisible; }
    bool oskForced() const { return m_oskForced; }
    // Neither phone- nor tablet-sized: the window's shorter side is at least 900 and it is wider
    // than the compact size class.
    bool isDesktopSized() const;
    bool useOnScreenInput() const;
    bool isKeyboardShown() const;

signals:
    void textChanged(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void syncOskVisibility();
    void toggleOsk();
    void hideOsk();
    void onHardwareKeyboard();
    void touched(bool byTouch);
    void refresh();
    void ensureKeyboard();
    void fitLines();
    bool editorHasFocus() const;

    PosTextFieldOptions m_options;
    PosPhysicalKeyboard &m_detector;
    QVBoxLayout *m_column;
    PosDecoratedField *m_field;
    QLineEdit *m_line = nullptr;
    PosPlainTextEdit *m_plain = nullptr;
    QToolButton *m_toggle;
    PosOnScreenKeyboard *m_keyboard = nullptr;
    PosKeyboardHost *m_host = nullptr;
    PosWindowWatch *m_watch;
    PosLayout m_layout;
    bool m_oskVisible = false;
    bool m_oskForced = false;
    bool m_shownOnce = false;
};
