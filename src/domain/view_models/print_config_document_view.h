#pragma once

#include <QList>
#include <QString>

#include <optional>

// One print station as the print settings editor shows it. Sizes in points.
struct PrinterStationView
{
    QString key;
    QString label;
    std::optional<QString> printer;
    double fontSize = 13;
    double marginTop = 8;
    double marginBottom = 8;
    double marginLeft = 8;
    double marginRight = 8;
    double lineSpacing = 4;

    bool operator==(const PrinterStationView &) const = default;
};

// The routing of one menu section or item; for an item no printStation means it follows its
// section.
struct PrinterOverrideView
{
    qint64 id = 0;
    QString name;
    std::optional<QString> printStation;
    std::optional<QString> posPrinter;
    std::optional<qint64> categoryId;

    bool operator==(const PrinterOverrideView &) const = default;
};

struct GeneralReportLayoutView
{
    int paperMm = 80;
    double fontSizePt = 13;
    double marginTop = 8;
    double marginBottom = 8;
    double marginLeft = 8;
    double marginRight = 8;
    double lineSpacing = 4;

    bool operator==(const GeneralReportLayoutView &) const = default;
};

struct PrintConfigDocumentView
{
    QList<PrinterStationView> stations;
    QList<PrinterOverrideView> categories;
    QList<PrinterOverrideView> items;
    GeneralReportLayoutView generalReportLayout;

    bool operator==(const PrintConfigDocumentView &) const = default;
};

// The editor's rows, texts exactly as typed.
struct PrinterStationEditState
{
    QString key;
    QString label;
    QString printer;
    double fontSize = 13;
    double marginTop = 8;
    double marginBottom = 8;
    double marginLeft = 8;
    double marginRight = 8;
    double lineSpacing = 4;
};

struct PrinterCategoryEditState
{
    qint64 id = 0;
    QString printStation;
    QString posPrinter;
};

struct PrinterItemEditState
{
    qint64 id = 0;
    // None when the item follows its section.
    std::optional<QString> printStation;
    QString posPrinter;
};
