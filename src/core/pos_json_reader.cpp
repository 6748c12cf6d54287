/*
 * Reads typed values out of decoded JSON and out of numeric text. The functions in PosJson judge
 * one value or text and give none when it does not fit; PosJsonReader finds a key with value() and
 * applies such a rule to what it finds. For a plain type mismatch the reader's mode decides:
 * tolerant reads it as missing, strict throws through fail(). Quantities, amounts, counts and ids
 * outside their limits throw in both modes. Text is checked for its form first and converted
 * after, so the converters see only ASCII digits, signs, points and exponents.
 */
#include "core/pos_json_reader.h"

#include "core/pos_json_type_error.h"
#include "core/pos_whole_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace PosJson {

namespace {

// QChar::isDigit() would also accept the digits of other scripts, which std::from_chars cannot
// read.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The power of ten of the first significant digit of unsigned decimal text whose value is not
// zero ("0.05" gives -2, "12e3" gives 4), held far beyond a double's range either way.
qint64 leadingPowerOfTen(std::string_view body)
{
    constexpr qint64 far = 1'000'000'000;
    std::size_t i = 0;
    qint64 wholeDigits = 0;
    qint64 zerosAfterPoint = 0;
    bool significant = false;
    for (; i < body.size() && isAsciiDigit(body[i]); ++i)
        if (significant || body[i] != '0') {
            significant = true;
            ++wholeDigits;
        }
    if (i < body.size() && body[i] == '.')
        for (++i; i < body.size() && isAsciiDigit(body[i]); ++i)
            if (!significant) {
                if (body[i] == '0')
                    ++zerosAfterPoint;
                else
                    significant = true;
            }
    qint64 exponent = 0;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        const bool negative = i < body.size() && body[i] == '-';
        if (i < body.size() && (body[i] == '-' || body[i] == '+'))
            ++i;
        // Capping after each digit keeps the product near ten billion at most, so an exponent of
        // any length cannot overflow.
        for (; i < body.size() && isAsciiDigit(body[i]); ++i)
            exponent = std::min(exponent * 10 + (body[i] - '0'), far);
        if (negative)
            exponent = -exponent;
    }
    // "0.05" has no whole digits and one zero after the point, so -(1 + 1) + 0 = -2; "12e3" has
    // two whole digits, so 1 + 3 = 4.
    return (wholeDigits > 0 ? wholeDigits - 1 : -(zerosAfterPoint + 1)) + exponent;
}

} // namespace

QString numberText(qint64 value)
{
    return QString::number(value);
}

QString numberText(double value)
{
    // NaN and infinity have no decimal text; the result is empty.
    if (!std::isfinite(value))
        return {};
    if (value == 0)
        return QStringLiteral("0.0"); // also for -0.0
    // Shortest text that reads back to the same double, in fixed notation (never an exponent).
    char buffer[400];
    // Fixed notation of a double needs at most about 330 characters, for the smallest values, so
    // the buffer holds them all.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    // A real keeps its point, so 5.0 gives "5.0" while the integer overload gives "5".
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

// Checks the form only, not the range: an optional sign, digits with at most one point, an
// optional exponent. ".5" and "5." pass; ".", "1e" and "1.2.3" do not.
bool isDecimalText(QStringView text)
{
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    qsizetype digits = 0;
    while (i < n && isAsciiDigit(t[i]))
        ++i, ++digits;
    if (i < n && t[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && isAsciiDigit(t[i]))
            ++i, ++digits;
    }
    // Digits on both sides of the point are counted together, so one on either side is enough.
    if (digits == 0)
        return false;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
            ++i;
        qsizetype expDigits = 0;
        while (i < n && isAsciiDigit(t[i]))
            ++i, ++expDigits;
        if (expDigits == 0)
            return false;
    }
    return i == n;
}

