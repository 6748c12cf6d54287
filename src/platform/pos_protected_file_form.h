#pragma once

#include <QByteArray>

#include <optional>

// The form of a protected file on every system: a mark line that names how the rest is protected
// (file permissions on Linux, DPAPI on Windows), then the protected bytes, at most maxBytes in all.
// A file of another form, or of the other system's, is never taken for a secret.
namespace PosProtectedFileForm {

inline constexpr qsizetype maxBytes = 64 * 1024;
inline const QByteArray userOnlyMark = QByteArrayLiteral("velmora-protected-1\n");
inline const QByteArray dpapiMark = QByteArrayLiteral("velmora-dpapi-1\n");

QByteArray wrap(const QByteArray &mark, const QByteArray &body);
// The body, or none when the content is larger than maxBytes or does not begin with the mark.
std::optional<QByteArray> unwrap(const QByteArray &mark, const QByteArray &content);

} // namespace PosProtectedFileForm
