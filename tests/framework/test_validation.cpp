// Field validation before a save: the test data window as frmTestValid, its fields filled so
// that every rule passes, then one field broken per case.
#include "FrameworkFixture.h"
#include "TestDataWindow.h"
#include "TestSupport.h"

#include "framework/ControlArray.h"
#include "framework/FieldStates.h"
#include "framework/FieldValidation.h"
#include "framework/FormFrame.h"
#include "framework/modDataControls.h"
#include "platform/dialogs/MsgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QtTest>

using namespace rolvek;
using namespace rolvek::test;

namespace {

void setValue(QWidget* w, const QString& value)
{
    if (auto* line = qobject_cast<QLineEdit*>(w))
        line->setText(value);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        plain->setPlainText(value);
    else if (auto* combo = qobject_cast<QComboBox*>(w))
        combo->setCurrentIndex(value == "<none>" ? -1 : combo->findText(value));
    else if (auto* list = qobject_cast<QListWidget*>(w)) {
        list->clearSelection();
        if (value != "<none>")
            list->setCurrentItem(list->findItems(value, Qt::MatchExactly).value(0));
    } else if (auto* check = qobject_cast<QCheckBox*>(w))
        check->setChecked(!value.isEmpty());
}

// Every field as a record that passes every rule.
void fillValid(QWidget* w)
{
    const QList<QPair<QString, QString>> values = {
        {"txtName", "Anvil"},
        {"txtCity", "Springfield"},
        {"cboCategory", "Books"},
        {"lstColour", "Red"},
        {"txtZip", "12345"},
        {"txtState", "IL"},
        {"txtPhone_0", "555-0100"},
        {"txtPhone_1", "555-0101"},
        {"txtPhone_2", "555-0102"},
        {"cboUnit", "each"},
        {"txtCompany", "Acme"},
        {"chkActive", "on"},
        {"txtNotes", QString(300, 'n')},
        {"txtAll0", "longer than five"},
    };
    for (const auto& [name, value] : values)
        setValue(w->findChild<QWidget*>(name), value);
}

QStringList boxTexts()
{
    QStringList texts;
    for (const MsgBoxRecord& box : MsgBoxScript::shown())
        texts << box.text;
    return texts;
}

} // namespace

