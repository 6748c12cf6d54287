#pragma once

#include "fuzz/entry/pos_fuzz_entry.h"

#include <QApplication>

#include <cstdint>
#include <cstdlib>

inline QByteArrayView posFuzzBytes(const uint8_t *data, size_t size)
{
    return QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size));
}

// One application for the whole run, offscreen: the entries use fonts, timers and sockets. It is
// never destroyed: libFuzzer leaves by exit(), after Qt's thread storage is gone.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    new QApplication(*argc, *argv);
    PosFuzzEntry::prepare();
    return 0;
}
