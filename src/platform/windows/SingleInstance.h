#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

namespace rolvek {

// One running copy per user and program: a second start asks the first to come forward and ends.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString& key, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when an earlier instance of this user accepted the request to bring its main window
    // forward, however long it takes to answer.
    bool handOverToRunningInstance(int timeoutMs = 1000);
    // Starts answering later starts; onRaise runs on each request. False when it cannot, among
    // others when another copy listens already.
    bool listen(std::function<void()> onRaise);

    QString serverName() const { return m_name; }

private:
    QString m_name;
    QLocalServer* m_server = nullptr;
    std::function<void()> m_onRaise;
};

// Restores a minimised window and brings it to the front.
void bringWindowForward(class QWidget* window);

} // namespace rolvek
