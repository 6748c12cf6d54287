#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

// Test classes register themselves, so one executable runs every class of a folder and CTest can
// run each class on its own ("suite ClassName").
namespace PosTestRegistry {
struct Entry
{
    const char *name;
    std::function<std::unique_ptr<QObject>()> make;
};
std::vector<Entry> &entries();
inline bool add(const char *name, std::function<std::unique_ptr<QObject>()> make)
{
    entries().push_back({name, std::move(make)});
    return true;
}
} // namespace PosTestRegistry

#define POS_TEST(Class)                                                                                           \
    static const bool pos_test_registered_##Class =                                                               \
        PosTestRegistry::add(#Class, [] { return std::unique_ptr<QObject>(new Class); });
