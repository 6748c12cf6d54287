#pragma once

#include "l10n/pos_strings_data.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <array>

// A UTF-8 literal as text.
inline QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

namespace l10nfix {

// The five texts of a row in table order: Arabic, Kurdish, English, Persian, Turkish.
using Texts = std::array<QString, 5>;

struct Row
{
    QString key;
    Texts texts;
};

inline const std::array<const char *, 5> kColumnNames = {"ar", "ku", "en", "fa", "tr"};

inline QByteArray readResource(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing test resource %s", qPrintable(path));
    return f.readAll();
}

// Every key of the table, in order.
inline QStringList expectedKeys()
{
    QStringList keys;
    for (const QByteArray &line : readResource(QStringLiteral(":/l10n/translation_keys.txt")).split('\n'))
        if (!line.trimmed().isEmpty())
            keys << QString::fromUtf8(line.trimmed());
    return keys;
}

// The rows whose texts are fixed word for word, in table order (a key may occur twice).
inline QList<Row> givenRows()
{
    QList<Row> rows;
    const QJsonArray all = QJsonDocument::fromJson(readResource(QStringLiteral(":/l10n/given_rows.json"))).array();
    for (const auto &value : all) {
        const QJsonArray cells = value.toArray();
        Row row{cells.at(0).toString(), {}};
        for (int i = 0; i < 5; ++i)
            row.texts[std::size_t(i)] = cells.at(i + 1).toString();
        rows << row;
    }
    return rows;
}

// The built-in rows, in the same column order.
inline QList<Row> tableRows()
{
    QList<Row> rows;
    const PosStringTable table = posStringRows();
    for (std::size_t i = 0; i < table.count; ++i) {
        const PosStringRow &r = table.rows[i];
        auto text = [](const char *s) { return s ? QString::fromUtf8(s) : QString(); };
        rows << Row{text(r.key), {text(r.ar), text(r.ku), text(r.en), text(r.fa), text(r.tr)}};
    }
    return rows;
}

inline QSet<QString> placeholders(const QString &text)
{
    static const QRegularExpression brace(QStringLiteral("\\{([A-Za-z0-9_]+)\\}"));
    QSet<QString> names;
    for (auto it = brace.globalMatch(text); it.hasNext();)
        names.insert(it.next().captured(1));
    return names;
}

} // namespace l10nfix
