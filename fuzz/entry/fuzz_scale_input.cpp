/*
 * Runs one input through the scale and weight-label readers and sums up what they made of it in
 * one line. The bytes are taken as UTF-8 text for the label, weight, kilogram and port readers,
 * and decoded separately as JSON for the stored settings.
 */
#include "fuzz/entry/pos_fuzz_entry.h"

#include "core/pos_json_decode.h"
#include "devices/pos_scale_service.h"
#include "devices/pos_scale_settings.h"
#include "domain/services/weight_barcode_parser.h"

namespace {

QString scaleNumberText(const std::optional<double> &value)
{
    // Three fixed decimals keep a missing value apart from zero: 1.5 gives "1.500", 0 gives
    // "0.000", and no value gives "none".
    return value ? QString::number(*value, 'f', 3) : QStringLiteral("none");
}

} // namespace

QString PosFuzzEntry::scaleInput(QByteArrayView bytes)
{
    const QString text = QString::fromUtf8(bytes);
    QString label = QStringLiteral("none");
    if (const std::optional<WeightBarcodeDecode> decoded = WeightBarcodeParser::tryDecode(text)) {
        label = decoded->plu + QLatin1Char('/') + scaleNumberText(decoded->weightKg) + QLatin1Char('/')
            + scaleNumberText(decoded->price);
        // Both results are dropped; a match or a mismatch leaves the label as it is.
        WeightBarcodeParser::pluMatchesItemBarcode(decoded->plu, text);
        WeightBarcodeParser::pluIsItemBarcode(decoded->plu, text);
    }
    QStringList weights;
    for (const PosScaleProtocol protocol : {PosScaleProtocol::asciiContinuous, PosScaleProtocol::stxEtx})
        weights << scaleNumberText(PosScaleService::parseWeight(text, protocol));
    const std::optional<int> port = PosScaleService::portNumber(text);
    if (port)
        PosScaleService::systemDevicePath(*port);
    QString settings = QStringLiteral("none");
    const Json stored = PosJson::decode(bytes);
    if (stored.is_object()) {
        // "none" means the bytes held no JSON object, "refused" that reading the object threw.
        try {
            settings = QString::number(PosScaleSettings::fromJson(stored).baud());
        } catch (const std::exception &) {
            settings = QStringLiteral("refused");
        }
    }
    return QStringLiteral("label %1; weights %2; kg %3; port %4; settings %5")
        .arg(label, weights.join(QLatin1Char(',')), scaleNumberText(PosScaleService::numberToKg(text)),
             port ? QString::number(*port) : QStringLiteral("none"), settings);
}
