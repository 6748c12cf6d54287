// Report data for a whole period, for the report screens' tests, screenshots and benchmarks.
#include "standin/restaurant.h"

namespace standin {

// Everything is derived from the running numbers, with no randomness, so the same call on the same
// starting state gives the same data. It adds to the menu, accounts, orders and voids that exist
// already. The result lists the settled invoices only; voids and online orders are added without
// being returned.
QList<qint64> Restaurant::seedReportPeriod(QDate from, QDate to, int invoices)
{
    // The items of the period: 9 prepared in the kitchen, 8 at the bar.
    static const char *const kitchenNames[][2] = {
        {"كباب مشوي", "Grilled kebab"},   {"تكة لحم", "Lamb tikka"},      {"دجاج مشوي", "Grilled chicken"},
        {"برياني", "Biryani"},            {"قوزي", "Quzi"},               {"دولمة", "Dolma"},
        {"كبة حلب", "Kubba Halab"},       {"مقلوبة", "Maqluba"},          {"سمك مقلي", "Fried fish"},
    };
    static const char *const barNames[][2] = {
        {"شاي عراقي", "Iraqi tea"}, {"قهوة تركية", "Turkish coffee"}, {"عصير رمان", "Pomegranate juice"},
        {"لبن", "Laban"},           {"ليمون بالنعناع", "Mint lemonade"}, {"كابتشينو", "Cappuccino"},
        {"ماء معدني", "Mineral water"}, {"شربت زبيب", "Raisin sherbet"},
    };
    QList<qint64> kitchenIds;
    QList<qint64> barIds;
    qint64 nextItem = 9001;
    // Returns the id, not a pointer, since appending further items can move the list's storage.
    // The counter is shared by both groups: kitchen items get 9001 to 9009 and bar items 9010 to
    // 9017. Without any category the items get category 0.
    auto addItem = [&](const char *const names[2], const QString &station, double price) {
        MenuItem i;
        i.id = nextItem++;
        i.categoryId = m_categories.isEmpty() ? 0 : m_categories.first().id;
        i.nameAr = QString::fromUtf8(names[0]);
        i.nameEn = QString::fromUtf8(names[1]);
        i.price = price;
        i.printStation = station;
        m_items.append(i);
        return i.id;
    };
    // Each item has its own price: 6000 up to 16000 in the kitchen and 750 up to 4250 at the bar.
    for (int k = 0; k < 9; ++k)
        kitchenIds << addItem(kitchenNames[k], QStringLiteral("kitchen"), 6000 + 1250 * k);
    for (int b = 0; b < 8; ++b)
        barIds << addItem(barNames[b], QStringLiteral("bar"), 750 + 500 * b);

    // Debt accounts of every type.
    auto account = [this](const QString &name, const QString &type) {
        // An account with the same name is reused whatever its type, so a second run does not add
        // it again.
        for (const auto &a : std::as_const(m_debtAccounts))
            if (a.name == name)
                return a.id;
        DebtAccount a{m_nextAccountId++, name, type, QString(), true};
        m_debtAccounts.append(a);
        return a.id;
    };
    const qint64 person = account(QStringLiteral("أحمد علي"), QStringLiteral("person"));
    const qint64 company = account(QStringLiteral("شركة الرافدين"), QStringLiteral("company"));
    const qint64 owner = account(QStringLiteral("حساب المالك"), QStringLiteral("owner"));
    const QList<qint64> accounts{person, company, owner};

    QList<qint64> tables;
    for (const auto &t : std::as_const(m_tables))
        tables << t.id;
    // Both end days count, so equal dates give 1 day. A range given backwards also becomes 1 day,
    // which keeps the span positive.
    const qint64 days = std::max<qint64>(1, from.daysTo(to) + 1);
    const QDateTime start = from.startOfDay();
    const qint64 span = days * 24 * 3600;
    QList<qint64> settled;
    int kitchenNext = 0;
    int barNext = 0;
    for (int n = 0; n < invoices; ++n) {
        Order o;
        o.id = m_nextOrderId++;
        // Tables take turns; without tables the invoices get table 0.
        o.tableId = tables.isEmpty() ? 0 : tables.at(n % tables.size());
        o.status = QStringLiteral("completed");
        o.guestCount = 1 + n % 4;
        // One invoice in 17 is free as a whole, the first at n = 16.
        o.free = n % 17 == 16;
        // Spreads the invoices evenly from one minute after midnight: with 10 invoices over one
        // day, n = 5 lands 12 hours and 1 minute after the start. The 64-bit product keeps long
        // periods with many invoices from overflowing.
        o.createdAt = start.addSecs(qint64(n) * span / std::max(1, invoices) + 60);
        o.updatedAt = o.createdAt.addSecs(1800);
        o.confirmedAt = o.updatedAt;
        o.registerId = 1 + n % 2;
        o.cashierName = n % 3 == 0 ? QStringLiteral("Owner") : QStringLiteral("سارة الكاشير");
        if (n % 11 == 3)
            o.cashierNotes = QStringLiteral("قرب النافذة");
        const int lineCount = 1 + n % 4;
        for (int l = 0; l < lineCount; ++l) {
            // Lines alternate between kitchen and bar, and so do the first lines of successive
            // invoices, so both stations have sales even when there are few invoices.
            const bool bar = (n + l) % 2 == 1;
            const QList<qint64> &pool = bar ? barIds : kitchenIds;
            int &next = bar ? barNext : kitchenNext;
            // Each pool has its own counter that runs on across invoices, so every item is sold in
            // turn before one comes round again.
            const MenuItem *item = menuItem(pool.at(next++ % pool.size()));
            Line line;
            line.id = m_nextLineId++;
            line.itemId = item->id;
            line.name = item->nameAr;
            line.qty = 1 + (n + l) % 3;
            line.unitPrice = item->price;
            line.sentQty = line.qty;
            line.printed = true;
            // A single free line is set only on an invoice that is not free as a whole, so the two
            // kinds of hospitality stay apart in the data.
            line.free = !o.free && n % 23 == 5 && l == 0;
            if (n % 13 == 2 && l == 0)
                line.notes = QStringLiteral("بدون بصل");
            o.lines.append(line);
        }
        Payment p;
        p.settlementId = QStringLiteral("period-%1").arg(o.id);
        p.receiptLang = QStringLiteral("ar");
        // Needs the finished lines, the free flags included, and comes before the payment, whose
        // amounts are taken from it.
        const double total = totalsOf(o).total;
        // The accounts take turns: n = 4 goes to the person, 13 to the company, 22 to the owner.
        if (n % 9 == 4) {
            p.type = QStringLiteral("debt");
            p.debtAccountId = accounts.at((n / 9) % accounts.size());
        } else {
            p.type = QStringLiteral("cash");
            p.currency = QStringLiteral("IQD");
            // The 5 dollars stand for 7500 dinars, so the total must be higher to leave a dinar
            // part: 20000 gives 12500 plus 5 dollars. The amounts are written directly, not
            // through paymentFor(), and so do not depend on the configured rate. A free cash
            // invoice gets no amounts.
            if (!o.free && n % 10 == 7 && total > 7500) {
                p.currency = QStringLiteral("both");
                p.paidUsd = 5;
                p.cashUsd = 5;
                p.paidIqd = total - 7500;
                p.receivedIqd = p.paidIqd;
                p.cashIqd = total - 7500;
            } else if (!o.free) {
                p.paidIqd = total;
                p.receivedIqd = total;
                p.cashIqd = total;
            }
        }
        o.payment = p;
        // Stored directly, past settle(): no receipt is queued and the settlement id is not
        // registered as known.
        m_orders.emplace(o.id, o);
        settled << o.id;
    }

    // Voids after the kitchen, some without a time or a user name.
    const QStringList reasons{QStringLiteral("طلب خاطئ"), QStringLiteral("Customer changed mind"), QStringLiteral("تأخر")};
    // The item lists are indexed with v itself, without wrapping, so the loop must not run past
    // the shorter list of 8.
    for (int v = 0; v < 6; ++v) {
        KitchenVoid k;
        k.orderId = settled.isEmpty() ? 0 : settled.at(v % settled.size());
        k.tableLabel = tables.isEmpty() ? QString() : tableLabel(tables.at(v % tables.size()));
        k.serviceType = QStringLiteral("dine_in");
        const MenuItem *item = menuItem((v % 2 ? barIds : kitchenIds).at(v));
        k.itemName = item->nameAr;
        k.qty = 1 + v % 2;
        k.lineTotal = k.qty * item->price;
        k.reason = reasons.at(v % reasons.size());
        // Falls at one to six eighths of the span, so every void lies inside the period.
        k.at = start.addSecs(qint64(v + 1) * span / 8);
        // Voids 2 and 5 are marked as having no known time although one is filled in; the odd ones
        // have no user name.
        k.timeKnown = v % 3 != 2;
        k.by = v % 2 == 0 ? QStringLiteral("Owner") : QString();
        k.registerId = 1;
        m_voids.append(k);
    }

    // Online orders of every status, some without a phone number.
    const QStringList statuses{QStringLiteral("pending"),   QStringLiteral("open"),      QStringLiteral("preparing"),
                               QStringLiteral("out_for_delivery"), QStringLiteral("completed"), QStringLiteral("rejected"),
                               QStringLiteral("cancelled"), QStringLiteral("completed")};
    // One order per entry of the list; "completed" stands in it twice, at 4 and 7. Type, phone,
    // address and number of lines follow from the position, so the statuses come with different
    // gaps.
    for (int w = 0; w < statuses.size(); ++w) {
        Order o;
        o.id = m_nextOrderId++;
        o.channel = QStringLiteral("web");
        o.status = statuses.at(w);
        o.serviceType = w % 3 == 0 ? QStringLiteral("delivery") : w % 3 == 1 ? QStringLiteral("pickup") : QStringLiteral("dine_in");
        // The position is padded to three digits, so each number has the same length and differs
        // from the others.
        o.phone = w % 2 == 0 ? QStringLiteral("07701234%1").arg(w, 3, 10, QLatin1Char('0')) : QString();
        o.address = w % 3 == 0 ? QStringLiteral("الكرادة، شارع 62") : QString();
        o.guestNotes = w == 4 ? QStringLiteral("الباب الخلفي") : QString();
        o.createdAt = start.addSecs(qint64(w + 1) * span / 10);
        o.updatedAt = o.createdAt;
        for (int l = 0; l <= w % 3; ++l) {
            const MenuItem *item = menuItem(kitchenIds.at((w + l) % kitchenIds.size()));
            Line line;
            line.id = m_nextLineId++;
            line.itemId = item->id;
            line.name = item->nameAr;
            line.qty = 1 + l;
            line.unitPrice = item->price;
            o.lines.append(line);
        }
        // Only completed orders carry a payment. The order at 4 also gets 10 dollars on top of its
        // full dinar total, so one online order has cash in both currencies.
        if (o.status == QLatin1String("completed")) {
            Payment p;
            p.type = QStringLiteral("cash");
            p.currency = QStringLiteral("IQD");
            p.cashIqd = totalsOf(o).total;
            p.cashUsd = w == 4 ? 10 : 0;
            o.payment = p;
        }
        m_orders.emplace(o.id, o);
    }
    return settled;
}

} // namespace standin
