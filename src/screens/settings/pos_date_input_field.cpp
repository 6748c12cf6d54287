/*
 * Holds one accepted day and lets the typed text drift from it until a commit. A commit parses the
 * text and checks its range, then either tidies the text and emits, or puts the accepted day's
 * text back under an error. It does not store the new day: the held value moves only through
 * setValue(). An event filter on the edit, joined by one on the application while the edit has
 * focus, turns focus loss and outside presses into commits, and a flag keeps them from repeating
 * one that has already run.
 */
#include "screens/settings/pos_date_input_field.h"

#include "domain/services/pos_date_format_core.h"
#include "l10n/pos_locale_controller.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_decorated_field.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_settings_ui.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

QString dateFieldText(const QDate &date)
{
    return PosDateFormatCore::formatDate(date.startOfDay());
}

} // namespace

PosDateInputField::PosDateInputField(const QString &label, const QDate &value, bool enabled, QWidget *parent,
                                     Clock today)
    : QWidget(parent)
    , m_value(value)
    , m_today(today ? std::move(today) : Clock([] { return QDate::currentDate(); }))
{
    m_edit = new QLineEdit;
    m_edit->setObjectName(QStringLiteral("dateEdit"));
    // The validator holds for typed keys and pastes alike.
    m_edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9\\-/.]{0,%1}").arg(maxLength)), m_edit));
    m_edit->setMaxLength(maxLength);
    m_edit->setAlignment(Qt::AlignCenter);
    m_edit->setInputMethodHints(Qt::ImhDate | Qt::ImhTime | Qt::ImhPreferNumbers);
    m_edit->setText(dateFieldText(value));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(PosPadding::none);
    column->setSpacing(PosSpace::tight);
    m_field = new PosDecoratedField(m_edit, PosSettingsUi::fieldDecoration(label, QStringLiteral("01-01-2026"),
                                                                          PosIcons::editCalendar),
                                    this);
    setPosRole(m_edit, PosRoles::dateFieldEditor);
    m_field->frame()->setMinimumHeight(PosTap::minimum);
    column->addWidget(m_field);
    m_error = new PosElidedLabel(QString(), 2, this);
    m_error->setObjectName(QStringLiteral("error"));
    setPosRole(m_error, PosRoles::fieldError);
    m_error->hide();
    column->addWidget(m_error);
    setFocusProxy(m_edit);

    // textEdited fires for the user's changes but not for setText(), so the rewrites in commit()
    // and showValue() neither clear an error just set nor reopen the edit.
    connect(m_edit, &QLineEdit::textEdited, this, [this] {
        m_committedSinceEdit = false;
        if (!m_errorKey.isEmpty())
            setErrorKey(QString());
    });
    connect(m_edit, &QLineEdit::returnPressed, this, &PosDateInputField::commit);
    m_edit->installEventFilter(this);
    PosKit::onLanguage(this, [this](const PosL10n &) { retranslate(); });
    setFieldEnabled(enabled);
}

void PosDateInputField::setValue(const QDate &value)
{
    if (value == m_value)
        return;
    m_value = value;
    if (m_edit->text() == dateFieldText(value))
        return;
    showValue();
    setErrorKey(QString());
}

void PosDateInputField::setLabel(const QString &label)
{
    if (m_field->labelView()->text() == label)
        return;
    m_field->setDecoration(PosSettingsUi::fieldDecoration(label, QStringLiteral("01-01-2026"), PosIcons::editCalendar));
}

void PosDateInputField::setFieldEnabled(bool enabled)
{
    m_edit->setEnabled(enabled);
}

void PosDateInputField::commit()
{
    // Set before parsing, so a rejected entry counts as committed too. Otherwise the focus loss
    // after a rejected Enter would parse the restored text and wipe the error.
    m_committedSinceEdit = true;
    const std::optional<QDateTime> parsed = PosDateFormatCore::tryParseDate(m_edit->text());
    if (!parsed) {
        setErrorKey(QStringLiteral("reports.dateFormatHint"));
        showValue();
        return;
    }
    const QDate day = parsed->date();
    // Both ends are included: with a clock at 2026-03-05 that day passes, while 2026-03-06 and
    // 2019-12-31 are out of range.
    if (day < lowerBound() || day > m_today()) {
        setErrorKey(QStringLiteral("reports.dateOutOfRange"));
        showValue();
        return;
    }
    setErrorKey(QString());
    if (m_edit->text() != dateFieldText(day))
        m_edit->setText(dateFieldText(day));
    if (day == m_value)
        return;
    emit committed(day);
}

void PosDateInputField::showValue()
{
    m_edit->setText(dateFieldText(m_value));
}

// The key is kept, not just its text, so that a language change can translate the shown error
// again.
void PosDateInputField::setErrorKey(const QString &key)
{
    m_errorKey = key;
    retranslate();
}

void PosDateInputField::retranslate()
{
    m_errorText = m_errorKey.isEmpty() ? QString() : posL10n().t(m_errorKey);
    m_error->setText(m_errorText);
    PosKit::setShown(m_error, !m_errorText.isEmpty());
}

void PosDateInputField::watchWindow(bool on)
{
    // The window pointer doubles as the mark that the application filter is installed, so a
    // repeated focus-in does not install it again.
    if (on && !m_watchedWindow) {
        m_watchedWindow = window();
        qApp->installEventFilter(this);
    } else if (!on && m_watchedWindow) {
        m_watchedWindow = nullptr;
        qApp->removeEventFilter(this);
    }
}

bool PosDateInputField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusIn) {
            watchWindow(true);
        } else if (event->type() == QEvent::FocusOut) {
            watchWindow(false);
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            // Switching windows or opening a menu is no end of the edit.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !m_committedSinceEdit)
                commit();
        }
        return QWidget::eventFilter(watched, event);
    }
    // A tap outside the field, anywhere in its window, ends the edit.
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::TouchBegin) && m_watchedWindow) {
        auto *target = qobject_cast<QWidget *>(watched);
        // Pressing a spot that takes no focus sends the edit no FocusOut, so this test catches it.
        // Presses in other windows, such as popups, are left out.
        if (target && target->window() == m_watchedWindow && target != m_field && !m_field->isAncestorOf(target)
            && !m_committedSinceEdit)
            commit();
    }
    return QWidget::eventFilter(watched, event);
}

#include "moc_pos_date_input_field.cpp"
