/*
 * Builds the validation exception from its key and label.
 */
#include "domain/errors/pos_domain_exception.h"

// The base class is initialised first, so label is read for what() before it is moved into
// m_label.
PosDomainException::PosDomainException(QString key, QString label)
    : std::runtime_error(label.toStdString())
    , m_key(std::move(key))
    , m_label(std::move(label))
{
}
