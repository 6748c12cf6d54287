/*
 * Holds a single-line or multi-line editor and decides when an on-screen keyboard panel below it
 * stands in for hardware input. The decision rests on two flags, m_oskVisible and m_oskForced,
 * together with the window layout, the keyboard detector and the editor's focus. Focus changes,
 * presses, the toggle, the panel's hide request, a newly found keyboard and window changes each
 * update that state and end in refresh(), which brings icon, input method and panel into line. The
 * event filter asks useOnScreenInput() on each key, so keys are held back by the same rule that
 * shows the panel.
 */
#include "widgets/pos_text_field_with_keyboard.h"

#include "l10n/pos_locale_controller.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_physical_keyboard.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_keyboard_host.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_on_screen_keyboard.h"
#include "widgets/pos_plain_text_edit.h"
#include "widgets/pos_window_watch.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointingDevice>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Keys that move the caret or the focus; everything else edits and is held back while the panel is
// in use.
bool textFieldKeyOnlyMoves(const QKeyEvent *event)
{
    // Bare modifiers pass, so a shortcut can be built up. With the usual bindings Ctrl+C and
    // Ctrl+A then pass through the default branch because they leave the text alone, while Ctrl+V
    // and Ctrl+X are held back like letters.
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
        return true;
    default:
        return event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll);
    }
}

bool textFieldIsTouch(const QEvent *event)
{
    // The cast relies on the caller passing a mouse press, whose class derives from QPointerEvent.
    // A press that Qt makes out of a touch still names the touch screen as its device; a press
    // without a device counts as a mouse.
    const auto *pointer = static_cast<const QPointerEvent *>(event);
    return pointer->device() && pointer->device()->type() == QInputDevice::DeviceType::TouchScreen;
}

} // namespace

// A detector passed in is kept by reference, so it has to outlive the field.
PosTextFieldWithKeyboard::PosTextFieldWithKeyboard(PosTextFieldOptions options, QWidget *parent,
                                                   PosPhysicalKeyboard *detector)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_detector(detector ? *detector : PosPhysicalKeyboard::instance())
    , m_layout(PosLayout::fromConstraints(PosLayout::unbounded, PosLayout::unbounded))
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(PosPadding::none);
    m_column->setSpacing(PosSpace::regular);

    QWidget *editor = nullptr;
    // Exactly 1 gives a line edit; 0 or a negative number gives the multi-line editor too. Later
    // methods tell the two apart by whether m_line is null.
    if (m_options.maxLines == 1) {
        m_line = new QLineEdit;
        if (m_options.maxLength >= 0)
            m_line->setMaxLength(m_options.maxLength);
        connect(m_line, &QLineEdit::textChanged, this, &PosTextFieldWithKeyboard::textChanged);
        editor = m_line;
    } else {
        m_plain = new PosPlainTextEdit;
        m_plain->setMaxLength(m_options.maxLength);
        m_plain->setTabChangesFocus(true);
        // The height is fitted before the signal goes out, so listeners find the field at its new
        // size.
        connect(m_plain, &QPlainTextEdit::textChanged, this, [this] {
            fitLines();
            emit textChanged(m_plain->toPlainText());
        });
        editor = m_plain;
        // Presses land on the viewport while focus and keys go to the edit itself, so both need
        // the filter.
        m_plain->viewport()->installEventFilter(this);
    }
    editor->installEventFilter(this);
    m_field = new PosDecoratedField(editor, m_options.decoration, this);
    m_toggle = PosKit::iconButton(PosIcons::keyboard, posRoleColor(PosColorRole::mutedText), 22, QString(), this);
    // Clicking the toggle must not take the focus from the editor, because focus is part of the
    // decision to show the panel.
    m_toggle->setFocusPolicy(Qt::NoFocus);
    m_field->frame()->addTrailing(m_toggle);
    connect(m_toggle, &QToolButton::clicked, this, &PosTextFieldWithKeyboard::toggleOsk);
    m_column->addWidget(m_field);
    setFocusProxy(editor);
    fitLines();

    m_detector.ensureListening();
    m_detector.addListener(this, [this] { onHardwareKeyboard(); });
    m_watch = new PosWindowWatch(this, [this](const PosLayout &layout) {
        m_layout = layout;
        syncOskVisibility();
    });
    // A field without a parent is still its own hidden window and gets the unbounded layout here;
    // the watch delivers the real one when the field joins a window.
    m_layout = m_watch->layout();
    PosKit::onLanguage(this, [this](const PosL10n &) { refresh(); });
}

