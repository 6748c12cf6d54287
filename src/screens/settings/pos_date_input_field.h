#pragma once

#include <QDate>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class PosDecoratedField;
class PosElidedLabel;
class QLineEdit;

// A typed date, shown as DD-MM-YYYY. Only digits and "-", "/", "." can be entered, at most ten of
// them (pastes included). Enter, the end of an edit and a tap outside the field each commit once:
// a real calendar date from 2020-01-01 to today is written back as DD-MM-YYYY and reported when it
// differs from the value shown; anything else shows why under the field and puts the value back.
class PosDateInputField : public QWidget
{
    Q_OBJECT

public:
    using Clock = std::function<QDate()>;

    static constexpr int maxLength = 10;
    static QDate lowerBound() { return QDate(2020, 1, 1); }

    // Without a clock, "today" is the local calendar day at the moment of each commit.
    PosDateInputField(const QString &label, const QDate &value, bool enabled, QWidget *parent = nullptr,
                      Clock today = {});

    QDate value() const { return m_value; }
    // A new value from outside: the same calendar day changes nothing; otherwise the text follows
    // unless it already shows it (an error then stays), and a shown error goes.
    void setValue(const QDate &value);
    void setLabel(const QString &label);
    void setFieldEnabled(bool enabled);

    QLineEdit *lineEdit() const { return m_edit; }
    PosDecoratedField *field() const { return m_field; }
    // The error under the field; empty when none is shown.
    QString errorText() const { return m_errorText; }

    // Reads the text as typed and reports it (what Enter, the end of an edit and a tap outside do).
    void commit();

signals:
    // A committed date that differs from the value shown.
    void committed(const QDate &date);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setErrorKey(const QString &key);
    void showValue();
    void retranslate();
    void watchWindow(bool on);

    QDate m_value;
    Clock m_today;
    PosDecoratedField *m_field;
    QLineEdit *m_edit;
    PosElidedLabel *m_error;
    QString m_errorKey;
    QString m_errorText;
    // A commit ran since the last edit: a focus loss or an outside tap after Enter adds nothing.
    bool m_committedSinceEdit = true;
    QPointer<QWidget> m_watchedWindow;
};
