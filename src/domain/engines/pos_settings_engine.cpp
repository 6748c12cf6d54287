#include "domain/engines/pos_settings_engine.h"

#include "domain/errors/pos_domain_exception.h"

#include <QSet>

namespace {

// Written so that NaN fails too.
bool within(double value, double lo, double hi)
{
    return value >= lo && value <= hi;
}

} // namespace

void PosSettingsEngine::validatePrintConfigDocument(const PrintConfigDocumentView &document)
{
    if (document.stations.isEmpty())
        throw PosDomainException(QStringLiteral("print_config.stations_required"),
                                 QStringLiteral("At least one print station is required"));
    QSet<QString> seen;
    for (qsizetype i = 0; i < document.stations.size(); ++i) {
        const PrinterStationView &station = document.stations.at(i);
        const QString key = station.key.trimmed();
        if (key.isEmpty())
            throw PosDomainException(QStringLiteral("print_config.station_key_required"),
                                     QStringLiteral("Print station key is required at index ") + QString::number(i));
        if (seen.contains(key))
            throw PosDomainException(QStringLiteral("print_config.station_key_duplicate"),
                                     QStringLiteral("Duplicate print station key: ") + key);
        seen.insert(key);
        validateStationView(station);
    }
}

void PosSettingsEngine::validateStationView(const PrinterStationView &station)
{
    if (!within(station.fontSize, 8, 28))
        throw PosDomainException(QStringLiteral("print_config.font_size_invalid"),
                                 QStringLiteral("Font size must be between 8.0 and 28.0"));
    for (double margin : {station.marginTop, station.marginBottom, station.marginLeft, station.marginRight}) {
        if (!within(margin, 0, 48))
            throw PosDomainException(QStringLiteral("print_config.margin_invalid"),
                                     QStringLiteral("Print margins must be between 0 and 48"));
    }
    if (!within(station.lineSpacing, -12, 24))
        throw PosDomainException(QStringLiteral("print_config.line_spacing_invalid"),
                                 QStringLiteral("Line spacing must be between -12 and 24"));
}