QWidget *PosTextFieldWithKeyboard::editor() const
{
    return m_line ? static_cast<QWidget *>(m_line) : static_cast<QWidget *>(m_plain);
}

QString PosTextFieldWithKeyboard::text() const
{
    return m_line ? m_line->text() : m_plain->toPlainText();
}

void PosTextFieldWithKeyboard::setText(const QString &text)
{
    // Text set from code also reaches textChanged, so a handler that calls setText() must not
    // loop.
    if (m_line)
        m_line->setText(text);
    else
        m_plain->setPlainText(text);
}

bool PosTextFieldWithKeyboard::isDesktopSized() const
{
    return !m_layout.isPhoneOrTablet();
}

bool PosTextFieldWithKeyboard::editorHasFocus() const
{
    return editor()->hasFocus();
}

bool PosTextFieldWithKeyboard::useOnScreenInput() const
{
    // Phone and tablet windows are ruled out first, whatever the flags say. After that an open
    // panel counts even with a known keyboard, and focus alone is enough while none is known.
    if (!isDesktopSized())
        return false;
    if (m_oskVisible)
        return true;
    if (!m_detector.detected())
        return editorHasFocus();
    return false;
}

bool PosTextFieldWithKeyboard::isKeyboardShown() const
{
    // Asks for the panel's state relative to this field, so the answer can be true while the
    // field's own window is hidden.
    return m_keyboard && m_keyboard->isVisibleTo(this);
}

void PosTextFieldWithKeyboard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The focus is claimed on the first show; showing the field again later leaves it where it is.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    m_layout = m_watch->layout();
    editor()->setFocus(Qt::OtherFocusReason);
    // After the first frame: a wide window counts as having a hardware keyboard from then on.
    QTimer::singleShot(0, this, [this] {
        // The field may have been hidden again before the event loop got here.
        if (!isVisible())
            return;
        m_detector.assumePresentOnWideLayout(window()->width());
        syncOskVisibility();
    });
    // Runs ahead of the timer above, so this first answer uses what the detector knows now; the
    // timer syncs again afterwards.
    syncOskVisibility();
}

void PosTextFieldWithKeyboard::syncOskVisibility()
{
    const bool desktop = isDesktopSized();
    if (desktop && !m_detector.detected()) {
        // This branch opens the panel but does not close it: when the focus leaves, the flag stays
        // set until the toggle, a hide request, a found keyboard or a smaller window clears it.
        if (editorHasFocus() && !m_oskVisible)
            m_oskVisible = true;
    } else if (desktop) {
        // With a keyboard known, a panel that opened by itself closes, while one forced by touch
        // or toggle stays.
        if (m_oskVisible && !m_oskForced)
            m_oskVisible = false;
    } else if (m_oskVisible) {
        m_oskVisible = false;
    }
    refresh();
}

void PosTextFieldWithKeyboard::toggleOsk()
{
    // Both flags must be set before setFocus(): the focus event runs syncOskVisibility() at once,
    // and with a known keyboard an unforced panel would be closed again there.
    m_oskForced = true;
    m_oskVisible = !m_oskVisible;
    if (m_oskVisible)
        editor()->setFocus(Qt::OtherFocusReason);
    refresh();
}

// The panel goes; the field gives up its focus too, or focus alone would bring the panel back.
void PosTextFieldWithKeyboard::hideOsk()
{
    m_oskForced = false;
    m_oskVisible = false;
    editor()->clearFocus();
    refresh();
}

// Usually found by a key press that is still on its way to the field: the panel closes once that
// key has been held back, so the key that revealed the keyboard inserts nothing.
void PosTextFieldWithKeyboard::onHardwareKeyboard()
{
    QTimer::singleShot(0, this, [this] {
        // Clears the forced flag as well, so a panel opened by touch or toggle closes too, unlike
        // in syncOskVisibility().
        m_oskForced = false;
        m_oskVisible = false;
        refresh();
    });
}