class TestValidation : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        resetFrameworkState();
        MsgBoxScript::clear();
    }

    void validFields_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("painted"); // "mode": switched for the mode; "browse": last switched
                                              // for browsing; "none": never switched
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("how"); // "", "hidden" or "disabled"
        QTest::addColumn<QString>("message");

        const QString name21(21, 'n');
        const QStringList name{"txtName"};
        // clang-format off
        QTest::newRow("required field empty") << 1 << "mode" << 0 << name << "" << "" << "Name is a required field";
        QTest::newRow("required field of blanks") << 1 << "mode" << 0 << name << "   " << "" << "Name is a required field";
        QTest::newRow("too long while browsing") << 0 << "mode" << 0 << name << name21 << "" << "Name must be 20 characters or less";
        QTest::newRow("length counts the trimmed text") << 1 << "mode" << 0 << name << "  " + QString(20, 'n') + "  " << "" << "";
        QTest::newRow("modify-only field while adding") << 2 << "mode" << 0 << QStringList{"txtCity"} << "" << "" << "";
        QTest::newRow("modify-only field while modifying") << 1 << "mode" << 0 << QStringList{"txtCity"} << "" << "" << "City is a required field";
        QTest::newRow("not required, too long") << 2 << "mode" << 0 << QStringList{"txtCity"} << QString(16, 'c') << "" << "City must be 15 characters or less";
        QTest::newRow("add-only field while adding") << 2 << "mode" << 0 << QStringList{"txtZip"} << "" << "" << "Zip Code is a required field";
        QTest::newRow("add-only field while modifying") << 1 << "mode" << 0 << QStringList{"txtZip"} << "" << "" << "";
        QTest::newRow("nothing required while browsing") << 0 << "mode" << 0 << name << "" << "" << "";
        QTest::newRow("nothing required when empty") << 4 << "mode" << 0 << name << "" << "" << "";
        QTest::newRow("combo box without a choice") << 1 << "mode" << 0 << QStringList{"cboCategory"} << "<none>" << "" << "Please select an Account Type";
        QTest::newRow("list without a choice") << 1 << "mode" << 0 << QStringList{"lstColour"} << "<none>" << "" << "Please select a Colour";
        QTest::newRow("lower-case vowel") << 2 << "mode" << 0 << QStringList{"cboUnit"} << "<none>" << "" << "Please select an unit of measure";
        QTest::newRow("highlighted field is never required") << 1 << "mode" << 0 << QStringList{"txtState"} << "" << "" << "";
        QTest::newRow("highlighted field too long") << 1 << "mode" << 0 << QStringList{"txtState"} << "ILL" << "" << "State must be 2 characters or less";
        QTest::newRow("row without a size") << 1 << "mode" << 0 << QStringList{"txtNotes"} << "" << "" << "";
        QTest::newRow("row for every tab") << 1 << "mode" << 0 << QStringList{"txtAll0"} << "" << "" << "";
        QTest::newRow("control array element") << 1 << "mode" << 0 << QStringList{"txtPhone_2"} << "" << "" << "Phone is a required field";
        QTest::newRow("check box passes") << 1 << "mode" << 0 << QStringList{"chkActive"} << "" << "" << "";
        QTest::newRow("hidden field is never required") << 1 << "mode" << 0 << name << "" << "hidden" << "";
        QTest::newRow("hidden field too long") << 1 << "mode" << 0 << name << name21 << "hidden" << "Name must be 20 characters or less";
        QTest::newRow("field that cannot take the focus") << 1 << "mode" << 0 << name << "" << "disabled" << "Name is a required field";
        QTest::newRow("painted locked by the last switch") << 1 << "browse" << 0 << name << "" << "" << "";
        QTest::newRow("never painted keeps its class") << 1 << "none" << 0 << name << "" << "" << "Name is a required field";
        QTest::newRow("first failing field in sequence order") << 1 << "mode" << 0 << QStringList{"txtCity", "txtName"} << "" << "" << "Name is a required field";
        QTest::newRow("the tab's own rows") << 1 << "mode" << 1 << QStringList{"txtCompany"} << "" << "" << "Company is a required field";
        QTest::newRow("the tab's own rows, passing") << 1 << "mode" << 1 << QStringList{"txtName"} << "" << "" << "";
        // clang-format on
    }

    void validFields()
    {
        QFETCH(int, mode);
        QFETCH(QString, painted);
        QFETCH(int, tab);
        QFETCH(QStringList, fields);
        QFETCH(QString, value);
        QFETCH(QString, how);
        QFETCH(QString, message);
        Seams seams;
        RuledWindow ruled("frmTestValid");
        TestDataWindow& w = ruled.window;
        setMsgTitle(&w, "Test Data");
        fillValid(&w);
        recordState(&w).TabMode[tab] = short(painted == "mode" ? mode : 0);
        if (painted != "none")
            EnableDisableFormFields(&w, true, tab, false);
        recordState(&w).TabMode[tab] = short(mode);
        for (const QString& field : fields) {
            QWidget* c = w.findChild<QWidget*>(field);
            setValue(c, value);
            c->setHidden(how == "hidden");
            if (how == "disabled")
                c->setEnabled(false);
        }
        QWidget* before = w.findChild<QWidget*>("txtNoRule");
        before->setFocus();
        MsgBoxScript::clear();

        const bool valid = ValidFields(&w, tab);
        QCOMPARE(valid, message.isEmpty());
        // A listed button passes, with a notice, once the rows before it have passed.
        const QStringList passed = tab == 1 ? QStringList{"Unable to Validate Data for cmdLookup"} : QStringList{};
        QCOMPARE(boxTexts(), message.isEmpty() ? passed : QStringList{message});
        // The notice of a control that cannot be validated comes without a beep; a failure beeps.
        for (const MsgBoxRecord& shown : MsgBoxScript::shown())
            QCOMPARE(shown.beeped, !shown.text.startsWith("Unable to Validate Data for "));
        if (message.isEmpty())
            return;
        const MsgBoxRecord box = MsgBoxScript::shown().first();
        QCOMPARE(box.icon, int(vbExclamation));
        QCOMPARE(box.buttons, int(vbOKOnly));
        QCOMPARE(box.title, QString("Test Data"));
        QWidget* failing = w.findChild<QWidget*>(fields.last());
        QCOMPARE(w.focusWidget(), how.isEmpty() ? failing : before);
    }
};

QTEST_MAIN(TestValidation)
#include "test_validation.moc"
