#include "platform/system/ProtectedText.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace rolvek::ProtectedText {

namespace {

const QString ServiceName = QStringLiteral("rolvek");
int g_timeoutMs = 5000;
// After the user has answered the keychain's own question its answer comes in moments.
constexpr int AnsweredWaitMs = 30000;

struct Outcome
{
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString text;
};

// Runs a job to its end or to the time-out (each one `waitLonger` asks for beside the first). The
// job deletes itself when it finishes, even after the time-out, so nothing here may outlive this
// call but the shared outcome.
std::shared_ptr<Outcome> run(QKeychain::Job* job, const std::function<bool()>& waitLonger = {})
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
    while (!outcome->finished) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        // The answer may have come while waitLonger asked.
        if (outcome->finished || !waitLonger || !waitLonger())
            break;
        if (!outcome->finished)
            QTimer::singleShot(std::max(g_timeoutMs, AnsweredWaitMs), &loop, &QEventLoop::quit);
    }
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

Status store(const QString& key, const QString& text, const std::function<bool()>& waitLonger)
{
    auto* job = new QKeychain::WritePasswordJob(ServiceName);
    job->setKey(key);
    job->setTextData(text);
    return statusOf(*run(job, waitLonger));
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