void PosTextFieldWithKeyboard::touched(bool byTouch)
{
    // A touch opens the panel even when a keyboard is known; a mouse press needs a desktop-sized
    // window and no known keyboard. The touch branch skips the size test because
    // useOnScreenInput() keeps the panel away in small windows.
    if (byTouch) {
        m_oskForced = true;
        m_oskVisible = true;
    } else if (!m_detector.detected() && isDesktopSized()) {
        m_oskVisible = true;
    }
    refresh();
}

void PosTextFieldWithKeyboard::ensureKeyboard()
{
    // The panel and its host are built once, on first need, and from then on are just shown and
    // hidden.
    if (m_keyboard)
        return;
    m_keyboard = new PosOnScreenKeyboard(this);
    m_keyboard->setTitle(m_options.keyboardTitle);
    m_keyboard->setCompact(m_options.compactKeyboard);
    m_host = new PosKeyboardHost(m_keyboard, this);
    if (m_line)
        m_host->setTarget(m_line);
    else
        m_host->setTarget(m_plain);
    connect(m_keyboard, &PosOnScreenKeyboard::hideRequested, this, &PosTextFieldWithKeyboard::hideOsk);
    m_column->addWidget(m_keyboard);
}

void PosTextFieldWithKeyboard::refresh()
{
    const bool desktop = isDesktopSized();
    const bool use = useOnScreenInput();
    m_toggle->setVisible(desktop);
    const PosL10n &l10n = posL10n();
    if (m_oskVisible) {
        m_toggle->setIcon(PosIcons::icon(PosIcons::keyboardHide, posRoleColor(PosColorRole::accent)));
        m_toggle->setToolTip(l10n.t(QStringLiteral("login.hideKeyboard")));
    } else {
        m_toggle->setIcon(PosIcons::icon(PosIcons::keyboard, posRoleColor(PosColorRole::mutedText)));
        m_toggle->setToolTip(l10n.t(QStringLiteral("login.showKeyboard")));
    }
    // Switched off while the panel is in use, since composed text arrives without key presses and
    // would get past the key filter.
    editor()->setAttribute(Qt::WA_InputMethodEnabled, !use);
    if (use)
        ensureKeyboard();
    if (m_keyboard)
        m_keyboard->setVisible(use);
}

void PosTextFieldWithKeyboard::fitLines()
{
    if (!m_plain)
        return;
    const QFontMetricsF metrics(m_plain->font());
    const int minLines = std::max(1, m_options.minLines);
    // Raising the maximum to at least the minimum keeps std::clamp valid. A maximum of 0 or less
    // means a fixed height: minLines 3 with maxLines 0 gives 3 to 3.
    const int maxLines = std::max(minLines, m_options.maxLines > 0 ? m_options.maxLines : minLines);
    // The layout of a plain text edit reports its document height in lines, not pixels. With
    // limits 2 and 5, one line of text gives 2 and seven lines give 5.
    const int lines = std::clamp(int(m_plain->document()->size().height()), minLines, maxLines);
    const int margins = int(m_plain->document()->documentMargin() * 2) + m_plain->contentsMargins().top()
                        + m_plain->contentsMargins().bottom();
    // Rounded up so that a fractional line spacing does not cut the last line: 3 lines of 16.5 px
    // need 49.5 and get 50, plus margins.
    m_plain->setFixedHeight(int(std::ceil(lines * metrics.lineSpacing())) + margins);
}

bool PosTextFieldWithKeyboard::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *edit = editor();
    const bool onEditor = watched == edit || (m_plain && watched == m_plain->viewport());
    if (onEditor) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            if (watched == edit)
                syncOskVisibility();
            break;
        case QEvent::MouseButtonPress:
            touched(textFieldIsTouch(event));
            break;
        case QEvent::TouchBegin:
            touched(true);
            break;
        case QEvent::KeyPress:
            // Returning true ends the event here, so the key does not reach the editor. Tab,
            // arrows and Escape fall through and keep working.
            if (watched == edit && useOnScreenInput()
                && !textFieldKeyOnlyMoves(static_cast<QKeyEvent *>(event)))
                return true;
            break;
        case QEvent::InputMethod:
            if (useOnScreenInput())
                return true;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

#include "moc_pos_text_field_with_keyboard.cpp"
