// The template the README shows opens as it stands there: copied out of the README it is a template
// the label window reads.
#include "labels/LabelTemplate.h"

#include "TestSupport.h"

#include <QRegularExpression>
#include <QtTest>

using namespace rolvek;

class TestReadmeTemplate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theReadmeShowsTheFixture()
    {
        const QString readme = QString::fromUtf8(test::fileBytes(test::sourceDir() + "/README.md"));
        // The newline on each side makes this match a whole heading line, not the same words
        // inside a sentence; indexOf gives -1 when the heading is gone.
        const qsizetype section = readme.indexOf("\n## Label templates\n");
        QVERIFY(section >= 0);
        // The capture is lazy, so it ends at the first closing fence, and it keeps the newline
        // before that fence, which the fixture's last line must have too. An opening fence with a
        // language word after it does not match.
        static const QRegularExpression block("\n```\n(.*?)```\n", QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch shown = block.match(readme, section);
        QVERIFY(shown.hasMatch());
        QCOMPARE(shown.captured(1), QString::fromUtf8(test::fileBytes(test::fixture("labels/readme-example.lbt"))));
    }

    void theFixtureReadsBack()
    {
        QString why;
        const std::optional<LabelTemplate> read = LabelTemplate::read(test::fixture("labels/readme-example.lbt"), &why);
        // A failed check returns from the test here, so the lines below can dereference the
        // optional.
        QVERIFY2(read, qPrintable(why));
        QCOMPARE(read->width, 4.0);
        QCOMPARE(read->height, 2.0);
        QCOMPARE(read->texts.size(), 1);
        QCOMPARE(read->texts[0].name, QString("txtRLine1"));
        QCOMPARE(read->texts[0].x, 0.15);
        QCOMPARE(read->texts[0].y, 0.10);
        QCOMPARE(read->texts[0].font, QString("Arial"));
        QCOMPARE(read->texts[0].size, 9.0);
        QVERIFY(read->texts[0].bold && !read->texts[0].italic);
        QCOMPARE(read->barcodes.size(), 1);
        QCOMPARE(read->barcodes[0].x, 0.90);
        QCOMPARE(read->barcodes[0].y, 1.70);
    }
};

// Reading files and parsing text need no more than a QCoreApplication.
QTEST_GUILESS_MAIN(TestReadmeTemplate)
#include "test_readmetemplate.moc"
