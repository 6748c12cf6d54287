#pragma once

#include "domain/errors/pos_domain_exception.h"

#include <QList>
#include <QString>
#include <QtTest>

#include <exception>
#include <functional>

// One refused input: the call and the code and label it must raise.
struct DomainRefusal
{
    const char *name;
    std::function<void()> call;
    QString code;
    QString label;
};

// Rows named after the refusals, each carrying its index in the list.
inline void addRefusalRows(const QList<DomainRefusal> &refusals)
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < refusals.size(); ++i)
        QTest::newRow(refusals.at(i).name) << i;
}

// The code and label of the PosDomainException `error` holds.
inline void checkDomainError(std::exception_ptr error, const QString &code, const QString &label)
{
    QVERIFY2(error, "nothing was refused");
    try {
        std::rethrow_exception(error);
    } catch (const PosDomainException &e) {
        QCOMPARE(e.key(), code);
        QCOMPARE(e.label(), label);
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
}

inline void checkRefusal(const DomainRefusal &refusal)
{
    std::exception_ptr error;
    try {
        refusal.call();
    } catch (...) {
        error = std::current_exception();
    }
    checkDomainError(error, refusal.code, refusal.label);
}
