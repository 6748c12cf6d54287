#pragma once

#include <QString>

class PosPrintConfigStore;
class QComboBox;
class QWidget;

// What the print-routing list, the open section and its item cards share.
namespace PosPrintRoutingParts {

// The text of the key, in its market wording when the terminal is a counter shop.
QString text(const QString &key, bool market);
// A caption over a dropdown made in its place: a built widget moved under another parent is styled
// all over again.
QWidget *labelledDropdown(const QString &label, const QString &hint, QComboBox **control, QWidget *parent);
// Changes whenever a station is added, removed or renamed.
QString stationsSignature(const PosPrintConfigStore &store);

} // namespace PosPrintRoutingParts
