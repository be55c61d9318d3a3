#pragma once

#include <QString>
#include <QVariant>

namespace rolvek {

// Registry values, over the platform's machine settings store.
enum class RegRoot { ClassesRoot, CurrentUser, LocalMachine };
constexpr int REG_SZ = 1;
constexpr int REG_EXPAND_SZ = 2;
constexpr int REG_DWORD = 4;
bool ReadRegValue(RegRoot root, const QString& keyPath, const QString& valueName, QString& value);
int WriteRegValue(RegRoot root, const QString& keyPath, const QString& valueName, int valueType, const QVariant& value);
bool SetRegValue(RegRoot root, const QString& keyPath, const QString& valueName, QVariant& value, int valueType);

} // namespace rolvek
