#pragma once

#include "widgets/pos_form_dialog.h"

#include <QCoroTask>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class PosGeneralReportLayoutCard;
class PosPrintConfigStore;
class PosPrinterPickerField;
class QGridLayout;
class QPushButton;
class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;
class QVBoxLayout;
struct PrintStationRow;

struct PosPrintStationsSectionInputs
{
    // Called after every edit, so that the screen draws its footer and sidebar again.
    std::function<void()> onChanged;
    bool marketPos = false;
    bool useLocalCashierPrinter = false;
};

// One station's card: its name, printer and ticket layout, edited in the row itself.
class PosPrintStationCard : public QFrame
{
    Q_OBJECT

public:
    PosPrintStationCard(std::shared_ptr<PrintStationRow> row, bool localCashier, bool market, std::function<void()> onEdited,
                        std::function<void()> onDelete, QWidget *parent = nullptr);

    const std::shared_ptr<PrintStationRow> &row() const { return m_row; }
    bool localCashier() const { return m_localCashier; }
    void refresh(bool canDelete);

    QLabel *titleLabel() const { return m_title; }
    QLabel *statusLabel() const { return m_status; }
    QLabel *keyChip() const { return m_key; }
    QToolButton *deleteButton() const { return m_delete; }
    QLineEdit *nameEdit() const { return m_name; }
    PosPrinterPickerField *printerPicker() const { return m_picker; }
    QSlider *slider(const QString &field) const;

private:
    std::shared_ptr<PrintStationRow> m_row;
    bool m_localCashier;
    QLabel *m_title;
    QLabel *m_status;
    QLabel *m_key;
    QToolButton *m_delete;
    QLineEdit *m_name;
    PosPrinterPickerField *m_picker;
    QList<std::pair<QString, QSlider *>> m_sliders;
};

// The print stations: a headline with how many are linked to a printer, the general report
// layout, and one card per station, two abreast from 720 logical pixels. Edits go into the
// store's rows; the screen's footer saves them.
class PosPrintStationsSection : public QWidget
{
    Q_OBJECT

public:
    explicit PosPrintStationsSection(PosPrintConfigStore *store, QWidget *parent = nullptr);

    void setInputs(const PosPrintStationsSectionInputs &inputs);
    const PosPrintStationsSectionInputs &inputs() const { return m_inputs; }
    // Draws the page again from the store, keeping the cards of rows it still holds.
    void refresh();

    QList<PosPrintStationCard *> cards() const { return m_cards; }
    QPushButton *addButton() const { return m_add; }
    // Where the general report layout card stands.
    QVBoxLayout *reportLayoutSlot() const { return m_reportSlot; }
    PosGeneralReportLayoutCard *reportLayoutCard() const { return m_reportCard; }
    int columns() const { return m_columns; }

    // The add dialog; true when a station was added.
    QCoro::Task<bool> showAddDialog();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void changed();
    void placeCards();
    void holdGridHeight();

    PosPrintConfigStore *m_store;
    PosPrintStationsSectionInputs m_inputs;
    QWidget *m_page;
    class QScrollArea *m_scroll;
    QWidget *m_error = nullptr;
    QString m_errorText;
    QVBoxLayout *m_column;
    QWidget *m_header = nullptr;
    QWidget *m_intro = nullptr;
    QWidget *m_metrics = nullptr;
    QString m_headerSignature;
    QVBoxLayout *m_reportSlot;
    PosGeneralReportLayoutCard *m_reportCard = nullptr;
    QPushButton *m_add;
    QWidget *m_empty = nullptr;
    QWidget *m_grid;
    QGridLayout *m_gridLayout;
    QList<PosPrintStationCard *> m_cards;
    int m_columns = 0;
};

// The dialog that names a new station and its printer.
class PosPrintStationAddDialog : public PosFormDialog
{
    Q_OBJECT

public:
    explicit PosPrintStationAddDialog(QWidget *parent = nullptr);

    QString name() const;
    QString printer() const;
    QLineEdit *nameEdit() const { return m_nameEdit; }
    PosPrinterPickerField *printerPicker() const { return m_picker; }

private:
    class PosEditableText *m_name;
    class PosEditableText *m_printer;
    QLineEdit *m_nameEdit;
    PosPrinterPickerField *m_picker;
};
