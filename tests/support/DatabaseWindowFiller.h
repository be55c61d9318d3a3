#pragma once

// Fills the database window once it is up, as a user types in it, and makes the connection.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QtTest>

namespace rolvek::test {

class DatabaseWindowFiller : public QObject
{
public:
    DatabaseWindowFiller(QString driver, QString database, QString login, QString password, QString server)
        : m_values{std::move(driver), std::move(database), std::move(login), std::move(password), std::move(server)}
    {
        connect(&m_timer, &QTimer::timeout, this, &DatabaseWindowFiller::poll);
        m_timer.start(20);
    }
    int windowsFilled() const { return m_filled; }

private:
    // Each field's text replaced by the typed one.
    static void retype(QDialog* window, const char* field, const QString& text)
    {
        auto* line = window->findChild<QLineEdit*>(field);
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Delete);
        QTest::keyClicks(line, text);
    }
    void poll()
    {
        auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!window || window->objectName() != "frmDatabase" || window == m_last)
            return;
        m_last = window;
        ++m_filled;
        auto* providers = window->findChild<QComboBox*>("cboDataProvider");
        providers->setCurrentIndex(providers->findText(m_values[0]));
        retype(window, "txtDataSource", m_values[1]);
        retype(window, "txtLoginID", m_values[2]);
        retype(window, "txtPassword", m_values[3]);
        retype(window, "txtServer", m_values[4]);
        QTest::mouseClick(window->findChild<QPushButton*>("cmdBuildConnection"), Qt::LeftButton);
        // A connection that does not open leaves the window up: it is left, so the test goes on.
        if (window && window->isVisible())
            window->reject();
    }

    QStringList m_values;
    QTimer m_timer;
    QPointer<QDialog> m_last;
    int m_filled = 0;
};

} // namespace rolvek::test
