#pragma once

#include <QFrame>
#include <QString>
#include <QWidget>

class FloorPlanSwitchRow;
class PosIconView;
class PosProgressRing;
class PosSaveFooter;
class PosStepSlider;
class PosStyledButton;
class PosTextFieldWithKeyboard;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// The floor-plan editor's panel of controls beside the board: the floor's grid, adding and
// removing tables and floors, the name of the selected table or the floor, the selected table's
// size, corner and position, the plan's refresh and save, and in market mode the register's park
// tables. It holds no state of its own: it shows the values it is given, and each control emits one
// signal; the overview applies the change and sets the new values.
class FloorPlanOptionsSidebar : public QFrame
{
    Q_OBJECT

public:
    struct Values
    {
        // The name field's text (the selected table's label or the floor's name).
        QString name;
        bool showGrid = true;
        bool snapToGrid = true;
        int gridSize = 48;
        bool hasSelection = false;
        int tableWidth = 100;
        int tableHeight = 100;
        int cornerRadius = 2;
        bool busy = false;
        bool isDeliverySection = false;
        bool marketCounter = false;
        // Market mode without the floor-plan right: only the park-table controls.
        bool parkTablesOnly = false;

        bool operator==(const Values &) const = default;
    };

    static constexpr int minGridSize = 24;
    static constexpr int gridStep = 12;
    static constexpr int gridDivisions = 6;
    static constexpr int radiusStep = 4;
    static constexpr int radiusDivisions = 12;
    static constexpr int sizeStep = 10;

    explicit FloorPlanOptionsSidebar(QWidget *parent = nullptr);

    void setValues(const Values &values);
    const Values &values() const { return m_values; }

    // A stepper's report for a press on − (−1) or + (+1) from the value shown.
    static int steppedSize(int shown, int direction);

    // The parts, for the overview's tests and screenshots.
    QToolButton *closeButton() const { return m_close; }
    PosTextFieldWithKeyboard *nameField() const { return m_name; }
    PosStepSlider *gridSlider() const { return m_gridSlider; }
    PosStepSlider *radiusSlider() const { return m_radiusSlider; }
    PosStyledButton *saveButton() const;
    QWidget *saveBar() const;
    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // The section boxes in their order on screen, shown or not.
    QList<QWidget *> sections() const;

signals:
    void closeRequested();
    void saveRequested();
    void showGridChanged(bool on);
    void snapToGridChanged(bool on);
    void gridSizeChanged(int size);
    void addTableRequested();
    void addFloorRequested();
    void editFloorNameRequested();
    void removeFloorRequested();
    void removeTableRequested();
    // The user typed in the name field (the overview keeps the text).
    void nameEdited(const QString &text);
    void applyNameRequested();
    void nudgeRequested(int dx, int dy);
    void widthChanged(int width);
    void heightChanged(int height);
    void cornerRadiusChanged(int radius);
    void refreshRequested();
    void addParkTableRequested();
    void removeParkTableRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void build();
    void retranslate();
    void apply();
    QWidget *section(const QString &objectName, const QString &glyph, QLabel **title, QVBoxLayout **body,
                     PosIconView **icon = nullptr);
    QWidget *stepper(const QString &objectName, QLabel **caption, QLabel **value, bool width);

    Values m_values;
    QString m_nameHint;
    bool m_applied = false;
    bool m_settingName = false;

    PosIconView *m_badge = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QToolButton *m_close = nullptr;
    QScrollArea *m_scroll = nullptr;

    QWidget *m_parkSection = nullptr;
    QLabel *m_parkTitle = nullptr;
    PosStyledButton *m_addPark = nullptr;
    PosStyledButton *m_removePark = nullptr;

    QWidget *m_gridSection = nullptr;
    QLabel *m_gridTitle = nullptr;
    FloorPlanSwitchRow *m_showGrid = nullptr;
    FloorPlanSwitchRow *m_snapGrid = nullptr;
    QLabel *m_gridValue = nullptr;
    PosStepSlider *m_gridSlider = nullptr;

    QWidget *m_actionsSection = nullptr;
    QLabel *m_actionsTitle = nullptr;
    PosStyledButton *m_addDeliveryTable = nullptr;
    QWidget *m_tileGrid = nullptr;
    PosStyledButton *m_addTable = nullptr;
    PosStyledButton *m_addFloor = nullptr;
    PosStyledButton *m_editFloorName = nullptr;
    PosStyledButton *m_deleteFloor = nullptr;

    QWidget *m_nameSection = nullptr;
    PosIconView *m_nameIcon = nullptr;
    QLabel *m_nameTitle = nullptr;
    PosTextFieldWithKeyboard *m_name = nullptr;
    PosStyledButton *m_applyName = nullptr;
    QWidget *m_tableControls = nullptr;
    QLabel *m_widthCaption = nullptr;
    QLabel *m_widthValue = nullptr;
    QLabel *m_heightCaption = nullptr;
    QLabel *m_heightValue = nullptr;
    QLabel *m_radiusValue = nullptr;
    PosStepSlider *m_radiusSlider = nullptr;
    QLabel *m_moveCaption = nullptr;
    PosStyledButton *m_removeTable = nullptr;

    QWidget *m_otherSection = nullptr;
    QLabel *m_otherTitle = nullptr;
    PosStyledButton *m_refresh = nullptr;

    PosSaveFooter *m_footer = nullptr;
};
