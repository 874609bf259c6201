#ifndef ABSTRACTCONTROLLER_H
#define ABSTRACTCONTROLLER_H

#include "video_global.h"

#include "core/common/numericconfigparam.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>

// Base of the per-server controllers. The owning MediaServer calls init() when
// the previous controller of its chain succeeded; every init() is answered by
// exactly one inited(bool), before init() returns or later. clear() drops the
// per-session state and must be harmless when called twice or with nothing held.
class ZYNVIDEO_EXPORT AbstractController : public QObject
{
    Q_OBJECT
public:
    explicit AbstractController(int serverId, QObject *parent = nullptr);
    ~AbstractController() override;

    int serverId() const { return m_serverId; }

    virtual void init() = 0;
    virtual void clear() = 0;

    // Why the last init() failed, for the operator; empty after a success
    // or when the controller could not tell.
    QString initError() const { return m_initError; }

signals:
    void inited(bool ok);

protected:
    void sendInited(bool ok, const QString &reason = QString());
    // The number of worker threads a thread-count setting asks for: below 1
    // it counts as defaultCount, and above the number of cores it is cut to
    // that number (each thread costs descriptors and memory, and more of
    // them than cores brings nothing).
    static int threadCount(const NumericConfigParamPtr &param, int defaultCount);

private:
    const int m_serverId;
    QString m_initError;
};

typedef QSharedPointer<AbstractController> AbstractControllerPtr;

#endif // ABSTRACTCONTROLLER_H
