#include "ScriptTexts.h"

namespace rolvek::test {

void addScriptTextRows()
{
    QTest::addColumn<ScriptText>("typed");
    for (const ScriptText& t : scriptTexts())
        QTest::newRow(t.tag) << t;
}

} // namespace rolvek::test
