#pragma once

#include "platform/pos_printing_service.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class PosDecoratedField;
class PosEditableText;
class PosProgressRing;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The field that names a system printer: a dropdown of the installed printers, or a text input
// when the wanted one is not listed or no list can be had. The name goes into the caller's text
// holder, which the caller reads and saves like any other text. The list is read when the field is
// first shown and on "refresh"; fields shown together share one reading.
class PosPrinterPickerField : public QWidget
{
    Q_OBJECT

public:
    PosPrinterPickerField(PosEditableText *holder, const QString &label, const QString &hint,
                          std::function<void()> onChanged = {}, QWidget *parent = nullptr);

    void setTexts(const QString &label, const QString &hint);

    bool isLoading() const { return m_loading; }
    bool isManual() const { return m_manual; }
    const std::optional<QString> &error() const { return m_error; }
    const QList<PosPrinterInfo> &printers() const { return m_printers; }
    QComboBox *dropdown() const { return m_combo; }
    QLineEdit *textInput() const { return m_edit; }
    QPushButton *refreshButton() const { return m_refresh; }
    QPushButton *manualButton() const { return m_toManual; }
    QPushButton *pickFromListButton() const { return m_toList; }
    QLabel *noneFoundLine() const { return m_noneFound; }

    // Reads the printer list again.
    QCoro::Task<void> loadPrinters();

    // The installed printers, read once for every field that asks while a reading is under way.
    static QCoro::Task<QList<PosPrinterInfo>> sharedList();

signals:
    // The list was read and the field redrawn.
    void printersLoaded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void redraw();
    void fillDropdown();
    void selectPrinter(int index);
    void setManual(bool manual);

    QPointer<PosEditableText> m_holder;
    std::function<void()> m_onChanged;
    QString m_label;
    QString m_hint;
    bool m_loading = true;
    bool m_started = false;
    std::optional<QString> m_error;
    QList<PosPrinterInfo> m_printers;
    bool m_manual = false;

    QWidget *m_loadingRow;
    QLabel *m_loadingLabel;
    QLabel *m_loadingText;
    QWidget *m_banner = nullptr;
    PosDecoratedField *m_editField;
    QLineEdit *m_edit;
    QPushButton *m_toList;
    PosDecoratedField *m_comboField;
    QComboBox *m_combo;
    QPushButton *m_refresh;
    QPushButton *m_toManual;
    QLabel *m_noneFound;
};
