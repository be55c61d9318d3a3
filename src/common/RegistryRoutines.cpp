// Registry values as text, over the platform's machine settings store.
#include "common/RegistryRoutines.h"

#include "platform/settings/Registry.h"

#include <QRegularExpression>

namespace rolvek {

namespace {

QString rootedPath(RegRoot root, const QString& keyPath)
{
    switch (root) {
    case RegRoot::CurrentUser:
        return "HKEY_CURRENT_USER\\" + keyPath;
    case RegRoot::ClassesRoot:
        return "HKEY_CLASSES_ROOT\\" + keyPath;
    case RegRoot::LocalMachine:
        break;
    }
    return keyPath;
}

// Values are stored with their type in front ("1:text", "4:256") so a read can tell them apart.
QString encode(int valueType, const QString& text)
{
    return QString::number(valueType) + ":" + text;
}

// %NAME% references to environment values, as an expandable registry text holds them.
QString expandEnvironment(const QString& text)
{
    static const QRegularExpression ref("%([A-Za-z_][A-Za-z0-9_]*)%");
    QString out;
    int last = 0;
    for (auto it = ref.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += text.mid(last, m.capturedStart() - last) + qEnvironmentVariable(m.captured(1).toLocal8Bit());
        last = int(m.capturedEnd());
    }
    return out + text.mid(last);
}

} // namespace

bool ReadRegValue(RegRoot root, const QString& keyPath, const QString& valueName, QString& value)
{
    QString stored;
    if (!MachineRegistry::read(rootedPath(root, keyPath), valueName.isEmpty() ? "@" : valueName, &stored)) {
        value.clear();
        return false;
    }
    const int colon = int(stored.indexOf(':'));
    const int type = stored.left(colon).toInt();
    const QString text = stored.mid(colon + 1);
    switch (type) {
    case REG_SZ:
        value = text;
        break;
    case REG_EXPAND_SZ:
        value = expandEnvironment(text);
        break;
    case REG_DWORD:
        value = QString::number(qint32(text.toLongLong()));
        break;
    default:
        break;
    }
    return true;
}

int WriteRegValue(RegRoot root, const QString& keyPath, const QString& valueName, int valueType, const QVariant& value)
{
    QString text;
    if (valueType == REG_SZ)
        text = value.toString();
    else if (valueType == REG_DWORD)
        text = QString::number(qint32(value.toLongLong()));
    else
        return 0;
    return MachineRegistry::write(rootedPath(root, keyPath), valueName.isEmpty() ? "@" : valueName,
                                  encode(valueType, text))
               ? 0
               : 1;
}

bool SetRegValue(RegRoot root, const QString& keyPath, const QString& valueName, QVariant& value, int valueType)
{
    if (WriteRegValue(root, keyPath, valueName, valueType, value) == 0)
        return true;
    value = QString();
    return false;
}

} // namespace rolvek
