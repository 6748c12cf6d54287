#pragma once

#include "core/json.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <string>
#include <string_view>

// Conversions of single server JSON values, shared by every typed getter.
namespace PosJson {

// The text form of numbers the server and the rules rely on: an integer without a point, a real
// always with one ("1500.0"), never an exponent. A non-finite value has no text form (empty).
QString numberText(qint64 value);
QString numberText(double value);

// Decimal text after trimming: optional sign, digits with an optional point, optional exponent
// ("1e400" is decimal text; "NaN", "inf", "0x10" and "" are not).
bool isDecimalText(QStringView text);
// Integer text after trimming: optional sign and decimal digits, of any length ("12.0" is not).
bool isIntegerText(QStringView text);
// The value of decimal text; none for anything else and for values beyond a double (so "NaN",
// "inf" and "1e400" fail). Text below the smallest double ("1e-400") reads 0, as the same JSON
// number does.
std::optional<double> parseDecimal(QStringView text);
// The value of integer text within 64 bits; none for anything else.
std::optional<qint64> parseInteger(QStringView text);

// A finite JSON number; none for anything else.
std::optional<double> numberValue(const Json &value);
// A JSON integer as it is, any other finite JSON number truncated toward zero; none outside the
// 64-bit range (never clamped) and for anything that is not a number.
std::optional<qint64> wholeNumberValue(const Json &value);

// A JSON integer, a real whose value is whole, or integer text (parseInteger), within 64 bits; none
// for anything else. This is what an id is: 5.0, "007" and "+5" read 5, 7 and 5; 5.5, "5.0",
// "1e19", full-width digits and true are none.
std::optional<qint64> wholeNumberOrIntegerText(const Json &value);

// The textual form of a value: a text as it is, a number by numberText, a boolean "true"/"false",
// an object or array as its JSON text. None for null and for a non-finite number.
std::optional<QString> textOf(const Json &value);

// The largest quantity a till holds: 2^53, below which a double keeps every whole number.
inline constexpr double maxQuantity = 9007199254740992.0;
// The largest amount a till holds: no restaurant is owed more than 10^15 (dinars or dollars).
inline constexpr double maxAmount = 1e15;

// Quantity text read as the number it spells: digits of any script count as digits ("٣" and "۳"
// are 3), and the Arabic decimal separator "٫" or a comma (as the quantity pad takes it) is the
// point; then decimal text (parseDecimal). None for anything else ("12kg", "abc", "", "1,5,0").
std::optional<double> parseQuantityText(QStringView text);
// A quantity a till holds: a finite JSON number or quantity text, within ±maxQuantity; none for
// anything else.
std::optional<double> quantityValue(const Json &value);
// A count of things (items on a table, lines, a report's orders): a whole number, given as a number
// or as numeric text ("5" and "5.0" alike, as 5 and 5.0 are), from 0 up to maxQuantity; none for
// anything else (-5, 2.5, "2.5", "1e19"). Every reader of a count reads it by this rule.
std::optional<qint64> countValue(const Json &value);

// Server booleans count only when they are the boolean true.
bool isTrue(const Json &value);
// The menu's settings flags: true, the number 1, or the text "1" or "true".
bool isFlag(const Json &value);

// "a number", "text", "an object" …, for error texts.
std::string kindName(const Json &value);

} // namespace PosJson

// Typed reads of one server JSON object. The reader only looks at the object, which must outlive
// it; a value that is not an object reads as an empty one.
//
// Missing and null values always give the caller's default. What a present value of the wrong kind
// gives depends on the mode: the tolerant reader gives the default, the strict reader raises
// PosJsonTypeError. Numeric text ("12", " 3.5 ") counts as a number only for a reader made with
// withNumericText() (the order state mapping and the count getters), and always for quantities and
// ids.
class PosJsonReader
{
public:
    enum class Mode { Tolerant, Strict };

    static PosJsonReader tolerant(const Json &object);
    static PosJsonReader strict(const Json &object);
    PosJsonReader withNumericText() const;

    Mode mode() const { return m_mode; }
    bool acceptsNumericText() const { return m_numericText; }
    const Json &object() const { return *m_object; }

