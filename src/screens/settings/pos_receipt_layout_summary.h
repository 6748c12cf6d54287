#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QVBoxLayout;

// The receipt layout section's head: the summary (the restaurant or the paper over the settings in
// one line) and the three metrics (paper, fields shown, print method).
class PosReceiptLayoutSummary : public QWidget
{
    Q_OBJECT

public:
    struct Texts
    {
        QString value;
        QString detail;
        QString paper;
        QString count;
        QString method;
    };

    explicit PosReceiptLayoutSummary(QWidget *parent = nullptr);

    void showTexts(const Texts &texts);
    QList<QWidget *> metricValues() const;

private:
    QVBoxLayout *m_column;
    QWidget *m_summary = nullptr;
    QWidget *m_metrics = nullptr;
    QString m_signature;
};
