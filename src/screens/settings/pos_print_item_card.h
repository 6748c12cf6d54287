#pragma once

#include <QFrame>
#include <QString>

#include <functional>
#include <memory>

class PosPrintConfigStore;
class PosPrinterPickerField;
class QComboBox;
class QLabel;
struct ItemPrintRow;

// One item's routing: its own station or its section's, and its printer override.
class PosPrintItemCard : public QFrame
{
    Q_OBJECT

public:
    PosPrintItemCard(std::shared_ptr<ItemPrintRow> row, PosPrintConfigStore *store, std::function<void()> onChanged,
                     QWidget *parent = nullptr);

    const std::shared_ptr<ItemPrintRow> &row() const { return m_row; }
    // Brings chip and dropdown up to date without building anything again.
    void refresh(const QString &sectionStationLabel, const QString &stationsSignature);
    QComboBox *stationBox() const { return m_station; }
    QLabel *chip() const { return m_chip; }
    PosPrinterPickerField *printerPicker() const { return m_picker; }

private:
    std::shared_ptr<ItemPrintRow> m_row;
    PosPrintConfigStore *m_store;
    std::function<void()> m_onChanged;
    QLabel *m_chip;
    QComboBox *m_station;
    PosPrinterPickerField *m_picker;
    QString m_stationsSignature;
};