// Checks the form only; a number too long for 64 bits passes here and is refused by
// parseInteger().
bool isIntegerText(QStringView text)
{
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    if (i == t.size())
        return false;
    for (qsizetype k = i; k < t.size(); ++k)
        if (!isAsciiDigit(t[k]))
            return false;
    return true;
}

std::optional<double> parseDecimal(QStringView text)
{
    // This test must come first: it ensures that t[0] below exists, and it keeps out "inf" and
    // "nan", which std::from_chars would accept.
    if (!isDecimalText(text))
        return std::nullopt;
    const QStringView t = text.trimmed();
    // std::from_chars takes no leading plus and leadingPowerOfTen() expects unsigned text, so the
    // sign is cut off here and put back at the end.
    const bool negative = t[0] == QLatin1Char('-');
    const qsizetype mantissaStart = t[0] == QLatin1Char('+') || negative ? 1 : 0;
    const std::string body = t.mid(mantissaStart).toLatin1().toStdString();
    double value = 0;
    const auto result = std::from_chars(body.data(), body.data() + body.size(), value);
    // The converter reports too large and too small alike and leaves the value untouched. The
    // leading power tells them apart: "1e-400" gives -400 and reads as 0, while "1e400" gives 400
    // and is refused.
    if (result.ec == std::errc::result_out_of_range && result.ptr == body.data() + body.size()
        && leadingPowerOfTen(body) < 0)
        value = 0; // below the smallest double: 0, as the JSON parser reads the same number
    else if (result.ec != std::errc() || result.ptr != body.data() + body.size() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<qint64> parseInteger(QStringView text)
{
    if (!isIntegerText(text))
        return std::nullopt;
    const QStringView t = text.trimmed();
    // Keep the minus sign so that the lowest 64-bit value still parses.
    const qsizetype start = t[0] == QLatin1Char('+') ? 1 : 0;
    const std::string body = t.mid(start).toLatin1().toStdString();
    qint64 value = 0;
    const auto result = std::from_chars(body.data(), body.data() + body.size(), value);
    // Well-formed text can still be out of range: "9223372036854775808" is one past the highest
    // value and gives none.
    if (result.ec != std::errc() || result.ptr != body.data() + body.size())
        return std::nullopt;
    return value;
}

// Reads a typed quantity: digits of any script become ASCII, and the Arabic decimal separator and
// the comma become a point. A comma is therefore never a thousands separator: "1,5" is 1.5 and
// "1,000" is 1.
std::optional<double> parseQuantityText(QStringView text)
{
    QString plain;
    plain.reserve(text.size());
    // Walks whole code points, because some scripts have digits outside the 16-bit range, which a
    // QChar loop would see as two halves.
    for (const char32_t c : text.trimmed().toUcs4()) {
        if (QChar::category(c) == QChar::Number_DecimalDigit)
            plain += QLatin1Char(char('0' + QChar::digitValue(c)));
        else if (c == U'\u066B' || c == U',')
            plain += QLatin1Char('.');
        else if (c < 0x80)
            plain += QChar(c);
        else
            return std::nullopt;
    }
    return parseDecimal(plain);
}

std::optional<double> quantityValue(const Json &value)
{
    std::optional<double> q;
    if (value.is_number())
        q = numberValue(value);
    else if (value.is_string())
        q = parseQuantityText(QString::fromStdString(value.get_ref<const std::string &>()));
    // A quantity beyond the limit in either direction is refused, not cut down to it. Negative
    // ones within it pass.
    if (q && std::abs(*q) > maxQuantity)
        return std::nullopt;
    return q;
}

// Accepts 5, 5.0, "5" and "5.0"; refuses 2.5, "2.5" and anything below 0 or above maxQuantity.
std::optional<qint64> countValue(const Json &value)
{
    std::optional<qint64> whole = wholeNumberOrIntegerText(value);
    // Numeric text reads as the number it writes: "5.0" is the real 5.0, so 5 as the number is.
    if (!whole && value.is_string()) {
        const std::optional<double> d = parseDecimal(QString::fromStdString(value.get_ref<const std::string &>()));
        // The limit is tested before the cast, since casting a double outside the 64-bit range is
        // undefined.
        if (d && std::trunc(*d) == *d && std::fabs(*d) <= maxQuantity)
            whole = qint64(*d);
    }
    if (!whole || *whole < 0 || double(*whole) > maxQuantity)
        return std::nullopt;
    return whole;
}

std::optional<double> numberValue(const Json &value)
{
    if (!value.is_number())
        return std::nullopt;
    const double d = value.get<double>();
    if (!std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<qint64> wholeNumberValue(const Json &value)
{
    // is_number_integer() is also true for unsigned values, so they are excluded here and get a
    // range check of their own.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<qint64>();
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        // Without this test a value above the signed maximum would turn negative in the cast.
        if (u > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    if (value.is_number_float())
        return PosWholeNumber::truncated<qint64>(value.get<double>());
    return std::nullopt;
}

std::optional<qint64> wholeNumberOrIntegerText(const Json &value)
{
    // A real that is not whole names no id: cut to 5, the 5.5 of one line and the 5 of another
    // would be one line.
    if (value.is_number_float() && std::trunc(value.get<double>()) != value.get<double>())
        return std::nullopt;
    if (value.is_number())
        return wholeNumberValue(value);
    // Text must be plain digits with an optional sign: the number 5.0 is accepted above, but the
    // text "5.0" is not.
    if (value.is_string())
        return parseInteger(QString::fromStdString(value.get_ref<const std::string &>()));
    return std::nullopt;
}

// Gives scalars as text and containers as compact JSON. Null gives none, so callers can use a
// fallback for it.
std::optional<QString> textOf(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::string:
        return QString::fromStdString(value.get_ref<const std::string &>());
    case Json::value_t::number_integer:
        return numberText(value.get<qint64>());
    case Json::value_t::number_unsigned:
        // Has its own branch so that values above the signed 64-bit maximum keep their digits.
        return QString::number(value.get<quint64>());
    case Json::value_t::number_float: {
        const double d = value.get<double>();
        if (!std::isfinite(d))
            return std::nullopt;
        return numberText(d);
    }
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::object:
    case Json::value_t::array:
        // By default dump() throws on text that is not valid UTF-8; the replace handler puts in a
        // substitute character instead.
        return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    default:
        return std::nullopt;
    }
}

bool isTrue(const Json &value)
{
    return value.is_boolean() && value.get<bool>();
}

// Looser than isTrue(): true, 1, 1.0, "1" and "true" count. Everything else is false, including 2,
// "TRUE" and " 1", with no trimming or case folding.
bool isFlag(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() == 1.0;
    if (value.is_string()) {
        const auto &s = value.get_ref<const std::string &>();
        return s == "1" || s == "true";
    }
    return false;
}

// Names the kind for error messages. Binary and discarded values fall to the default.
std::string kindName(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::object:
        return "an object";
    case Json::value_t::array:
        return "an array";
    case Json::value_t::string:
        return "text";
    case Json::value_t::boolean:
        return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return "a number";
    default:
        return "an unknown value";
    }
}

} // namespace PosJson

// Only the address of the object is kept, so the JSON must outlive the reader; do not build one on
// a temporary.
PosJsonReader::PosJsonReader(const Json &object, Mode mode, bool numericText)
    : m_object(&object)
    , m_mode(mode)
    , m_numericText(numericText)
{
}

PosJsonReader PosJsonReader::tolerant(const Json &object)
{
    return PosJsonReader(object, Mode::Tolerant, false);
}

PosJsonReader PosJsonReader::strict(const Json &object)
{
    return PosJsonReader(object, Mode::Strict, false);
}

// Returns a second reader over the same object and in the same mode; this one stays as it was.
PosJsonReader PosJsonReader::withNumericText() const
{
    return PosJsonReader(*m_object, m_mode, true);
}

// Always throws. The error carries the key, what was expected and the kind found, but not the
// value itself.
void PosJsonReader::fail(std::string_view key, const char *expected, const Json &value) const
{
    throw PosJsonTypeError(std::string(key), expected, PosJson::kindName(value));
}

// Anything but an object is treated as having no keys. The pointer leads into the caller's
// document and lasts only as long as that stays unchanged.
const Json *PosJsonReader::value(std::string_view key) const
{
    if (!m_object->is_object())
        return nullptr;
    const auto it = m_object->find(key);
    return it == m_object->end() ? nullptr : &*it;
}

bool PosJsonReader::isMissingOrNull(std::string_view key) const
{
    const Json *v = value(key);
    return !v || v->is_null();
}

std::optional<double> PosJsonReader::numberOf(const Json *v, std::string_view name) const
{
    if (!v || v->is_null())
        return std::nullopt;
    // A number that is not finite gives none, even in strict mode.
    if (v->is_number())
        return PosJson::numberValue(*v);
    // Text that does not parse falls through to the mode check: strict throws, tolerant gives
    // none.
    if (m_numericText && v->is_string()) {
        if (const auto parsed = PosJson::parseDecimal(QString::fromStdString(v->get_ref<const std::string &>())))
            return parsed;
    }
    if (m_mode == Mode::Strict)
        fail(name, "a number", *v);
    return std::nullopt;
}

std::optional<qint64> PosJsonReader::wholeNumberOf(const Json *v, std::string_view name) const
{
    if (!v || v->is_null())
        return std::nullopt;
    if (v->is_number() || (m_numericText && v->is_string())) {
        const auto whole = v->is_number() ? PosJson::wholeNumberValue(*v)
                                          : PosJson::parseInteger(QString::fromStdString(v->get_ref<const std::string &>()));
        if (whole)
            return whole;
        // A number that does not fit 64 bits gives none even in strict mode, whereas unreadable
        // text goes on to the mode check. id() throws in that case instead.
        if (v->is_number())
            return std::nullopt;
    }
    if (m_mode == Mode::Strict)
        fail(name, "a whole number", *v);
    return std::nullopt;
}

std::optional<double> PosJsonReader::number(std::string_view key) const
{
    return numberOf(value(key), key);
}

double PosJsonReader::number(std::string_view key, double fallback) const
{
    return number(key).value_or(fallback);
}

// Shared path of quantity, count and the ids: missing or null gives none, and a value the rule
// refuses throws whatever the mode, so a bad one is not mistaken for an absent one.
template <typename T>
std::optional<T> PosJsonReader::byRule(std::string_view key, std::optional<T> (*rule)(const Json &), const char *expected) const
{
    const Json *v = value(key);
    if (!v || v->is_null())
        return std::nullopt;
    if (const std::optional<T> read = rule(*v))
        return read;
    // The function ends here without a return because fail() does not come back.
    fail(key, expected, *v);
}

// Reads numeric text even without withNumericText(), because the rule itself accepts it.
std::optional<double> PosJsonReader::quantity(std::string_view key) const
{
    return byRule(key, &PosJson::quantityValue, "a quantity a till can hold");
}

double PosJsonReader::quantity(std::string_view key, double fallback) const
{
    return quantity(key).value_or(fallback);
}

// Reads through number(), so the mode and the numeric-text setting apply to the type; only the
// limit throws in both modes.
std::optional<double> PosJsonReader::amount(std::string_view key) const
{
    const std::optional<double> a = number(key);
    if (a && std::abs(*a) > PosJson::maxAmount)
        fail(key, "an amount a till can hold", *value(key));
    return a;
}

std::optional<qint64> PosJsonReader::count(std::string_view key) const
{
    return byRule(key, &PosJson::countValue, "a count a till can hold");
}

// Takes 17 and "17" alike; numericId() takes only the number.
std::optional<qint64> PosJsonReader::id(std::string_view key) const
{
    return byRule(key, &PosJson::wholeNumberOrIntegerText, "an id within 64 bits");
}

std::optional<qint64> PosJsonReader::numericId(std::string_view key) const
{
    // The type is spelled out because the compiler cannot deduce it from a lambda.
    return byRule<qint64>(
        key, [](const Json &v) { return v.is_number() ? PosJson::wholeNumberOrIntegerText(v) : std::nullopt; },
        "a whole number within 64 bits");
}

std::optional<qint64> PosJsonReader::wholeNumber(std::string_view key) const
{
    return wholeNumberOf(value(key), key);
}

// The fallback stands in for every none, including a number outside 64 bits. A strict reader still
// throws on a wrong type.
qint64 PosJsonReader::wholeNumber(std::string_view key, qint64 fallback) const
{
    return wholeNumber(key).value_or(fallback);
}

std::optional<QString> PosJsonReader::string(std::string_view key) const
{
    const Json *v = value(key);
    if (!v || v->is_null())
        return std::nullopt;
    if (v->is_string())
        return QString::fromStdString(v->get_ref<const std::string &>());
    if (m_mode == Mode::Strict)
        fail(key, "text", *v);
    return std::nullopt;
}

QString PosJsonReader::string(std::string_view key, const QString &fallback) const
{
    return string(key).value_or(fallback);
}

// Unlike string(), this converts numbers, booleans and containers to text and does not consult the
// mode.
std::optional<QString> PosJsonReader::text(std::string_view key) const
{
    const Json *v = value(key);
    if (!v)
        return std::nullopt;
    return PosJson::textOf(*v);
}

QString PosJsonReader::text(std::string_view key, const QString &fallback) const
{
    return text(key).value_or(fallback);
}

std::optional<bool> PosJsonReader::boolean(std::string_view key) const
{
    const Json *v = value(key);
    if (!v || v->is_null())
        return std::nullopt;
    if (v->is_boolean())
        return v->get<bool>();
    if (m_mode == Mode::Strict)
        fail(key, "a boolean", *v);
    return std::nullopt;
}

// A missing key or a value of another type is simply false; this does not throw in strict mode.
bool PosJsonReader::isTrue(std::string_view key) const
{
    const Json *v = value(key);
    return v && PosJson::isTrue(*v);
}

bool PosJsonReader::isFlag(std::string_view key) const
{
    const Json *v = value(key);
    return v && PosJson::isFlag(*v);
}

// Hands out a pointer into the document, not a copy, under the same lifetime rule as value().
const Json *PosJsonReader::object(std::string_view key) const
{
    const Json *v = value(key);
    if (!v || v->is_null())
        return nullptr;
    if (v->is_object())
        return v;
    if (m_mode == Mode::Strict)
        fail(key, "an object", *v);
    return nullptr;
}

const Json *PosJsonReader::array(std::string_view key) const
{
    const Json *v = value(key);
    if (!v || v->is_null())
        return nullptr;
    if (v->is_array())
        return v;
    if (m_mode == Mode::Strict)
        fail(key, "an array", *v);
    return nullptr;
}

// Copies the elements, so the list can outlive the document. A key that is missing or not an array
// gives an empty list even in strict mode; only the elements are held to the mode.
QList<Json> PosJsonReader::objectList(std::string_view key) const
{
    QList<Json> out;
    const Json *v = value(key);
    if (!v || !v->is_array())
        return out;
    out.reserve(qsizetype(v->size()));
    for (const Json &element : *v) {
        // For [{}, 3] a tolerant reader returns one object and drops the 3, while a strict one
        // throws and names the key with "[]" added.
        if (element.is_object())
            out.append(element);
        else if (m_mode == Mode::Strict)
            fail(std::string(key) + "[]", "an object", element);
    }
    return out;
}
