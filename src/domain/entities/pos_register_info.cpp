/*
 * Turns register JSON into values and builds the list to show: object elements go through
 * fromJson, ids of 0 or less are dropped and the rest is sorted.
 */
#include "domain/entities/pos_register_info.h"

#include "core/pos_json_reader.h"

#include <algorithm>

PosRegisterInfo PosRegisterInfo::fromJson(const Json &map)
{
    const PosJsonReader r = PosJsonReader::strict(map);
    // A number whose value is whole: register 5.5 is not register 5, and fails as text does.
    return PosRegisterInfo(r.numericId("id").value_or(0), r.text("name").value_or(QString()).trimmed(),
                           r.text("code").value_or(QString()).trimmed(), r.text("counter_table_label"),
                           r.wholeNumber("sort_order", 0));
}

QList<PosRegisterInfo> PosRegisterInfo::listFromJson(const Json &list)
{
    QList<PosRegisterInfo> out;
    if (!list.is_array())
        return out;
    for (const Json &element : list) {
        if (!element.is_object())
            continue;
        // An exception from one element leaves the whole function, so no partial list comes back.
        PosRegisterInfo info = fromJson(element);
        // fromJson gives a missing id as 0, so this test drops registers without one too.
        if (info.id() > 0)
            out.append(std::move(info));
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const PosRegisterInfo &a, const PosRegisterInfo &b) { return a.sortOrder() < b.sortOrder(); });
    return out;
}
