#include "platform/ProtectedText.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace rolvek::ProtectedText {

namespace {

const QString ServiceName = QStringLiteral("rolvek");
int g_timeoutMs = 5000;

struct Outcome
{
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString text;
};

// Runs a job to its end or to the time-out. The job deletes itself when it finishes, even
// after the time-out, so nothing here may outlive this call but the shared outcome.
std::shared_ptr<Outcome> run(QKeychain::Job* job)
{
    auto outcome = std::make_shared<Outcome>();
    QEventLoop loop;
    QPointer<QEventLoop> loopGuard(&loop);
    QObject::connect(job, &QKeychain::Job::finished, job, [outcome, loopGuard](QKeychain::Job* done) {
        outcome->finished = true;
        outcome->error = done->error();
        if (auto* reader = qobject_cast<QKeychain::ReadPasswordJob*>(done))
            outcome->text = reader->textData();
        if (loopGuard)
            loopGuard->quit();
    });
    QTimer::singleShot(g_timeoutMs, &loop, &QEventLoop::quit);
    job->setAutoDelete(true);
    job->start();
    if (!outcome->finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return outcome;
}

Status statusOf(const Outcome& outcome)
{
    if (!outcome.finished)
        return Status::NoKeychain;
    switch (outcome.error) {
    case QKeychain::NoError:
        return Status::Ok;
    case QKeychain::EntryNotFound:
        return Status::NotFound;
    default:
        return Status::NoKeychain;
    }
}

} // namespace

Status store(const QString& key, const QString& text)
{
    auto* job = new QKeychain::WritePasswordJob(ServiceName);
    job->setKey(key);
    job->setTextData(text);
    return statusOf(*run(job));
}

ReadResult read(const QString& key)
{
    auto* job = new QKeychain::ReadPasswordJob(ServiceName);
    job->setKey(key);
    const auto outcome = run(job);
    const Status status = statusOf(*outcome);
    return {status, status == Status::Ok ? outcome->text : QString()};
}

Status remove(const QString& key)
{
    auto* job = new QKeychain::DeletePasswordJob(ServiceName);
    job->setKey(key);
    return statusOf(*run(job));
}

int timeoutMs()
{
    return g_timeoutMs;
}

void setTimeoutMs(int ms)
{
    g_timeoutMs = ms;
}

} // namespace rolvek::ProtectedText
