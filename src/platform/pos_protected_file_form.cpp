/*
 * Joins mark and body by plain concatenation and splits them again; only unwrap checks maxBytes,
 * which includes the mark.
 */
#include "platform/pos_protected_file_form.h"

QByteArray PosProtectedFileForm::wrap(const QByteArray &mark, const QByteArray &body)
{
    return mark + body;
}

std::optional<QByteArray> PosProtectedFileForm::unwrap(const QByteArray &mark, const QByteArray &content)
{
    if (content.size() > maxBytes || !content.startsWith(mark))
        return std::nullopt;
    return content.mid(mark.size());
}
