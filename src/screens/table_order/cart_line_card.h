#pragma once

#include "domain/view_models/pos_order_line_view.h"
#include "services/permissions/pos_permissions.h"

#include <QFrame>
#include <QString>

#include <functional>

class CartLineIconButton;
class PosElidedLabel;
class PosIconView;
class QCheckBox;
class QHBoxLayout;
class QLabel;

// What a card shows besides its line: the screen's facts at this moment.
struct CartLineCardFacts
{
    bool requiresKitchen = true;
    PosPermissions perms;
    bool partialPrintMode = false;
    bool selected = false;
    bool lineBusy = false;
    QString currencyUnit;
    // The line's name as the screen shows it (TableOrderScreenController::lineName); empty: the
    // name the order holds.
    QString name;

    bool operator==(const CartLineCardFacts &) const = default;
};

// What the card's controls start, each with the line's id.
struct CartLineCardActions
{
    std::function<void(qint64 id)> transfer;
    std::function<void(qint64 id, bool free)> toggleHospitality;
    std::function<void(qint64 id, QString note)> editNote;
    std::function<void(qint64 id, double qty)> editQty;
    std::function<void(qint64 id)> voidLine;
    std::function<void(qint64 id, bool selected)> togglePrintLine;
};

// One order line in the cart: name, variant, amount and quantity, note, kitchen badge and the line
// controls. Updated in place, so that one changed line costs one card.
class CartLineCard : public QFrame
{
    Q_OBJECT

public:
    CartLineCard(const PosOrderLineView &line, const CartLineCardFacts &facts, CartLineCardActions actions,
                 QWidget *parent = nullptr);

    // The badge's kind as drawn: "pending" (the amber pill), "printed", "free" or "waiting".
    enum class Badge { pending, printed, free, waiting };
    static Badge badgeFor(bool printedNothingPending, bool isHospitality, std::optional<double> pendingQty);

    void update(const PosOrderLineView &line, const CartLineCardFacts &facts);
    const PosOrderLineView &line() const { return m_line; }
    const CartLineCardFacts &facts() const { return m_facts; }
    bool selectable() const;

    Badge badge() const { return m_badge; }
    QString badgeText() const;
    QColor badgeColor() const;
    QString nameText() const;
    QString amountText() const;
    QString qtyText() const;
    QString noteText() const;
    QString variantText() const;
    QCheckBox *checkbox() const { return m_check; }
    // Null when not shown.
    CartLineIconButton *transferButton() const;
    CartLineIconButton *hospitalityButton() const;
    CartLineIconButton *noteButton() const;
    CartLineIconButton *qtyButton() const { return m_qty; }
    CartLineIconButton *deleteButton() const;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildControls();

    PosOrderLineView m_line;
    CartLineCardFacts m_facts;
    CartLineCardActions m_actions;
    Badge m_badge = Badge::waiting;

    QCheckBox *m_check;
    PosElidedLabel *m_name;
    QFrame *m_pillBox;
    QLabel *m_pill;
    PosIconView *m_badgeIcon;
    PosElidedLabel *m_variant;
    QLabel *m_amount;
    QLabel *m_qtyLabel;
    PosElidedLabel *m_note;
    QHBoxLayout *m_controls;
    CartLineIconButton *m_transfer = nullptr;
    CartLineIconButton *m_hospitality = nullptr;
    CartLineIconButton *m_noteButton = nullptr;
    CartLineIconButton *m_qty = nullptr;
    CartLineIconButton *m_delete = nullptr;
};