    // The value under the key, or nullptr when the key is missing.
    const Json *value(std::string_view key) const;
    bool contains(std::string_view key) const { return value(key) != nullptr; }
    bool isMissingOrNull(std::string_view key) const;

    // A finite number (or numeric text, when accepted); non-finite values are unusable.
    std::optional<double> number(std::string_view key) const;
    double number(std::string_view key, double fallback) const;
    // An integer, a real truncated toward zero, or integer text when accepted; unusable outside
    // the 64-bit range.
    std::optional<qint64> wholeNumber(std::string_view key) const;
    qint64 wholeNumber(std::string_view key, qint64 fallback) const;
    // A quantity (PosJson::quantityValue), read one way in either mode: the number and its text
    // alike, in any script's digits. Missing or null is none, the caller's default. Any other
    // value (text that is no number, a boolean, beyond ±maxQuantity) raises PosJsonTypeError in
    // either mode, as an answer that cannot be read: a line is never taken as 1 of something.
    std::optional<double> quantity(std::string_view key) const;
    double quantity(std::string_view key, double fallback) const;
    // An amount of money: number(), but beyond ±maxAmount no till holds it, which raises
    // PosJsonTypeError in either mode (it would print or show as a figure wider than its place).
    std::optional<double> amount(std::string_view key) const;
    // A count (PosJson::countValue), read one way in either mode. Missing or null is none. Any
    // other value (-5, 2.5, beyond maxQuantity, text that is no integer) raises PosJsonTypeError in
    // either mode: a count that does not read is never shown as 0 or cut to a whole number.
    std::optional<qint64> count(std::string_view key) const;
    // An id (PosJson::wholeNumberOrIntegerText), read one way in either mode. Missing or null is
    // none. Any other value (beyond 64 bits, "5.0", "1e19", "abc", true …) raises PosJsonTypeError
    // in either mode rather than reading as none: two lines, tables or orders would share it.
    std::optional<qint64> id(std::string_view key) const;
    // An id that must be a JSON number (the registers, the print configuration, the menu's
    // sections): the one rule of ids without its text. Missing or null is none; anything else (5.5,
    // beyond 64 bits, text, true) raises PosJsonTypeError in either mode: 5.5 is not 5.
    std::optional<qint64> numericId(std::string_view key) const;
    // The value when it is a JSON text.
    std::optional<QString> string(std::string_view key) const;
    QString string(std::string_view key, const QString &fallback) const;
    // The textual form of any present value (PosJson::textOf); never a type error.
    std::optional<QString> text(std::string_view key) const;
    QString text(std::string_view key, const QString &fallback) const;
    // The value when it is a JSON boolean.
    std::optional<bool> boolean(std::string_view key) const;
    // Only the boolean true; never a type error.
    bool isTrue(std::string_view key) const;
    // A settings flag of the menu (PosJson::isFlag); never a type error.
    bool isFlag(std::string_view key) const;
    // The value when it is an object / an array, else nullptr.
    const Json *object(std::string_view key) const;
    const Json *array(std::string_view key) const;
    // Copies of the object elements of the array under the key; a missing value or one that is not
    // an array gives an empty list. An element that is not an object is skipped by the tolerant
    // reader and raises PosJsonTypeError in the strict one.
    QList<Json> objectList(std::string_view key) const;

    // The same readings of a value that is not under a key of this object (an array element);
    // `name` only labels the error.
    std::optional<double> numberOf(const Json *value, std::string_view name) const;
    std::optional<qint64> wholeNumberOf(const Json *value, std::string_view name) const;

private:
    PosJsonReader(const Json &object, Mode mode, bool numericText);
    [[noreturn]] void fail(std::string_view key, const char *expected, const Json &value) const;
    // The value under the key by one of the rules above, read one way in either mode: missing or
    // null is none, anything the rule refuses raises PosJsonTypeError naming what was expected.
    template <typename T>
    std::optional<T> byRule(std::string_view key, std::optional<T> (*rule)(const Json &), const char *expected) const;

    const Json *m_object;
    Mode m_mode;
    bool m_numericText;
};
