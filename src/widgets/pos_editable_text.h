#pragma once

#include <QObject>
#include <QString>

// A text that a form edits and its owner reads and writes (a shift time, a rate, a tax label):
// the owner keeps it across redraws, the field that shows it follows its changes.
class PosEditableText : public QObject
{
    Q_OBJECT

public:
    explicit PosEditableText(const QString &text = QString(), QObject *parent = nullptr);

    const QString &text() const { return m_text; }
    void setText(const QString &text);

signals:
    void textChanged(const QString &text);

private:
    QString m_text;
};
